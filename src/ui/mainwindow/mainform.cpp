// The main window: builds its menus and tool bars, places the panels, and wires them to the
// document and to each other.

#include "ui/mainwindow/mainform.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/settings/apppaths.h"
#include "core/settings/desktop.h"
#include "core/settings/log.h"
#include "ui/editor/bookheaderfields.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/formatbar.h"
#include "ui/editor/paragraphedit.h"
#include "ui/file/filecommands.h"
#include "ui/grid/bookgridmodel.h"
#include "ui/grid/gridpanel.h"
#include "ui/i18n/windowlanguage.h"
#include "ui/mainwindow/aboutform.h"
#include "ui/mainwindow/maintoolbar.h"
#include "ui/mainwindow/splashform.h"
#include "ui/mainwindow/taborder.h"
#include "ui/map/mapdock.h"
#include "ui/search/searchbar.h"
#include "ui/session/editsession.h"
#include "ui/settings/fontcommand.h"
#include "ui/spelling/editorspelling.h"
#include "ui/trace/graphcommands.h"
#include "ui/trace/tracepanel.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// Actions, settings, document and session exist before buildUi, because the panels are given them.
// FormCreate runs only after the whole window is built and wired.
TmainForm::TmainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainForm"));
    m_resourceDir = AppPaths::resourceDir();
    m_actions = new AppActions(this);
    m_settings = new SettingsStore(this);
    m_parts.document = new BookDocument(this);
    m_parts.session = new EditSession(m_parts.document, this);
    buildUi();
    FormCreate(arguments);
}

// FormDestroy runs in the destructor body, before the QObject children are deleted, while every
// part still exists.
TmainForm::~TmainForm()
{
    FormDestroy();
}

void TmainForm::buildUi()
{
    // Wide enough for the three tool bars on one row; fits a 1366 x 768 screen.
    resize(1280, 720);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralPanel"));
    m_parts.editor =
        new EditorPanel(m_parts.session, m_settings, m_actions, m_resourceDir, central);
    // The header fields are a child of the editor panel, which is told about them at once.
    m_header = new BookHeaderFields(m_parts.editor);
    m_parts.editor->setHeaderFields(m_header);
    m_parts.grid =
        new GridPanel(m_parts.session, m_actions, m_resourceDir + QStringLiteral("/gfx"), central);
    // A request from the editor to focus the grid puts focus on the grid's table view with a
    // backtab reason.
    connect(m_parts.editor, &EditorPanel::focusGridRequested, this,
            [this] { m_parts.grid->view()->setFocus(Qt::BacktabFocusReason); });
    m_trace = new TracePanel(m_actions, central);
    m_parts.map = new MapDock(m_parts.document, this);
    m_parts.map->hide(); // until the settings say it was open
    addDockWidget(Qt::RightDockWidgetArea, m_parts.map);

    m_menus = buildMainMenus(this, m_actions);
    // buildToolBars creates m_toolBar and m_parts.search. BookStatusView, connectMap,
    // connectLanguage and the selectedDeleted connection below all use them, so it must run first.
    buildToolBars();

    auto *left = new QWidget(central);
    left->setObjectName(QStringLiteral("leftPanel"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The left column stacks the editor's number bar over the grid; the editor takes the spare
    // width between that column and the trace panel.
    leftLayout->addWidget(m_parts.editor->numberBar());
    leftLayout->addWidget(m_parts.grid, 1);
    auto *row = new QHBoxLayout(central);
    row->addWidget(left);
    row->addWidget(m_parts.editor, 1);
    row->addWidget(m_trace);
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("InspectorBar1"));
    auto *sideBar = new QLabel(QString(), bar);
    sideBar->setObjectName(QStringLiteral("InspectorPanel1"));
    // The status label takes all the spare width of the status bar; BookStatusView writes the
    // book's status into it.
    bar->addWidget(sideBar, 1);
    setStatusBar(bar);
    m_parts.editor->setStatusBar(bar);
    m_parts.spelling = new EditorSpelling(m_parts.document, m_settings, m_parts.editor, bar, this);
    m_menus.view->addSeparator();
    m_menus.view->addMenu(m_parts.spelling->languageMenu());

    m_parts.files = new FileCommands(m_parts.session, m_settings, m_resourceDir, this);
    m_parts.font = new FontCommand(m_parts.session, central);
    // The busy check handed to FileCommands answers true while the font command is running.
    m_parts.files->setBusyCheck([this] { return m_parts.font->isRunning(); });
    m_status =
        new BookStatusView(this, m_parts.document, m_parts.files, m_actions, m_toolBar, sideBar);

    // A book file dropped on the text is passed to FileCommands::dropped, and its answer goes back
    // to the text editor.
    m_parts.editor->textEdit()->bookDropped = [this](const QString &path) {
        return m_parts.files->dropped(path);
    };
    // Each change the session applies re-enables the commands that need a book.
    connect(m_parts.session, &EditSession::applied, this, [this] { ImpostaMenu(true); });
    connect(m_parts.grid, &GridPanel::selectedDeleted, m_parts.search,
            &SearchBar::forgetSearchWord);
    connectActions();
    connectMap();
    connectLanguage();
    // Runs last, once every widget it orders exists.
    orderTabs(this);
}

// The two signals are handled apart. translated retranslates the map and gives the about menu its
// title without a version. retranslated rebuilds the texts made in code and appends the version to
// that title.
void TmainForm::connectLanguage()
{
    m_parts.language = new WindowLanguage(this, m_settings);
    m_parts.language->setHintedButtons(m_toolBar->buttons());
    connect(m_parts.language, &WindowLanguage::translated, this, [this] {
        m_parts.map->retranslate();
        m_menus.about->setTitle(QStringLiteral("&Ramifex"));
    });
    // Texts the window and its panels ask for at run time.
    connect(m_parts.language, &WindowLanguage::retranslated, this, [this] {
        m_parts.grid->CreateToolBar();
        m_parts.spelling->retranslate();
        // graphs stays null until start-up creates the commands, so a language change before then
        // skips it.
        if (m_parts.graphs)
            m_parts.graphs->showTraceState();
        m_status->updateCaption();
        m_status->showWelcome();
        m_menus.about->setTitle(QStringLiteral("&Ramifex ") + m_version);
    });
}

void TmainForm::connectMap()
{
    m_parts.map->setShowAction(m_actions->get(ActionId::Mappa1));
    // A click on the map passes the paragraph number as text to goTo; 42 becomes "42".
    connect(m_parts.map, &MapDock::paragraphActivated, this,
            [this](qint32 numero) { m_parts.session->goTo(QString::number(numero)); });
    connect(m_parts.session, &EditSession::currentChanged, m_parts.map,
            &MapDock::setCurrentParagraph);
    connect(m_parts.search, &SearchBar::matchesChanged, m_parts.map, &MapDock::setSearchMatches);
}

void TmainForm::buildToolBars()
{
    m_toolBar = new MainToolBar(m_actions, m_resourceDir + QStringLiteral("/gfx"), this);
    addToolBar(m_toolBar);

    auto *edit = addToolBar(QStringLiteral("Formato"));
    edit->setObjectName(QStringLiteral("AdvToolBar2"));
    // Undo and redo stand with the text's tools, at their size.
    edit->addAction(m_actions->get(ActionId::Annulla1));
    // Undo and redo go on the format bar before FormatBar adds its own tools to it.
    edit->addAction(m_actions->get(ActionId::Ripeti1));
    m_format = new FormatBar(edit, m_parts.editor);
    m_parts.editor->setFormatBar(m_format);

    auto *search = addToolBar(QStringLiteral("Ricerca"));
    search->setObjectName(QStringLiteral("AdvToolBar3"));
    m_parts.search =
        new SearchBar(search, m_parts.session, m_settings, m_parts.editor, m_parts.grid);
}

void TmainForm::connectActions()
{
    m_parts.files->connectCommands(*m_actions);
    // Esci closes the window, which goes through closeEvent like any other close.
    connect(m_actions->get(ActionId::Esci1), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->get(ActionId::Licenzaduso1), &QAction::triggered, this,
            [this] { ShellServices::instance().open(AppPaths::licenceFile(m_resourceDir)); });
    connect(m_actions->get(ActionId::VisitaNordalia1), &QAction::triggered, this,
            [] { ShellServices::instance().open(TaboutForm::communityPage()); });
    connect(m_actions->get(ActionId::AboutRamifex1), &QAction::triggered, this, [this] {
        // aboutForm is a QPointer, so the action does nothing before the box is created or after
        // it has been deleted.
        if (!aboutForm)
            return;
        // The version and home page are set at each opening, so a changed setting shows without
        // rebuilding the box.
        aboutForm->setVersion(m_version);
        aboutForm->setHomePage(m_settings->get().homePage);
        aboutForm->exec();
    });
}

void TmainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    Log(QStringLiteral("FormShow"), QStringLiteral("FormShow"), 3);
}

void TmainForm::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Only gaining activation is logged. Each activation while formsplash exists sets its progress
    // to 100.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        Log(QStringLiteral("FormActivate"), QStringLiteral("FormActivate"), 3);
        if (formsplash)
            formsplash->setProgress(100);
    }
}

void TmainForm::resizeEvent(QResizeEvent *e)
{
    // The layouts place the controls; the two lines keep a trace of every layout pass.
    Log(QStringLiteral("FormResize"), QStringLiteral("Inizio"), 1);
    QMainWindow::resizeEvent(e);
    Log(QStringLiteral("FormResize"), QStringLiteral("Fine"), 1);
}
