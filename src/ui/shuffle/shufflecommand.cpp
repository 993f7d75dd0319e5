/*
 * Wires the shuffle and undo-shuffle actions to the block operations dialog and the document.
 * shuffle() applies pending edits, collects the keys of the paragraphs that are not fixed and the
 * highest number, and prepares and runs the dialog. It builds a RenumberRequest from the choices
 * and has the document renumber in the background, with a progress dialog for large books. After a
 * successful whole-book shuffle it can mark paragraph 1 as fixed. undoShuffle() asks for
 * confirmation and lets the document undo the last renumbering, passing its questions on to the
 * author.
 */
#include "ui/shuffle/shufflecommand.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/settings/log.h"
#include "core/shuffle/renumbering.h"
#include "ui/common/appactions.h"
#include "ui/common/backgroundwork.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"
#include "ui/shuffle/formshuffle.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QProgressDialog>

#include <memory>

namespace {

const QString kZone = QStringLiteral("ShuffleBtnClick");

} // namespace

ShuffleCommand::ShuffleCommand(BookDocument *document, AppActions *actions, QWidget *window,
                               const QString &gfxDir)
    : QObject(window), m_document(document), m_window(window),
      m_dialog(new Tformshuffle(gfxDir, window))
{
    // A non-empty result from LoadLanguage() is treated as a failure and reported. The dialog is
    // still used.
    if (!LanguageApplier::LoadLanguage(m_dialog).isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    QAction *undo = actions->get(ActionId::Undoshuffle1);
    // The action starts from the document's current state, then follows undoAvailableChanged.
    undo->setEnabled(document->canUndoRenumbering());
    connect(document, &BookDocument::undoAvailableChanged, undo, &QAction::setEnabled);
    connect(actions->get(ActionId::Shuffledeiparagrafi1), &QAction::triggered, this,
            &ShuffleCommand::shuffle);
    connect(undo, &QAction::triggered, this, &ShuffleCommand::undoShuffle);
}

void ShuffleCommand::shuffle()
{
    Log(kZone, QStringLiteral("Avvio"), 3);
    // Pending edits are applied first, so the keys and numbers read below include them.
    m_document->applyPendingEdits(true);
    const Book &book = m_document->book();
    if (book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Il libro non ha paragrafi!")));
        Log(kZone, QStringLiteral("Fine shuffle"), 3);
        return;
    }
    QStringList movable;
    qint32 highest = 0;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        // Fixed paragraphs are not offered for moving, but their numbers still count toward the
        // highest.
        if (!p->fisso)
            movable.append(book.listaParagrafi.keyAt(i));
        highest = std::max(highest, p->numero);
    }
    m_dialog->prepare(movable, shuffle::Renumbering::freeNumbers(book), highest);
    // A dialog that is accepted without the whole-book choice and without a mode is treated like a
    // cancel.
    if (m_dialog->exec() != QDialog::Accepted || (!m_dialog->wholeBook() && !m_dialog->mode())) {
        Log(kZone, QStringLiteral("Fine shuffle"), 3);
        return;
    }

    // Reading starts at 1; the author decides whether the opening may move. The flag is set
    // only once the shuffle succeeds, so that a refusal changes nothing.
    const bool fixStart = m_dialog->wholeBook() && shuffle::Renumbering::startMoves(book) &&
                          UserDialogs::instance().confirm(
                              UserDialogs::Icon::Question,
                              TrMsg(QStringLiteral("Il paragrafo 1, dove comincia la lettura, non "
                                                   "è fisso e verrà spostato. Fissarlo?")));

    RenumberRequest request;
    // Block operations send the mode and both blocks. A whole-book shuffle sends only the extra
    // fixed number 1, and only when the author agreed.
    if (!m_dialog->wholeBook()) {
        request.block = *m_dialog->mode();
        request.firstBlock = m_dialog->firstBlock();
        request.secondBlock = m_dialog->secondBlock();
    } else if (fixStart) {
        request.alsoFixed = {1};
    }
    // The seed comes from the clock, so repeated shuffles give different orders.
    request.seed = quint32(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<QProgressDialog> progress;
    // Only books with at least kProgressFrom paragraphs get a progress dialog. Smaller ones show
    // only the busy cursor.
    if (book.listaParagrafi.count() >= kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            TrMsg(QStringLiteral("Rinumerazione dei paragrafi...")), QString(), 0,
            book.listaParagrafi.count(), m_window);
        progress->setObjectName(QStringLiteral("shuffleprogress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        // There is no cancel button. Once started, the renumbering runs to the end.
        progress->setCancelButton(nullptr);
        progress->setValue(0);
        // Told from the worker: the dialog moves on this thread, and not after it is gone.
        QProgressDialog *dialog = progress.get();
        request.progress = [dialog](int done, int) {
            QMetaObject::invokeMethod(
                dialog, [dialog, done] { dialog->setValue(done); }, Qt::QueuedConnection);
        };
    }
    // The window keeps painting while the book is renumbered.
    request.run = runInBackground;

    RenumberOutcome outcome;
    {
        // The busy cursor covers only the renumbering. The progress dialog is closed before any
        // message appears.
        BusyCursor busy;
        outcome = m_document->renumber(request);
    }
    progress.reset();
    if (!outcome.ok) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, outcome.message);
        Log(kZone, QStringLiteral("Fine shuffle"), 3);
        return;
    }
    if (fixStart) {
        // The flag is set on whichever paragraph now has number 1. If none has it, nothing is
        // flagged.
        const int start = m_document->book().listaParagrafi.find(qint32(1));
        if (start >= 0)
            m_document->setFlags({m_document->book().listaParagrafi.keyAt(start)}, 1, -1, -1);
    }
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(QStringLiteral("Processo concluso")));
    Log(kZone, QStringLiteral("Fine shuffle"), 3);
}

void ShuffleCommand::undoShuffle()
{
    // If nothing can be undone, the command returns without asking.
    if (!m_document->canUndoRenumbering())
        return;
    if (!UserDialogs::instance().confirm(
            UserDialogs::Icon::Information,
            TrMsg(QStringLiteral("Sicuro di voler tornare indietro?"))))
        return;
    LoadResult result;
    {
        BusyCursor busy;
        // Each question the document asks during the undo is shown as a confirmation, and the
        // author's answer goes back to the document.
        result = m_document->undoRenumbering([](const QString &question) {
            return UserDialogs::instance().confirm(UserDialogs::Icon::Error, question);
        });
    }
    if (!result.ok())
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
}
