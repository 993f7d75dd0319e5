#include "ui/history/historycommands.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "ui/common/appactions.h"
#include "ui/session/editsession.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QTextDocument>

namespace {

QIcon picture(const QString &gfxDir, const char *normal, const char *hot)
{
    const QString rest = gfxDir + QLatin1Char('/') + QLatin1String(normal);
    const QString active = gfxDir + QLatin1Char('/') + QLatin1String(hot);
    QIcon icon;
    if (QFileInfo::exists(rest))
        icon.addFile(rest);
    if (QFileInfo::exists(active))
        icon.addFile(active, QSize(), QIcon::Active);
    return icon;
}

/** "&Undo apply of paragraph 5": the command, then what it acts on. */
QString named(const QString &command, const QString &step)
{
    return step.isEmpty() ? command : command + QLatin1Char(' ') + step;
}

/** A hint has no mnemonic marks. */
QString hint(QString text)
{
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
    undo->setIcon(picture(gfxDir, "_undobn.png", "_undo.png"));
    redo->setIcon(picture(gfxDir, "_redobn.png", "_redo.png"));
    undo->setIconVisibleInMenu(false);
    redo->setIconVisibleInMenu(false);
    connect(undo, &QAction::triggered, m_session, &EditSession::undo);
    connect(redo, &QAction::triggered, m_session, &EditSession::redo);
    connect(m_session, &EditSession::undoStateChanged, this, &HistoryCommands::refresh);
    refresh();
}

void HistoryCommands::refresh()
{
    QAction *undo = m_actions->get(ActionId::Annulla1);
    QAction *redo = m_actions->get(ActionId::Ripeti1);
    const BookDocument *doc = m_session->document();
    QString undoStep;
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
    undo->setEnabled(m_session->canUndo());
    redo->setEnabled(m_session->canRedo());
}
