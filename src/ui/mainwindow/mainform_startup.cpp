// Start-up and the end of the window.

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
#include "ui/shuffle/shufflecommand.h"
#include "ui/spelling/editorspelling.h"
#include "ui/trace/graphcommands.h"
#include "ui/trace/readingtrace.h"
#include "ui/trace/tracepanel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>

namespace {
const QString kCreate = QStringLiteral("FormCreate");
} // namespace

void TmainForm::setProgress(int value)
{
    if (formsplash) {
        formsplash->setProgress(value);
        if (formsplash->isVisible())
            QApplication::processEvents();
    }
}

void TmainForm::FormCreate(const QStringList &arguments)
{
    DiagnosticLog::setLevel(3); // the start-up lines are written until the setting is read
    Log(QString(), QString(), 3);
    Log(QString(59, QLatin1Char('-')), QString(), 3);
    Log(kCreate, QStringLiteral("FormCreate"), 3);
    formsplash = new Tformsplash(this);
    setProgress(0);

    const QString cfgfilename = AppPaths::configFile();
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
    createPreferences();
    m_preferences->configureDocument();
    m_search->showSearchOptions();
    if (m_settings->get().useSplash && !qEnvironmentVariableIsSet("RAMIFEX_NO_SPLASH"))
        formsplash->show();
    if (!m_settings->get().config.isbackground)
        setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    setProgress(20);

    setProgress(30);
    Log(kCreate, QStringLiteral("Inizializzazione font"), 3);
    m_format->applyEditorFont(m_settings->get().LastFontStyle);

    ImpostaMenu(false);
    updateCaption();

    Log(kCreate, QStringLiteral("Bottoni"), 3);
    m_grid->CreateToolBar();

    Log(kCreate, QStringLiteral("Immagini"), 3);
    setProgress(40);
    if (!m_toolBar->loadPictures())
        return;
    m_editor->showPictures(m_resourceDir + QStringLiteral("/gfx"));
    m_search->showPictures(m_resourceDir + QStringLiteral("/gfx"));

    Log(kCreate, QStringLiteral("Lingue"), 3);
    setProgress(50);
    Translator::instance().setLangDir(m_resourceDir + QStringLiteral("/languages"));
    m_language->translate();
    m_grid->CreateToolBar(); // the grid headers in the language just loaded

    Log(kCreate, QStringLiteral("Associazione estensione al tipo di file"), 3);
    setProgress(60);
    m_settings->change([](Settings &s) {
        CheckFileAssociation(s.config, QCoreApplication::applicationFilePath());
    });

    Log(kCreate, QStringLiteral("Avvio..."), 3);
    setProgress(70);

    // Work left behind by a run that did not end normally comes before any other book.
    m_autosave = new Autosave(
        m_doc, m_settings, [this] { return m_session->bookAsTyped(); }, AppPaths::recoveryDir(),
        this);
    if (m_autosave->offerRecovery())
        Log(kCreate, QStringLiteral("Libro recuperato"), 3);
    else
        m_files->openAtStart(arguments);
    showWelcome();

    m_search->retranslate();
    if (m_settings->config().graphvizdir.isEmpty())
        m_settings->change([](Settings &s) { s.config.graphvizdir = GraphvizRelativeFallback(); });
    setProgress(80);
    updateCaption();

    m_preferences->createDialog(m_resourceDir + QStringLiteral("/gfx"));
    m_files->createDialogs();
    aboutForm = new TaboutForm(m_resourceDir + QStringLiteral("/gfx"), this);
    WindowLanguage::reportUnreadable(LanguageApplier::LoadLanguage(aboutForm));

    createCommands();
    restoreMap();
    m_spelling->start();

    setProgress(100);
    formsplash->close();
    Log(kCreate, QStringLiteral("Fine create"), 3);
    m_startedUp = true;
}

void TmainForm::FormDestroy()
{
    Log(QStringLiteral("FormDestroy"), QStringLiteral("FormDestroy"), 3);
    // A spelling check on its worker reads the window's spell-checker.
    if (m_checks)
        m_checks->waitForWorker();
    delete aboutForm;
    delete formsplash;
    formsplash = nullptr;
    Log(QStringLiteral("FormDestroy"), QStringLiteral("Fine FormDestroy"), 3);
}

void TmainForm::createPreferences()
{
    m_preferences = new PreferencesCommand(m_doc, m_settings, m_font, m_version, this);
    m_preferences->connectCommands(*m_actions);
    connect(m_preferences, &PreferencesCommand::configured, m_map,
            [this] { m_map->applySettings(m_settings->get().config); });
    connect(m_preferences, &PreferencesCommand::languageChanged, m_language,
            &WindowLanguage::retranslateWindows);
    connect(m_preferences, &PreferencesCommand::accepted, this, [this] {
        m_spelling->applySettings();
        m_search->retranslate();
    });
}

void TmainForm::createCommands()
{
    const QString gfxDir = m_resourceDir + QStringLiteral("/gfx");
    m_shuffle = new ShuffleCommand(m_doc, m_actions, this, gfxDir);

    m_graphs = new GraphCommands(m_session, m_settings, m_actions, this);
    m_trace->setTrace(m_graphs->trace());
    m_map->followTrace(m_graphs->trace());
    m_graphs->connectCommands();

    m_exports = new ExportCommands(m_session, m_settings, this, gfxDir);
    m_exports->connectCommands(*m_actions);
    WindowLanguage::reportUnreadable(m_exports->translate());

    PdfExporter::registerExport(); // the core's table of formats cannot lay out a PDF itself
    m_publish = new PublishCommands(m_doc, m_settings, m_exports, this, m_files);
    m_publish->connectCommands(*m_actions);

    m_history = new HistoryCommands(m_session, m_actions, gfxDir, this);
    // Its texts name the steps: none of them comes from the language file.
    connect(m_language, &WindowLanguage::translated, m_history, &HistoryCommands::refresh);
    m_replace = new ReplaceCommand(m_session, m_actions, this);

    m_checks = new CheckCommand(m_doc, m_settings, this, gfxDir);
    m_checks->setSpeller(m_spelling->checker());
    connect(m_actions->get(ActionId::Verificalibro1), &QAction::triggered, m_checks,
            &CheckCommand::checkBook);
    connect(m_checks, &CheckCommand::paragraphChosen, m_session,
            [this](qint32 numero) { m_session->goTo(QString::number(numero)); });
}
