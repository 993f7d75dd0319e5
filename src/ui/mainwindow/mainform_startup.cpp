// Start-up, translation, the preferences and the end of the window.

#include "ui/mainwindow/mainform.h"

#include "ui/session/editsession.h"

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
#include "ui/editor/numberfield.h"
#include "ui/export/exportcommands.h"
#include "ui/file/filecommands.h"
#include "ui/grid/gridpanel.h"
#include "ui/history/historycommands.h"
#include "ui/i18n/languageapplier.h"
#include "ui/i18n/qttranslations.h"
#include "ui/mainwindow/aboutform.h"
#include "ui/mainwindow/splashform.h"
#include "ui/map/mapdock.h"
#include "ui/publish/publishcommands.h"
#include "ui/recovery/autosave.h"
#include "ui/search/searchbar.h"
#include "ui/settings/configform.h"
#include "ui/settings/fontcommand.h"
#include "ui/shuffle/shufflecommand.h"
#include "ui/spelling/editorspelling.h"
#include "ui/trace/graphcommands.h"
#include "ui/trace/readingtrace.h"
#include "ui/trace/tracepanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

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

    cfgfilename = AppPaths::configFile();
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
    configureDocument();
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
    filedir = AppPaths::programDir();
    updateCaption();

    Log(kCreate, QStringLiteral("Bottoni"), 3);
    m_grid->CreateToolBar();

    Log(kCreate, QStringLiteral("Immagini"), 3);
    setProgress(40);
    if (!loadToolbarPictures())
        return;

    Log(kCreate, QStringLiteral("Lingue"), 3);
    setProgress(50);
    Translator::instance().setLangDir(m_resourceDir + QStringLiteral("/languages"));
    DoTranslate();
    m_grid->CreateToolBar(); // the grid headers in the language just loaded

    Log(kCreate, QStringLiteral("Associazione estensione al tipo di file"), 3);
    setProgress(60);
    m_settings->change([](Settings &s) {
        CheckFileAssociation(s.config, QCoreApplication::applicationFilePath());
    });

    Log(kCreate, QStringLiteral("Avvio..."), 3);
    setProgress(70);

    QStringList parts;
    for (const QString &a : arguments) {
        if (a.isEmpty())
            break;
        parts << a;
    }
    // A path with blanks may arrive split into several arguments.
    const QString named = parts.join(QLatin1Char(' '));
    // Work left behind by a run that did not end normally comes before any other book.
    m_autosave = new Autosave(
        m_doc, m_settings, [this] { return m_session->bookAsTyped(); }, AppPaths::recoveryDir(),
        this);
    const bool recovered = m_autosave->offerRecovery();
    if (recovered) {
        Log(kCreate, QStringLiteral("Libro recuperato"), 3);
    } else if (!named.isEmpty()) {
        m_files->openPath(named);
    } else if (!m_settings->get().m_filename.isEmpty()) {
        if (QFileInfo::exists(m_settings->get().m_filename))
            m_files->openPath(m_settings->get().m_filename);
        else
            m_settings->change([](Settings &s) { s.m_filename.clear(); });
    }
    if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));

    m_search->retranslate();
    if (m_settings->config().graphvizdir.isEmpty())
        m_settings->change([](Settings &s) { s.config.graphvizdir = GraphvizRelativeFallback(); });
    setProgress(80);
    updateCaption();

    configform = new Tconfigform(m_resourceDir + QStringLiteral("/gfx"), this);
    m_files->createDialogs();
    aboutForm = new TaboutForm(m_resourceDir + QStringLiteral("/gfx"), this);
    const QString aboutError = LanguageApplier::LoadLanguage(aboutForm);
    if (!aboutError.isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));

    createCommands();
    restoreMap();
    m_spelling->start();

    setProgress(100);
    formsplash->close();
    Log(kCreate, QStringLiteral("Fine create"), 3);
    m_startedUp = true;
}

bool TmainForm::loadToolbarPictures()
{
    struct Picture
    {
        QToolButton *button;
        const char *normal;
        const char *hot;
    };
    const Picture pictures[] = {
        {immagine, "_book_off.png", "_book.png"},
        {savebtn, "_savebn.png", "_save.png"},
        {htmlbtn, "_htmlbn.png", "_html.png"},
        {graphexportbtn, "_graphbn.png", "_graph.png"},
        {RTFbtn, "_rtfbn.png", "_rtf.png"},
        {shufflebtn, "_shufflebn.png", "_shuffle.png"},
        {checkbtn, "_checkbn.png", "_check.png"},
        {mappabtn, "_mapbn.png", "_map.png"},
        // The editor's and the search bar's own, which they show themselves.
        {nullptr, "par_del.png", "par_add_modify.png"},
        {nullptr, "par_new.png", "search.png"},
        {nullptr, "annulla_filtro.png", "annulla_filtro.png"}};
    for (const Picture &p : pictures) {
        const QString normal = gfx(QLatin1String(p.normal));
        const QString hot = gfx(QLatin1String(p.hot));
        if (!QFileInfo::exists(normal) || !QFileInfo::exists(hot)) {
            Log(QStringLiteral("FormMain Create"),
                TrMsg(QStringLiteral("Error loading image files!")), 1);
            // The language is not loaded yet: this box is always in English.
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                QStringLiteral("Error loading image files. Re-install the program! (") + normal +
                    QLatin1Char(')'));
            return false;
        }
        if (!p.button)
            continue;
        QIcon icon(normal);
        icon.addFile(hot, QSize(), QIcon::Active);
        // A tool button that shows an action shows the action's picture.
        if (QAction *action = p.button->defaultAction())
            action->setIcon(icon);
        else
            p.button->setIcon(icon);
    }
    m_editor->showPictures(m_resourceDir + QStringLiteral("/gfx"));
    m_search->showPictures(m_resourceDir + QStringLiteral("/gfx"));
    setBookPicture(false);
    return true;
}

void TmainForm::DoTranslate()
{
    Translator &t = Translator::instance();
    t.setLanguage(m_settings->get().config.language);
    if (!QtTranslations::apply(m_settings->get().config.language))
        Log(QStringLiteral("DoTranslate"),
            QtTranslations::catalogueName(m_settings->get().config.language) +
                QStringLiteral(".qm"),
            2);
    const QString error = LanguageApplier::LoadLanguage(this);
    if (m_history)
        m_history->refresh(); // its texts name the steps: none of them comes from the file
    addShortcutsToHints();
    m_map->retranslate();
    m_aboutMenu->setTitle(QStringLiteral("Ramifex"));
    if (!error.isEmpty()) {
        const QString text = TrMsg(
            QStringLiteral("Errore nel caricare i file delle lingue. Reinstallare il programma"));
        Log(QStringLiteral("DoTranslate"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
    }
}

void TmainForm::addShortcutsToHints()
{
    // The language file names the buttons; their hints go to the actions they show.
    for (const auto &[button, id] : toolbarActions()) {
        QAction *action = m_actions->get(id);
        QString hint = button->toolTip();
        const QKeySequence keys = action->shortcut();
        const QString suffix =
            keys.isEmpty()
                ? QString()
                : QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
        if (!suffix.isEmpty() && !hint.endsWith(suffix))
            hint += suffix;
        action->setToolTip(hint);
    }
}
void TmainForm::FormDestroy()
{
    Log(QStringLiteral("FormDestroy"), QStringLiteral("FormDestroy"), 3);
    // A spelling check on its worker reads the window's spell-checker.
    if (m_checks)
        m_checks->waitForWorker();
    delete aboutForm;
    delete configform;
    delete formsplash;
    formsplash = nullptr;
    Log(QStringLiteral("FormDestroy"), QStringLiteral("Fine FormDestroy"), 3);
}

void TmainForm::retranslateWindows()
{
    DoTranslate();
    if (!LanguageApplier::RetranslateDialogs(this))
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    // Texts the window itself asks for at run time.
    m_grid->CreateToolBar();
    m_spelling->retranslate();
    if (m_graphs)
        m_graphs->showTraceState();
    updateCaption();
    if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
    m_aboutMenu->setTitle(QStringLiteral("Ramifex ") + m_version);
}

void TmainForm::showPreferences()
{
    if (!configform || m_font->isRunning())
        return;
    Log(QStringLiteral("Preferenze1Click"), QStringLiteral("Preferenze1Click"), 3);
    configform->setValues(m_settings->get(), !m_doc->book().listaParagrafi.isEmpty());
    if (configform->exec() != QDialog::Accepted)
        return;

    const Settings chosen = configform->values(m_settings->get());
    const bool languageChanged = chosen.config.language != m_settings->config().language;
    m_settings->change([&](Settings &s) {
        s.LastFontStyle = chosen.LastFontStyle;
        s.config = chosen.config;
        s.m_filename = m_doc->path();
    });
    if (languageChanged)
        retranslateWindows();
    configureDocument();
    m_spelling->applySettings();
    m_settings->save();
    if (!SetFileAssociation(m_settings->get().config.association,
                            QCoreApplication::applicationFilePath()))
        Log(QStringLiteral("Preferenze1Click"), QStringLiteral("SetFileAssociation"), 1);
    m_search->retranslate();
    if (configform->applyFontToAll())
        m_font->rewrite(m_settings->get().LastFontStyle.name, m_settings->get().LastFontStyle.size);
}

void TmainForm::configureDocument()
{
    m_doc->setLinkSymbols(
        LinkSymbols{m_settings->get().config.link_in, m_settings->get().config.link_out});
    m_doc->setTextFont(m_settings->get().LastFontStyle.name);
    m_doc->setVersion(m_version);
    m_map->applySettings(m_settings->get().config);
}

void TmainForm::createCommands()
{
    const QString gfxDir = m_resourceDir + QStringLiteral("/gfx");
    m_shuffle = new ShuffleCommand(m_doc, m_actions, this, gfxDir);
    connect(m_actions->get(ActionId::Shuffledeiparagrafi1), &QAction::triggered, m_shuffle,
            &ShuffleCommand::shuffle);
    connect(m_actions->get(ActionId::Undoshuffle1), &QAction::triggered, m_shuffle,
            &ShuffleCommand::undoShuffle);

    m_graphs = new GraphCommands(m_session, m_settings, m_actions, this);
    m_trace->setTrace(m_graphs->trace());
    m_map->followTrace(m_graphs->trace());
    m_graphs->connectCommands(m_trace->buttons(nullptr));

    m_exports = new ExportCommands(m_session, m_settings, this, cfgfilename, gfxDir);
    m_exports->connectCommands(*m_actions);
    if (!m_exports->translate().isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));

    PdfExporter::registerExport(); // the core's table of formats cannot lay out a PDF itself
    m_publish = new PublishCommands(m_doc, m_settings, m_exports, this, m_files);
    m_publish->connectCommands(*m_actions);

    m_history = new HistoryCommands(m_session, m_actions, gfxDir, this);

    m_checks = new CheckCommand(m_doc, m_settings, this, gfxDir);
    m_checks->setSpeller(m_spelling->checker());
    connect(m_actions->get(ActionId::Verificalibro1), &QAction::triggered, m_checks,
            &CheckCommand::checkBook);
    connect(m_checks, &CheckCommand::paragraphChosen, m_session,
            [this](qint32 numero) { m_session->goTo(QString::number(numero)); });
}
