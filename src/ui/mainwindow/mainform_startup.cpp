// Start-up and the end of the window: what ending leaves behind.

#include "ui/mainwindow/mainform.h"

#include "core/document/bookdocument.h"
#include "core/i18n/translator.h"
#include "core/i18n/trmsg.h"
#include "core/model/buildinfo.h"
#include "core/settings/apppaths.h"
#include "core/settings/association.h"
#include "core/settings/desktop.h"
#include "core/settings/log.h"
#include "pdf/pdfexporter.h"
#include "ui/check/checkcommand.h"
#include "ui/common/userdialogs.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/formatbar.h"
#include "ui/export/exportcommands.h"
#include "ui/file/filecommands.h"
#include "ui/grid/gridpanel.h"
#include "ui/history/historycommands.h"
#include "ui/i18n/languageapplier.h"
#include "ui/i18n/windowlanguage.h"
#include "ui/mainwindow/aboutform.h"
#include "ui/mainwindow/maintoolbar.h"
#include "ui/mainwindow/splashform.h"
#include "ui/map/mapdock.h"
#include "ui/publish/publishcommands.h"
#include "ui/recovery/autosave.h"
#include "ui/replace/replacecommand.h"
#include "ui/search/searchbar.h"
#include "ui/session/editsession.h"
#include "ui/settings/fontcommand.h"
#include "ui/settings/preferencescommand.h"
#include "ui/settings/windowappearance.h"
#include "ui/shuffle/shufflecommand.h"
#include "ui/spelling/editorspelling.h"
#include "ui/trace/graphcommands.h"
#include "ui/trace/readingtrace.h"
#include "ui/trace/tracepanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

namespace {
// Tag shared by every start-up log line written by FormCreate, so that they can be picked out of
// the log together.
const QString kCreate = QStringLiteral("FormCreate");
} // namespace

// Moves the splash bar. Events are processed only while the splash is visible, so the bar repaints
// during the long synchronous start-up. When the splash is disabled, the bar is still set but
// nothing is processed. Before the splash exists, or after FormDestroy clears it, the call does
// nothing.
void TmainForm::setProgress(int value)
{
    if (formsplash) {
        formsplash->setProgress(value);
        if (formsplash->isVisible())
            QApplication::processEvents();
    }
}

// Builds the window in a fixed order. The log level is forced until the settings are read. The
// language question comes before loading settings, and only on a first run. Pictures must load
// before the language and the commands. A book left by an interrupted run is offered before any
// book named in the arguments. The commands and the map's saved state come after the dialogs. If a
// picture is missing it returns at once, so m_startedUp stays false and the later steps never run.
void TmainForm::FormCreate(const QStringList &arguments)
{
    // The saved level replaces this once the settings are loaded.
    DiagnosticLog::setLevel(3); // the start-up lines are written until the setting is read
    // A blank line and a rule of 59 dashes set this run apart from the previous one in the log.
    Log(QString(), QString(), 3);
    Log(QString(59, QLatin1Char('-')), QString(), 3);
    Log(kCreate, QStringLiteral("FormCreate"), 3);
    formsplash = new Tformsplash(this);
    setProgress(0);

    const QString cfgfilename = AppPaths::configFile();
    // Stays 0 when a configuration file already exists. Only on a first run, with no file, does
    // the language question set it before the settings are loaded with it.
    int lang_new = 0;
    if (!QFileInfo::exists(cfgfilename)) {
        Log(kCreate, QStringLiteral("Preconfigform"), 3);
        lang_new = UserDialogs::instance().firstRunLanguage();
    }
    Log(kCreate, QStringLiteral("analisi file di config"), 3);
    setProgress(10);

    m_settings->load(cfgfilename, lang_new, FontStyle(), AppPaths::programDir());
    DiagnosticLog::setLevel(m_settings->get().config.debug_level);
    m_version = GetBuild(TBuildInfo::biFull);
    m_status->setVersion(m_version);
    // createPreferences connects to m_parts.map, m_parts.language and m_parts.spelling, so those
    // must already exist by this point.
    createPreferences();
    m_parts.preferences->configureDocument();
    m_parts.search->showSearchOptions();
    // Shown only after the settings are read, because the useSplash setting decides. Setting the
    // environment variable suppresses it even when the setting asks for it.
    if (m_settings->get().useSplash && !qEnvironmentVariableIsSet("RAMIFEX_NO_SPLASH"))
        formsplash->show();
    WindowAppearance::apply(this, m_settings->get());
    setProgress(20);

    setProgress(30);
    Log(kCreate, QStringLiteral("Inizializzazione font"), 3);
    m_format->applyEditorFont(m_settings->get().LastFontStyle);

    // Starts with the book commands set as for no book, the same call bookReplaced makes after a
    // close.
    ImpostaMenu(false);
    m_status->updateCaption();

    Log(kCreate, QStringLiteral("Bottoni"), 3);
    // Built here and again after the language is loaded, so that the grid headers are retitled.
    m_parts.grid->CreateToolBar();

    Log(kCreate, QStringLiteral("Immagini"), 3);
    setProgress(40);
    // On false, loadPictures has already shown its English error box.
    if (!m_toolBar->loadPictures())
        return;
    // These pictures come from the same folder whose files loadPictures has just checked.
    m_parts.editor->showPictures(m_resourceDir + QStringLiteral("/gfx"));
    m_parts.search->showPictures(m_resourceDir + QStringLiteral("/gfx"));

    Log(kCreate, QStringLiteral("Lingue"), 3);
    setProgress(50);
    // The folder must be set before translate, which reads the language files from it.
    Translator::instance().setLangDir(m_resourceDir + QStringLiteral("/languages"));
    m_parts.language->translate();
    m_parts.grid->CreateToolBar(); // the grid headers in the language just loaded

    Log(kCreate, QStringLiteral("Associazione estensione al tipo di file"), 3);
    setProgress(60);
    m_settings->change([](Settings &s) {
        CheckFileAssociation(s.config, QCoreApplication::applicationFilePath());
    });

    Log(kCreate, QStringLiteral("Avvio..."), 3);
    setProgress(70);

    // Work left behind by a run that did not end normally comes before any other book.
    m_parts.autosave = new Autosave(
        m_parts.document, m_settings, [this] { return m_parts.session->bookAsTyped(); },
        AppPaths::recoveryDir(), this);
    // When a recovered book is taken, the files given in the arguments are not opened. Otherwise
    // openAtStart handles them.
    if (m_parts.autosave->offerRecovery())
        Log(kCreate, QStringLiteral("Libro recuperato"), 3);
    else
        m_parts.files->openAtStart(arguments);
    m_status->showWelcome();

    m_parts.search->retranslate();
    // Only an empty folder gets the fallback, so a folder the user set is kept.
    if (m_settings->config().graphvizdir.isEmpty())
        m_settings->change([](Settings &s) { s.config.graphvizdir = GraphvizRelativeFallback(); });
    setProgress(80);
    m_status->updateCaption();

    m_parts.preferences->createDialog(m_resourceDir + QStringLiteral("/gfx"));
    m_parts.files->createDialogs();
    aboutForm = new TaboutForm(m_resourceDir + QStringLiteral("/gfx"), this);
    // The about form loads its own texts; any unreadable language file is reported the same way as
    // for the exports.
    WindowLanguage::reportUnreadable(LanguageApplier::LoadLanguage(aboutForm));

    // Made after the file dialogs and the autosave, which the commands and the map's saved state
    // follow.
    createCommands();
    m_parts.map->applySettings(m_settings->get().config);
    if (m_settings->get().mapVisible) {
        m_actions->get(ActionId::Mappa1)->setChecked(true);
        // windUp stores the width only while the map is shown. A stored width that is not above 0
        // is not applied, and the dock keeps its size.
        if (m_settings->get().mapWidth > 0)
            resizeDocks({m_parts.map}, {m_settings->get().mapWidth}, Qt::Horizontal);
    }
    // Started after CheckCommand has been given this checker in createCommands.
    m_parts.spelling->start();

    setProgress(100);
    // Only closed here. FormDestroy deletes it.
    formsplash->close();
    Log(kCreate, QStringLiteral("Fine create"), 3);
    m_startedUp = true;
}

// Waits for the check worker before deleting anything. formsplash is nulled so that a later
// setProgress does nothing.
void TmainForm::FormDestroy()
{
    Log(QStringLiteral("FormDestroy"), QStringLiteral("FormDestroy"), 3);
    // A spelling check on its worker reads the window's spell-checker.
    if (m_parts.checks)
        m_parts.checks->waitForWorker();
    delete aboutForm;
    delete formsplash;
    formsplash = nullptr;
    Log(QStringLiteral("FormDestroy"), QStringLiteral("Fine FormDestroy"), 3);
}

// Connects the preferences to the parts they change. A changed configuration is passed to the map,
// a changed language retranslates the windows, and acceptance reapplies the appearance, the
// spelling settings and the search bar's texts.
void TmainForm::createPreferences()
{
    m_parts.preferences =
        new PreferencesCommand(m_parts.document, m_settings, m_parts.font, m_version, this);
    m_parts.preferences->connectCommands(*m_actions);
    connect(m_parts.preferences, &PreferencesCommand::configured, m_parts.map,
            [this] { m_parts.map->applySettings(m_settings->get().config); });
    connect(m_parts.preferences, &PreferencesCommand::languageChanged, m_parts.language,
            &WindowLanguage::retranslateWindows);
    connect(m_parts.preferences, &PreferencesCommand::accepted, this, [this] {
        WindowAppearance::apply(this, m_settings->get());
        m_parts.spelling->applySettings();
        m_parts.search->retranslate();
    });
}

// The trace panel and the map follow the single trace owned by GraphCommands. ExportCommands must
// exist before PublishCommands, which is given it. The spelling checker is handed to CheckCommand
// here.
void TmainForm::createCommands()
{
    const QString gfxDir = m_resourceDir + QStringLiteral("/gfx");
    m_parts.shuffle = new ShuffleCommand(m_parts.document, m_actions, this, gfxDir);

    m_parts.graphs = new GraphCommands(m_parts.session, m_settings, m_actions, this);
    m_trace->setTrace(m_parts.graphs->trace());
    m_parts.map->followTrace(m_parts.graphs->trace());
    m_parts.graphs->connectCommands();

    m_parts.exports = new ExportCommands(m_parts.session, m_settings, this, gfxDir);
    m_parts.exports->connectCommands(*m_actions);
    WindowLanguage::reportUnreadable(m_parts.exports->translate());

    PdfExporter::registerExport(); // the core's table of formats cannot lay out a PDF itself
    m_parts.publishing =
        new PublishCommands(m_parts.document, m_settings, m_parts.exports, this, m_parts.files);
    m_parts.publishing->connectCommands(*m_actions);

    m_history = new HistoryCommands(m_parts.session, m_actions, gfxDir, this);
    // Its texts name the steps: none of them comes from the language file.
    connect(m_parts.language, &WindowLanguage::translated, m_history, &HistoryCommands::refresh);
    m_parts.replace = new ReplaceCommand(m_parts.session, m_actions, this);

    m_parts.checks = new CheckCommand(m_parts.document, m_settings, this, gfxDir);
    m_parts.checks->setSpeller(m_parts.spelling->checker());
    connect(m_actions->get(ActionId::Verificalibro1), &QAction::triggered, m_parts.checks,
            &CheckCommand::checkBook);
    connect(m_parts.checks, &CheckCommand::paragraphChosen, m_parts.session,
            [this](qint32 numero) { m_parts.session->goTo(QString::number(numero)); });
    connect(m_parts.checks, &CheckCommand::nameChosen, m_parts.map, &MapDock::lightName);
}

void TmainForm::endWithoutAsking()
{
    Log(QStringLiteral("FormClose"), QStringLiteral("Chiusura dall'esterno"), 3);
    if (m_parts.autosave)
        m_parts.autosave->keepForNextStart();
    // The flag makes closeEvent skip the save question if a close event still arrives.
    m_endingFromOutside = true;
    // Not through close(): a close already waiting on its question would make that a no-op.
    windUp();
    // Ends every event loop, a box's or a dialog's as well as the window's.
    QCoreApplication::exit(0);
}

void TmainForm::closeEvent(QCloseEvent *e)
{
    Log(QStringLiteral("FormClose"), QStringLiteral("FormClose"), 3);
    // When offerToSave returns false, the event is ignored and the window stays open without
    // windUp.
    if (!m_endingFromOutside && !m_parts.files->offerToSave()) {
        e->ignore();
        return;
    }
    windUp();
    e->accept();
}

// Records the map dock's visibility and width in the settings and saves them. The width is
// recorded only when the map is shown. For example, if the map is shown at 300 pixels, it stores
// visible and 300. If the map is then hidden, it stores not visible and leaves 300 for the next
// start.
void TmainForm::windUp()
{
    m_parts.files->windUp();
    const bool mapShown = !m_parts.map->isHidden();
    const int mapWidth = m_parts.map->width();
    m_settings->change([&](Settings &s) {
        s.mapVisible = mapShown;
        if (mapShown)
            s.mapWidth = mapWidth;
    });
    m_settings->save();
}
