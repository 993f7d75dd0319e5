#include "shufflecommand.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/mainform.h"
#include "i18n/languageapplier.h"
#include "i18n/trmsg.h"
#include "model/bookfile.h"
#include "settings/log.h"
#include "shuffle/formshuffle.h"
#include "shuffle/renumbering.h"
#include "shuffle/undocopy.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProgressDialog>

#include <memory>

namespace {

const QString kZone = QStringLiteral("ShuffleBtnClick");

/** A busy pointer for as long as it lives. */
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

ShuffleCommand::ShuffleCommand(TmainForm *form, const QString &gfxDir)
    : QObject(form), m_form(form), m_dialog(new Tformshuffle(gfxDir, form))
{
    if (!LanguageApplier::LoadLanguage(m_dialog).isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
}

ShuffleCommand::~ShuffleCommand()
{
    if (!m_undoCopy.isEmpty())
        QFile::remove(m_undoCopy);
}

void ShuffleCommand::setModified(bool modified)
{
    // SettaModificato acts only on a change of the mark.
    m_form->book().modificato = !modified;
    m_form->SettaModificato(modified);
}

void ShuffleCommand::forgetUndo()
{
    if (!m_undoCopy.isEmpty())
        QFile::remove(m_undoCopy);
    m_undoCopy.clear();
    m_form->actions()->get(ActionId::Undoshuffle1)->setEnabled(false);
}

void ShuffleCommand::showRenumberedBook()
{
    m_form->gridModel()->clear();
    m_form->FillGrid(nullptr, -1);
}

void ShuffleCommand::shufflebtnClick()
{
    Log(kZone, QStringLiteral("Avvio"), 3);
    Book &book = m_form->book();
    m_form->AddBtnClick();
    m_form->copyHeaderFields();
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
        if (!p->fisso)
            movable.append(book.listaParagrafi.keyAt(i));
        highest = std::max(highest, p->numero);
    }
    m_dialog->prepare(movable, shuffle::Renumbering::freeNumbers(book), highest);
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

    const Settings &settings = m_form->settings();
    const LinkSymbols symbols{settings.config.link_in, settings.config.link_out};
    const bool wasModified = book.modificato;
    const QString prefix = shuffle::workFilePrefix(book.m_filename);

    // The undo copy is the book as it stands now, written aside until the renumbering succeeds.
    const SaveOptions save = m_form->saveOptions();
    const QString undoCopy = prefix + QStringLiteral(".undo");
    const QString pending = undoCopy + QStringLiteral(".new");
    {
        BusyCursor busy;
        const SaveResult copied = shuffle::writeBookCopy(book, pending, save);
        if (!copied.ok) {
            Log(kZone, QStringLiteral("copia per l'undo non scritta: ") + copied.error, 1);
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                TrMsg(QStringLiteral("Impossibile scrivere la copia per annullare lo shuffle:")) +
                    QLatin1Char(' ') + pending + QStringLiteral(" [ ") + copied.error +
                    QStringLiteral(" ]"));
            Log(kZone, QStringLiteral("Fine shuffle"), 3);
            return;
        }
    }

    shuffle::Renumbering renumbering(symbols, quint32(QDateTime::currentMSecsSinceEpoch()));
    std::unique_ptr<QProgressDialog> progress;
    if (book.listaParagrafi.count() >= kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            TrMsg(QStringLiteral("Rinumerazione dei paragrafi...")), QString(), 0,
            book.listaParagrafi.count(), m_form);
        progress->setObjectName(QStringLiteral("shuffleprogress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setCancelButton(nullptr);
        progress->setValue(0);
        renumbering.setProgress([&progress](int done, int) { progress->setValue(done); });
    }

    shuffle::Outcome outcome;
    {
        BusyCursor busy;
        if (m_dialog->wholeBook()) {
            Log(kZone, QStringLiteral("Esecuzione di uno shuffle completo"), 3);
            renumbering.setWorkFilePrefix(prefix);
            outcome = renumbering.shuffleBook(book, fixStart ? QSet<qint32>{1} : QSet<qint32>{});
            if (outcome.ok && fixStart)
                book.listaParagrafi.at(book.listaParagrafi.find(qint32(1)))->fisso = true;
            if (outcome.ok)
                Log(kZone, QStringLiteral("Fine shuffle completo"), 3);
        } else {
            Log(kZone, QStringLiteral("shuffle a blocchi"), 3);
            outcome = renumbering.blockOperation(book, *m_dialog->mode(), m_dialog->firstBlock(),
                                                 m_dialog->secondBlock());
            for (const QString &line : std::as_const(outcome.log))
                Log(kZone, line, 3);
            if (outcome.ok)
                Log(kZone, QStringLiteral("Fine shuffle a blocchi"), 3);
        }
        for (const char *suffix : {"shuffle.txt", "lista.txt", "scambio.txt"})
            QFile::remove(prefix + QLatin1String(suffix));
    }
    progress.reset();

    if (!outcome.ok) {
        QFile::remove(pending);
        Log(kZone, outcome.message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, outcome.message);
        Log(kZone, QStringLiteral("Fine shuffle"), 3);
        return;
    }
    if (!m_undoCopy.isEmpty() && m_undoCopy != undoCopy)
        QFile::remove(m_undoCopy);
    QFile::remove(undoCopy);
    if (QFile::rename(pending, undoCopy)) {
        m_undoCopy = undoCopy;
        m_undoFilename = book.m_filename;
        m_undoModified = wasModified;
    } else {
        Log(kZone, QStringLiteral("copia per l'undo non spostata: ") + undoCopy, 1);
        QFile::remove(pending);
        m_undoCopy.clear();
    }

    // The visits of the reading trace named the old numbers.
    m_form->clearTrace();
    showRenumberedBook();
    setModified(true);
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(QStringLiteral("Processo concluso")));
    m_form->actions()->get(ActionId::Undoshuffle1)->setEnabled(!m_undoCopy.isEmpty());
    Log(kZone, QStringLiteral("Fine shuffle"), 3);
}

void ShuffleCommand::Undoshuffle1Click()
{
    if (m_undoCopy.isEmpty())
        return;
    if (!UserDialogs::instance().confirm(
            UserDialogs::Icon::Information,
            TrMsg(QStringLiteral("Sicuro di voler tornare indietro?"))))
        return;
    const LoadOptions options = m_form->loadOptions();
    // Read aside: the open book is replaced only when the copy reads whole.
    Book restored;
    LoadResult result;
    {
        BusyCursor busy;
        result = CaricaLibro(restored, m_undoCopy, options);
    }
    if (!result.ok()) {
        Log(QStringLiteral("Undoshuffle"), result.message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        TrMsg(QStringLiteral("Impossibile annullare lo shuffle:")) +
                                            QLatin1Char(' ') + result.message);
        return;
    }
    restored.m_filename = m_undoFilename;
    m_form->gridModel()->clear();
    m_form->clearTrace();
    m_form->book().swap(restored);
    m_form->showLoadResult(result);
    setModified(m_undoModified);
    forgetUndo();
}
