/*
 * Runs the window's publishing commands: "Pubblica" opens TformPubblica, whose publisher callback
 * is publish(), while Twee is written or read straight from file dialogs. Each command first
 * checks m_busy and applies the editor's pending edits. That way a second command is refused while
 * a write runs, and the book written is the one the author sees. publish() turns the dialog's
 * values into a PublishJob, refuses to overwrite the book or its cover, and runs the export under
 * a progress box. Only on success does it remember the values in m_last/m_lastBook and store the
 * format's settings. importTwee reads into a separate Book and hands it to the document only when
 * the import succeeds.
 */
#include "ui/publish/publishcommands.h"

#include "ui/file/filecommands.h"

#include "core/document/bookdocument.h"
#include "core/export/exportformats.h"
#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"
#include "core/settings/config.h"
#include "core/settings/desktop.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/appactions.h"
#include "ui/common/backgroundwork.h"
#include "ui/common/dialogdirs.h"
#include "ui/common/userdialogs.h"
#include "ui/common/writeguard.h"
#include "ui/export/exportcommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

namespace {

// Descriptions and patterns alternate, separated by '|'; qtFileFilter turns the pairs into the
// filter the file dialogs take, shared by both Twee commands for .twee and .tw files alike.
const QString kTweeFilter = QStringLiteral("Storia Twee (*.twee)|*.twee;*.tw|Tutti i file|*.*");
// Translated through TrMsg at each use, then followed by a space and the path written.
const QString kDone = QStringLiteral("Esportazione completata sul file");

/** A path typed without a folder goes beside the book, not where the program was started. */
QString besideBook(const QString &path, const QString &bookPath)
{
    // An empty path stays empty, so publishJob still sees that nothing was typed and can fall back
    // on the default beside the book.
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    // For example "storia.epub" with the book at "/libri/gioco.rmx" becomes "/libri/storia.epub".
    return QDir(QFileInfo(bookPath).absolutePath()).absoluteFilePath(path);
}

void showError(const QString &zone, const QString &text)
{
    // Level 1 puts the text in the log before the error box is shown.
    Log(zone, text, 1);
    UserDialogs::instance().message(UserDialogs::Icon::Error, text);
}

} // namespace

PublishCommands::PublishCommands(BookDocument *document, SettingsStore *settings,
                                 ExportCommands *exports, QWidget *window, FileCommands *files)
    : QObject(window), m_document(document), m_settings(settings), m_exports(exports),
      m_window(window), m_files(files)
{}

void PublishCommands::connectCommands(const AppActions &actions)
{
    // Each action's triggered signal runs one command; nothing here disables the actions, so each
    // command checks m_busy itself.
    connect(actions.get(ActionId::Pubblica1), &QAction::triggered, this,
            &PublishCommands::publishBook);
    connect(actions.get(ActionId::EsportainTwee1), &QAction::triggered, this,
            &PublishCommands::exportTwee);
    connect(actions.get(ActionId::ImportadaTwee1), &QAction::triggered, this,
            &PublishCommands::importTwee);
}

PublishValues PublishCommands::initialValues(const QString &bookPath) const
{
    PublishValues v;
    // Only the book last published successfully gets its earlier paths, cover, language and
    // identifier back; any other book starts from the formats' default files, an empty cover and
    // identifier, and a derived language.
    if (bookPath == m_lastBook) {
        v = m_last;
    } else {
        v.epubPath = exportformats::get(u"epub").defaultPath(bookPath);
        v.playPath = exportformats::get(u"play").defaultPath(bookPath);
        v.pdfPath = exportformats::get(u"pdf").defaultPath(bookPath);
        // The book's own language; else the one its text is written in.
        v.language = publish::bookLanguageTag(m_document->profile().language,
                                              m_document->book().listaParagrafi,
                                              m_settings->get().config.language);
    }
    // These fields come from the settings whichever branch ran, so m_last's copies are overridden:
    // format, PDF page, font and mark options always follow what was last stored.
    v.format = m_settings->get().publishFormat;
    v.pageSize = m_settings->get().config.pdf_page_size;
    v.marginMm = m_settings->get().config.pdf_margin_mm;
    v.fontFamily = m_settings->get().LastFontStyle.name;
    v.fontSize = m_settings->get().LastFontStyle.size;
    v.gameNotes = m_settings->get().gameMarksNotes;
    v.hideLocked = m_settings->get().playHideLocked;
    return v;
}

void PublishCommands::publishBook()
{
    // Also returns when the action is triggered while a write is still running.
    if (m_busy)
        return;
    m_document->applyPendingEdits();
    // The files are named and identified after the book file.
    if (m_document->path().isEmpty()) {
        showError(QStringLiteral("Pubblica1Click"),
                  TrMsg(QStringLiteral("Salvare prima il libro!")));
        return;
    }
    Log(QStringLiteral("Pubblica1Click"), QStringLiteral("Pubblica1Click"), 3);
    // The book as shown is taken once, before the dialog opens; every attempt made from the dialog
    // publishes this same value.
    const ExportBook book = m_exports->bookAsShown();
    // The publisher refers to the local `book`, which lives until exec() returns and the dialog is
    // gone.
    TformPubblica form(
        book.filename, [this, &book](const PublishValues &v) { return publish(book, v); },
        m_window);
    // initialValues compares book.filename with m_lastBook, which publish() sets from the same
    // name.
    form.setValues(initialValues(book.filename));
    form.exec();
}

bool PublishCommands::refuseBookItself(const QString &out, const QString &cover) const
{
    // True stops the caller before anything is written.
    return refuseOverwritingInput(QStringLiteral("Pubblica"), {out}, {m_document->path(), cover},
                                  m_document->path());
}

bool PublishCommands::publish(const ExportBook &book, const PublishValues &v)
{
    // publish is also the dialog's callback, so it repeats the busy check; false keeps the dialog
    // open.
    if (m_busy)
        return false;
    // besideBook is the `place` callback, so both the output path and the cover path typed without
    // a folder are resolved against the book's folder.
    const PublishJob job = publishJob(
        book.filename, v, [&book](const QString &path) { return besideBook(path, book.filename); });
    const QString &path = job.path;
    // The playable book is a web page, opened like the HTML export; the others like RTF.
    const bool autostart = v.format == PublishValues::Play ? m_settings->get().config.autostarthtml
                                                           : m_settings->get().config.autostartrtf;
    // Only the e-book reads a cover.
    if (refuseBookItself(path, job.options.coverPath))
        return false;
    Log(QStringLiteral("Pubblica"), path, 3);
    // Only this copy carries the job's game-mark mode; `book`, reused by later attempts from the
    // same dialog, keeps its own.
    ExportBook input = book;
    input.gameMarks = job.gameMarks;
    // runWithProgress holds m_busy through BusyScope while the export runs, so the other commands'
    // guards hold meanwhile.
    const ExportResult result =
        runWithProgress([&] { return m_exports->run(*job.format, input, job.options, job.path); });
    // On failure nothing is remembered or stored, so the dialog opens next time with the earlier
    // values.
    if (!result.ok) {
        showError(QStringLiteral("Pubblica"), result.message());
        return false;
    }
    // Only choices that gave a book are kept: a refused page size is not offered again.
    m_last = v;
    m_lastBook = book.filename;
    // Each format stores only its own options: Play its hide-locked choice, EPUB and PDF the
    // game-mark notes, and PDF alone the page size and margin; publishFormat is always stored.
    m_settings->change([&v](Settings &s) {
        s.publishFormat = v.format;
        if (v.format == PublishValues::Play)
            s.playHideLocked = v.hideLocked;
        else
            s.gameMarksNotes = v.gameNotes;
        if (v.format == PublishValues::Pdf) {
            s.config.pdf_page_size = v.pageSize;
            s.config.pdf_margin_mm = v.marginMm;
        }
    });
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(kDone) + QLatin1Char(' ') + path);
    // autostart was read before the write, from the HTML setting for Play and from the RTF one
    // otherwise.
    if (autostart)
        ShellServices::instance().open(path);
    return true;
}

ExportResult PublishCommands::runWithProgress(const std::function<ExportResult()> &job)
{
    BusyScope busy(m_busy);
    // The box goes over the publishing dialog when that is the active modal widget, else over the
    // main window.
    QWidget *parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_window;
    // An empty cancel text and a range of 0 to 0 make a busy indicator with no steps;
    // setCancelButton(nullptr) then removes the button, so the write cannot be cut short.
    QProgressDialog progress(TrMsg(QStringLiteral("Pubblicazione in corso...")), QString(), 0, 0,
                             parent);
    // Window-modal: the box blocks its parent window, not the whole application.
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(300); // a quick write shows no box
    // The box is destroyed when this returns, so it closes together with the job.
    return job();
}

void PublishCommands::exportTwee()
{
    if (m_busy)
        return;
    m_document->applyPendingEdits();
    Log(QStringLiteral("EsportainTwee1Click"), QStringLiteral("EsportainTwee1Click"), 3);
    const QString bookPath = m_document->path();
    const ExportFormat &twee = exportformats::get(u"twee");
    // An unsaved book has no file to name the output after, so the dialog opens in the usual
    // dialog folder; a saved one proposes the Twee format's default file beside the book.
    const QString start = bookPath.isEmpty() ? dialogdirs::dialogDir(*m_document, m_settings->get())
                                             : twee.defaultPath(bookPath);
    const QString path =
        UserDialogs::instance().saveFile(start, qtFileFilter(kTweeFilter), QStringLiteral("twee"));
    // A cancelled dialog gives an empty path; only the book file itself is checked, since Twee
    // reads no cover.
    if (path.isEmpty() || refuseBookItself(path))
        return;
    // The folder is remembered only once the target has passed the checks.
    dialogdirs::rememberDir(*m_settings, path);
    ExportOptions options;
    // A book never saved has no path to derive its identity from: it has its own.
    if (bookPath.isEmpty())
        options.identifier = m_document->identity().toString(QUuid::WithoutBraces);
    ExportResult result;
    {
        // The Twee write holds m_busy but, unlike publish, shows no progress box.
        BusyScope busy(m_busy);
        // bookAsShown is taken after the applyPendingEdits above, so the editor's typing is
        // included.
        result = m_exports->run(twee, m_exports->bookAsShown(), options, path);
    }
    if (!result.ok) {
        showError(QStringLiteral("EsportainTwee1Click"), result.message());
        return;
    }
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(kDone) + QLatin1Char(' ') + path);
}

void PublishCommands::importTwee()
{
    if (m_busy)
        return;
    const QString zone = QStringLiteral("ImportadaTwee1Click");
    Log(zone, zone, 3);
    m_document->applyPendingEdits();
    // False means the author cancelled the question about unsaved changes; the open book then
    // stays as it is.
    if (!m_files->offerToSave())
        return;
    const QString path = UserDialogs::instance().openFile(
        dialogdirs::dialogDir(*m_document, m_settings->get()), qtFileFilter(kTweeFilter));
    if (path.isEmpty())
        return;
    dialogdirs::rememberDir(*m_settings, path);
    QFile file(path);
    // The failure message names the path and Qt's error string in brackets.
    if (!file.open(QIODevice::ReadOnly)) {
        showError(zone, TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') +
                            path + QStringLiteral(" [ ") + file.errorString() +
                            QStringLiteral(" ]"));
        return;
    }
    // Read into a book of its own: a story that cannot be read leaves the open book alone.
    Book book;
    TweeImportResult result;
    {
        BusyScope busy(m_busy);
        // The whole file is read at once, and the document's link symbols are passed so that the
        // importer uses the same symbols as the open book.
        result = ImportTwee(book, file.readAll(), m_document->linkSymbols());
    }
    if (!result.ok) {
        showError(zone, path + QStringLiteral(": ") + result.error);
        return;
    }
    // Only here is the document touched, with the IFID the story gave as its identity;
    // QUuid::fromString yields a null QUuid when that text is not a UUID.
    m_document->openImported(book, QUuid::fromString(result.ifid));
    QString text = TrMsg(QStringLiteral("Passaggi importati:")) + QLatin1Char(' ') +
                   QString::number(result.passages);
    for (const QString &warning : result.warnings)
        text += QLatin1Char('\n') + warning;
    // Any warning turns the box into a warning box, each warning on its own line below the passage
    // count.
    UserDialogs::instance().message(result.warnings.isEmpty() ? UserDialogs::Icon::Information
                                                              : UserDialogs::Icon::Warning,
                                    text);
}
