/*
 * Keeps the Undo and Redo actions in step with the edit session. The constructor gives them
 * pictures and connects their triggers to the session, and every undoStateChanged from the session
 * runs refresh again. refresh names each action after the step it would act on, preferring pending
 * typing over the book's history, and enables it from the session's own canUndo and canRedo.
 */
#include "ui/history/historycommands.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "ui/common/appactions.h"
#include "ui/common/pictures.h"
#include "ui/session/editsession.h"

#include <QAction>
#include <QTextDocument>

namespace {

/** "&Undo apply of paragraph 5": the command, then what it acts on. */
QString named(const QString &command, const QString &step)
{
    return step.isEmpty() ? command : command + QLatin1Char(' ') + step;
}

/** A hint has no mnemonic marks. */
QString hint(QString text)
{
    // A doubled '&' stands for a literal ampersand, so it is parked as \x01 while the single
    // mnemonic marks are removed, then restored. Example: "&Annulla A&&B" becomes "Annulla A&B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

} // namespace

HistoryCommands::HistoryCommands(EditSession *session, AppActions *actions, const QString &gfxDir,
                                 QObject *parent)
    : QObject(parent), m_session(session), m_actions(actions)
{
    QAction *undo = actions->get(ActionId::Annulla1);
    QAction *redo = actions->get(ActionId::Ripeti1);
    undo->setIcon(
        programPicture(gfxDir, QStringLiteral("_undobn.png"), QStringLiteral("_undo.png")));
    redo->setIcon(
        programPicture(gfxDir, QStringLiteral("_redobn.png"), QStringLiteral("_redo.png")));
    undo->setIconVisibleInMenu(false);
    redo->setIconVisibleInMenu(false);
    connect(undo, &QAction::triggered, m_session, &EditSession::undo);
    connect(redo, &QAction::triggered, m_session, &EditSession::redo);
    connect(m_session, &EditSession::undoStateChanged, this, &HistoryCommands::refresh);
    // Called once here so the actions are named and enabled before the session reports any change.
    refresh();
}

void HistoryCommands::refresh()
{
    QAction *undo = m_actions->get(ActionId::Annulla1);
    QAction *redo = m_actions->get(ActionId::Ripeti1);
    const BookDocument *doc = m_session->document();
    QString undoStep;
    // Typing takes precedence: while it can be undone, the book's own history step is not named.
    if (m_session->typingUndoable())
        undoStep = TrMsg(QStringLiteral("la digitazione"));
    else if (doc->canUndo())
        undoStep = doc->history().undoName();
    QString redoStep;
    if (m_session->textDocument()->isRedoAvailable())
        redoStep = TrMsg(QStringLiteral("la digitazione"));
    else if (doc->canRedo())
        redoStep = doc->history().redoName();
    undo->setText(named(TrMsg(QStringLiteral("&Annulla")), undoStep));
    redo->setText(named(TrMsg(QStringLiteral("&Ripeti")), redoStep));
    undo->setToolTip(hint(undo->text()));
    redo->setToolTip(hint(redo->text()));
    // The enabled state comes from the session itself, not from whether a step name was found
    // above.
    undo->setEnabled(m_session->canUndo());
    redo->setEnabled(m_session->canRedo());
}
