/*
 * Runs the four export commands of the main window: each applies pending edits, stops when the
 * book has no file, passes the target paths and the book's path to refuseOverwritingInput, then
 * writes through run from a copy of the book while m_busy turns away a second export, and reports
 * the outcome. The RTF command first shows the options dialog and stores its choices in the
 * settings. The HTML and text commands read the choices the dialog already holds. The constructor
 * creates both dialogs, loads the saved export styles and the remembered choices, and clears the
 * RTF output path when another book replaces this one.
 */
#include "ui/export/exportcommands.h"
#include "ui/common/appactions.h"
#include <QAction>

#include "core/document/bookdocument.h"
#include "core/export/exportformats.h"
#include "core/i18n/trmsg.h"
#include "core/model/buildinfo.h"
#include "core/recovery/snapshot.h"
#include "core/settings/config.h"
#include "core/settings/desktop.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/backgroundwork.h"
#include "ui/common/userdialogs.h"
#include "ui/common/writeguard.h"
#include "ui/export/dialogfont.h"
#include "ui/export/formesporta.h"
#include "ui/i18n/languageapplier.h"
#include "ui/session/editsession.h"

#include <QApplication>
#include <QLabel>

namespace {

// A key for TrMsg, translated at each report, so a change of language shows from the next
// completion message.
const QString kDone = QStringLiteral("Esportazione completata sul file");

} // namespace

ExportCommands::ExportCommands(EditSession *session, SettingsStore *settings, QWidget *window,
                               const QString &gfxDir)
    : QObject(window), m_session(session), m_document(session->document()), m_settings(settings),
      m_window(window)
{
    // Created first because the options dialog takes it as the editor for its four styles.
    m_dialogFont = new TDialogFont(window);
    m_formEsporta = new TformEsporta(m_dialogFont, gfxDir, window);
    // setExportStyles also redraws the sample with the loaded styles.
    m_formEsporta->setExportStyles(LoadExportStyles(settings->file()));
    // The next book's RTF must not go over this one's.
    connect(m_document, &BookDocument::bookReplaced, this, [this] {
        // Only a replacement by another book clears the chosen path; any other kind of replacement
        // keeps it.
        if (m_document->lastReplacement() == BookDocument::Replacement::OtherBook)
            bookReset();
    });
    // The check boxes start as the last confirmed RTF export left them in the settings.
    m_formEsporta->setChoices(settings->get().rtfTitles, settings->get().rtfKeepFormatting,
                              settings->get().rtfSaveFonts);
    m_formEsporta->setEscapeMarkup(settings->get().htmlEscapeMarkup);
    m_formEsporta->setGameNotes(settings->get().gameMarksNotes);
}

QString ExportCommands::translate()
{
    // Both dialogs are loaded even when the first fails; the font dialog's error is returned only
    // when the options dialog gave none.
    QString error = LanguageApplier::LoadLanguage(m_formEsporta);
    const QString fontError = LanguageApplier::LoadLanguage(m_dialogFont);
    if (error.isEmpty())
        error = fontError;
    m_dialogFont->setWindowTitle(TrMsg(QStringLiteral("Font")));
    // The sample's texts pass through TrMsg, so it must be rebuilt after the language changes.
    m_formEsporta->Riscrivi(); // the sample's story in the new language
    return error;
}

void ExportCommands::bookReset()
{
    m_formEsporta->clearFolder();
}

bool ExportCommands::prepare(const QString &zone)
{
    // Edits still in the editor are applied first, so the export reads them.
    m_document->applyPendingEdits();
    // Any non-empty path is accepted here; the target paths are checked later by each command.
    if (!m_document->path().isEmpty())
        return true;
    const QString text = TrMsg(QStringLiteral("Salvare prima il libro!"));
    Log(zone, text, 1);
    UserDialogs::instance().message(UserDialogs::Icon::Error, text);
    return false;
}

ExportBook ExportCommands::bookAsShown() const
{
    const Book &book = m_document->book();
    const TConfig &config = m_settings->get().config;
    // The header comes from the edit session, as typed, not from the book's stored fields.
    const TypedHeader header = m_session->header();
    ExportBook e;
    e.lista = &book.listaParagrafi;
    e.titolo = header.titolo;
    e.versione = header.versione;
    e.autore = header.autore;
    e.filename = m_document->path();
    e.programVersion = GetBuild(TBuildInfo::biFull);
    e.symbols = m_document->linkSymbols();
    e.convertiBr = config.converti_br;
    e.escapeMarkup = m_settings->get().htmlEscapeMarkup;
    // The single setting picks between the two modes: notes when set, hidden otherwise.
    e.gameMarks = m_settings->get().gameMarksNotes ? gameprint::Mode::Notes : gameprint::Mode::Hide;
    e.language = m_document->profile().language;
    return e;
}

ExportResult ExportCommands::run(const ExportFormat &format, ExportBook input,
                                 const ExportOptions &options, const QString &out)
{
    // The worker reads a private copy, never the live book; input.lista is pointed at it, and the
    // copy lives until run returns.
    const std::unique_ptr<const Book> copy = copyBook(m_document->book());
    input.lista = &copy->listaParagrafi;
    ExportResult result;
    // The lambda fills result by reference; run returns it right after runInBackground.
    runInBackground([&] { result = format.write(input, options, out); });
    return result;
}

bool ExportCommands::report(const ExportResult &result, const QString &shownPath)
{
    // A failure is both logged at level 1 and shown, and makes report return false.
    if (!result.ok) {
        Log(QStringLiteral("Esporta"), result.message(), 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message());
        return false;
    }
    QString text = TrMsg(kDone);
    // With an empty path the message names no file, as for the paragraph pages, which go to a
    // folder.
    if (!shownPath.isEmpty())
        text += QLatin1Char(' ') + shownPath;
    UserDialogs::instance().message(UserDialogs::Icon::Information, text);
    return true;
}

void ExportCommands::openViewer(const QString &path)
{
    ShellServices::instance().open(path);
}

void ExportCommands::exportHtml()
{
    // m_busy turns away a second command while a write is running on the worker.
    if (m_busy || !prepare(QStringLiteral("htmlbtnClick")))
        return;
    Log(QStringLiteral("EsportaHTML"), QStringLiteral("EsportaHTML"), 3);
    const ExportFormat &html = exportformats::get(u"html");
    const QString path = html.defaultPath(m_document->path());
    if (refuseOverwritingInput(QStringLiteral("htmlbtnClick"), {path}, {m_document->path()},
                               m_document->path()))
        return;
    ExportResult result;
    {
        // BusyScope holds m_busy only for this block, so the result dialog and viewer come after
        // it is released.
        BusyScope busy(m_busy);
        result = run(html, bookAsShown(), ExportOptions(), path);
    }
    // The viewer opens only after a successful write and only when autostarthtml is set.
    if (report(result, path) && m_settings->get().config.autostarthtml)
        openViewer(path);
}

void ExportCommands::exportHtmlPages()
{
    // A book never saved has no folder to write beside: refused like the single page.
    if (m_busy || !prepare(QStringLiteral("EsportaHTMLparagrafi")))
        return;
    Log(QStringLiteral("EsportaHTMLparagrafi"), QStringLiteral("EsportaHTMLparagrafi"), 3);
    const ExportFormat &pages = exportformats::get(u"html-pages");
    const QString bookPath = m_document->path();
    const QString folder = pages.defaultPath(bookPath);
    // Built once, so the file list checked below and the pages written come from the same input.
    const ExportBook input = bookAsShown();
    // Every page file the format would write is checked, not just the folder.
    if (refuseOverwritingInput(QStringLiteral("EsportaHTMLparagrafi"),
                               pages.files(input, ExportOptions(), folder), {bookPath}, bookPath))
        return;
    ExportResult result;
    {
        BusyScope busy(m_busy);
        result = run(pages, input, ExportOptions(), folder);
    }
    // No path is shown, since the output is many files.
    report(result, QString());
}

void ExportCommands::exportText()
{
    if (m_busy || !prepare(QStringLiteral("htmlbtnClick")))
        return;
    Log(QStringLiteral("EsportaTXT"), QStringLiteral("EsportaTXT"), 3);
    const ExportFormat &txt = exportformats::get(u"txt");
    const QString path = txt.defaultPath(m_document->path());
    if (refuseOverwritingInput(QStringLiteral("EsportaTXT"), {path}, {m_document->path()},
                               m_document->path()))
        return;
    ExportResult result;
    {
        BusyScope busy(m_busy);
        result = run(txt, bookAsShown(), ExportOptions(), path);
    }
    // The text export also follows the autostarthtml setting.
    if (report(result, path) && m_settings->get().config.autostarthtml)
        openViewer(path);
}

void ExportCommands::EsportazioneRTF(bool apriword)
{
    // The checks are done inline rather than through prepare, with their own log zone and level 2.
    if (m_busy)
        return;
    m_document->applyPendingEdits();
    // Taken after applying the pending edits; its stored header fields replace the typed ones
    // below.
    const Book &book = m_document->book();
    if (m_document->path().isEmpty()) {
        Log(QStringLiteral("CaricaLibro"), TrMsg(QStringLiteral("Salvare prima il libro")), 2);
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        TrMsg(QStringLiteral("Salvare prima il libro!")));
        return;
    }
    Log(QStringLiteral("EsportazioneRTF"), QStringLiteral("EsportazioneRTF"), 3);
    if (m_formEsporta->exec() != QDialog::Accepted) {
        // The HTML exports read the choices at once: a cancelled dialog leaves them as they were.
        m_formEsporta->setEscapeMarkup(m_settings->get().htmlEscapeMarkup);
        m_formEsporta->setGameNotes(m_settings->get().gameMarksNotes);
        return;
    }
    ExportOptions options;
    options.rtf = m_formEsporta->options();
    // Remembered in config.ini with the other settings.
    m_settings->change([&](Settings &s) {
        s.htmlEscapeMarkup = m_formEsporta->escapeMarkup();
        s.gameMarksNotes = m_formEsporta->gameNotes();
        s.rtfTitles = options.rtf.titoli;
        s.rtfKeepFormatting = options.rtf.mantenereFormat;
        s.rtfSaveFonts = m_formEsporta->saveFontsAsDefault();
    });
    if (m_formEsporta->saveFontsAsDefault()) {
        QString error;
        // A failure to save the styles is only logged; the export goes on.
        if (!SaveExportStyles(*m_settings, options.rtf.styles, &error))
            Log(QStringLiteral("EsportazioneRTF"),
                m_settings->file() + QStringLiteral(": ") + error, 1);
    }
    // The RTF header shows the book as last read or saved, not the boxes being edited.
    ExportBook input = bookAsShown(); // with the choices just made
    // For example, a title typed but not yet saved is left out of the RTF header.
    input.titolo = book.libro_titolo;
    input.versione = book.libro_versione;
    input.autore = book.libro_autore;
    const ExportFormat &rtf = exportformats::get(u"rtf");
    // The output path is built from the dialog's field and the book's path.
    const QString path = rtf.path(m_formEsporta->folder(), m_document->path());
    if (refuseOverwritingInput(QStringLiteral("EsportazioneRTF"), {path}, {m_document->path()},
                               m_document->path()))
        return;
    ExportResult result;
    {
        BusyScope busy(m_busy);
        result = run(rtf, input, options, path);
    }
    // A failed write is reported and the viewer is not opened.
    if (!result.ok) {
        report(result, path);
        return;
    }
    // On success the viewer is opened before the completion message is shown.
    if (apriword)
        openViewer(path);
    report(result, path);
}

void ExportCommands::connectCommands(const AppActions &actions)
{
    // autostartrtf is read at each trigger, so a change in the settings counts without
    // reconnecting.
    const auto rtf = [this] { EsportazioneRTF(m_settings->get().config.autostartrtf); };
    connect(actions.get(ActionId::EsportainHTML1), &QAction::triggered, this,
            &ExportCommands::exportHtml);
    connect(actions.get(ActionId::EsportaiparagrafiinHTML1), &QAction::triggered, this,
            &ExportCommands::exportHtmlPages);
    connect(actions.get(ActionId::EsportainTXT1), &QAction::triggered, this,
            &ExportCommands::exportText);
    connect(actions.get(ActionId::Esporta1), &QAction::triggered, this, rtf);
}
