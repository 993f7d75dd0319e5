// Start-up, translation, the preferences and the end of the window.

#include "mainform.h"

#include "check/checkcommand.h"
#include "common/userdialogs.h"
#include "document/bookdocument.h"
#include "editor/aboutform.h"
#include "editor/editorpanel.h"
#include "editor/formatbar.h"
#include "editor/numberfield.h"
#include "editor/splashform.h"
#include "export/exportcommands.h"
#include "grid/gridpanel.h"
#include "grid/searchbar.h"
#include "i18n/languageapplier.h"
#include "i18n/qttranslations.h"
#include "i18n/translator.h"
#include "i18n/trmsg.h"
#include "import/importform.h"
#include "map/mapdock.h"
#include "model/buildinfo.h"
#include "publish/publishcommands.h"
#include "recovery/autosave.h"
#include "settings/apppaths.h"
#include "settings/association.h"
#include "settings/configform.h"
#include "settings/desktop.h"
#include "settings/log.h"
#include "shuffle/shufflecommand.h"
#include "spelling/editorspelling.h"
#include "trace/graphcommands.h"
#include "trace/tracepanel.h"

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

    m_settings = LoadConfig(cfgfilename, lang_new, FontStyle(), AppPaths::programDir());
    DiagnosticLog::setLevel(m_settings.config.debug_level);
    m_version = GetBuild(TBuildInfo::biFull);
    configureDocument();
    m_search->showSearchOptions();
    if (m_settings.useSplash && !qEnvironmentVariableIsSet("RAMIFEX_NO_SPLASH"))
        formsplash->show();
    if (!m_settings.config.isbackground)
        setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    setProgress(20);

    setProgress(30);
    Log(kCreate, QStringLiteral("Inizializzazione font"), 3);
    m_format->applyEditorFont(m_settings.LastFontStyle);

    m_editor->setLoading(true);
    m_editor->titleBox()->clear();
    m_editor->setLoading(false);
    ImpostaMenu(false);
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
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
    CheckFileAssociation(m_settings.config, QCoreApplication::applicationFilePath());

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
        m_doc, &m_settings, [this] { return m_editor->bookAsTyped(); }, AppPaths::recoveryDir(),
        this);
    connect(m_actions->get(ActionId::Preferenze1), &QAction::triggered, m_autosave,
            &Autosave::settingsChanged);
    const bool recovered = m_autosave->offerRecovery();
    if (recovered) {
        Log(kCreate, QStringLiteral("Libro recuperato"), 3);
    } else if (!named.isEmpty()) {
        apriLibro(named);
    } else if (!m_settings.m_filename.isEmpty()) {
        if (QFileInfo::exists(m_settings.m_filename))
            apriLibro(m_settings.m_filename);
        else
            m_settings.m_filename.clear();
    }
    if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));

    m_search->retranslate();
    if (m_settings.config.graphvizdir.isEmpty())
        m_settings.config.graphvizdir = GraphvizRelativeFallback();
    setProgress(80);
    updateCaption();

    configform = new Tconfigform(m_resourceDir + QStringLiteral("/gfx"), this);
    importform = new Timportform(m_resourceDir, this);
    importform->setStartDir(dialogDir());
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
    const auto named = [this](const char *name) {
        return findChild<QToolButton *>(QLatin1String(name));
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
        {named("delbtn"), "par_del.png", "par_del.png"},
        {named("addBtn"), "par_add_modify.png", "par_add_modify.png"},
        {named("nuovoparbtn"), "par_new.png", "par_new.png"},
        {named("cercabtn"), "search.png", "search.png"},
        {named("toglicercabtn"), "annulla_filtro.png", "annulla_filtro.png"}};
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
        QIcon icon(normal);
        icon.addFile(hot, QSize(), QIcon::Active);
        p.button->setIcon(icon);
    }
    setBookPicture(false);
    return true;
}

void TmainForm::DoTranslate()
{
    Translator &t = Translator::instance();
    t.setLanguage(m_settings.config.language);
    if (!QtTranslations::apply(m_settings.config.language))
        Log(QStringLiteral("DoTranslate"),
            QtTranslations::catalogueName(m_settings.config.language) + QStringLiteral(".qm"), 2);
    const QString error = LanguageApplier::LoadLanguage(this);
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
    const std::pair<QToolButton *, ActionId> buttons[] = {
        {immagine, ActionId::Carica1},
        {savebtn, ActionId::Salva1},
        {RTFbtn, ActionId::Esporta1},
        {htmlbtn, ActionId::EsportainHTML1},
        {graphexportbtn, ActionId::EsportafileGraphviz1},
        {shufflebtn, ActionId::Shuffledeiparagrafi1},
        {checkbtn, ActionId::Verificalibro1},
        {mappabtn, ActionId::Mappa1}};
    for (const auto &[button, id] : buttons) {
        const QKeySequence keys = m_actions->get(id)->shortcut();
        if (keys.isEmpty())
            continue;
        const QString suffix =
            QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
        if (!button->toolTip().endsWith(suffix))
            button->setToolTip(button->toolTip() + suffix);
    }
}

void TmainForm::FormDestroy()
{
    Log(QStringLiteral("FormDestroy"), QStringLiteral("FormDestroy"), 3);
    // A spelling check on its worker reads the window's spell-checker.
    if (m_checks)
        m_checks->waitForWorker();
    delete aboutForm;
    delete importform;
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

void TmainForm::Preferenze1Click()
{
    if (!configform || m_rewritingFont)
        return;
    Log(QStringLiteral("Preferenze1Click"), QStringLiteral("Preferenze1Click"), 3);
    configform->setValues(m_settings, !m_doc->book().listaParagrafi.isEmpty());
    if (configform->exec() != QDialog::Accepted)
        return;

    const Settings chosen = configform->values(m_settings);
    const bool languageChanged = chosen.config.language != m_settings.config.language;
    m_settings.LastFontStyle = chosen.LastFontStyle;
    m_settings.config = chosen.config;
    if (languageChanged)
        retranslateWindows();
    configureDocument();
    m_spelling->applySettings();
    m_settings.m_filename = m_doc->path();
    SaveConfig(cfgfilename, m_settings);
    if (!SetFileAssociation(m_settings.config.association, QCoreApplication::applicationFilePath()))
        Log(QStringLiteral("Preferenze1Click"), QStringLiteral("SetFileAssociation"), 1);
    m_search->retranslate();
    if (configform->applyFontToAll())
        RiscriviFont(m_settings.LastFontStyle.name, m_settings.LastFontStyle.size);
}

void TmainForm::configureDocument()
{
    m_doc->setLinkSymbols(LinkSymbols{m_settings.config.link_in, m_settings.config.link_out});
    m_doc->setTextFont(m_settings.LastFontStyle.name);
    m_doc->setVersion(m_version);
    m_map->applySettings(m_settings.config);
}

void TmainForm::createCommands()
{
    const QString gfxDir = m_resourceDir + QStringLiteral("/gfx");
    m_shuffle = new ShuffleCommand(m_doc, m_actions, this, gfxDir);
    connect(m_actions->get(ActionId::Shuffledeiparagrafi1), &QAction::triggered, m_shuffle,
            &ShuffleCommand::shufflebtnClick);
    connect(shufflebtn, &QToolButton::clicked, m_shuffle, &ShuffleCommand::shufflebtnClick);
    connect(m_actions->get(ActionId::Undoshuffle1), &QAction::triggered, m_shuffle,
            &ShuffleCommand::Undoshuffle1Click);

    m_graphs = new GraphCommands(m_doc, &m_settings, m_actions,
                                 {m_trace->list(), m_editor->numberField()}, this);
    m_graphs->connectCommands(m_trace->buttons(graphexportbtn));
    m_editor->setTrace(m_graphs);

    m_exports = new ExportCommands(m_doc, &m_settings, this, cfgfilename, gfxDir);
    m_exports->connectCommands(*m_actions, htmlbtn, RTFbtn);
    if (!m_exports->translate().isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));

    m_publish =
        new PublishCommands(m_doc, &m_settings, m_exports, this, [this] { return offerToSave(); });
    m_publish->connectCommands(*m_actions);

    m_checks = new CheckCommand(m_doc, &m_settings, this, gfxDir);
    m_checks->setSpeller(m_spelling->checker());
    connect(m_actions->get(ActionId::Verificalibro1), &QAction::triggered, m_checks,
            &CheckCommand::Verificalibro1Click);
    connect(checkbtn, &QToolButton::clicked, m_checks, &CheckCommand::Verificalibro1Click);
    connect(m_checks, &CheckCommand::paragraphChosen, m_editor,
            [this](qint32 numero) { m_editor->goToKey(QString::number(numero)); });
}
