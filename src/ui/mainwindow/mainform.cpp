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

TmainForm::TmainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainForm"));
    m_resourceDir = AppPaths::resourceDir();
    m_actions = new AppActions(this);
    m_settings = new SettingsStore(this);
    m_doc = new BookDocument(this);
    m_session = new EditSession(m_doc, this);
    buildUi();
    connectDocument();
    FormCreate(arguments);
    m_parts = {m_doc,     m_session, m_files,    m_font,        m_editor,   m_grid,
               m_search,  m_map,     m_spelling, m_exports,     m_publish,  m_graphs,
               m_shuffle, m_checks,  m_autosave, m_preferences, m_language, m_replace};
}

TmainForm::~TmainForm()
{
    FormDestroy();
}

void TmainForm::buildUi()
{
    // The classic pale look under a light palette, with its text colour as its pair; under a
    // dark one the desktop's colours stay, so that no text stands light on cream.
    QPalette pal = palette();
    if (pal.color(QPalette::Window).lightness() >= 128) {
        pal.setColor(QPalette::Window, QColor(254, 255, 230));
        pal.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
        setPalette(pal);
    }
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(9);
    setFont(font);
    // Wide enough for the three tool bars on one row; fits a 1366 x 768 screen.
    resize(1280, 720);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralPanel"));
    m_editor = new EditorPanel(m_session, m_settings, m_actions, m_resourceDir, central);
    m_header = new BookHeaderFields(m_editor);
    m_editor->setHeaderFields(m_header);
    m_grid = new GridPanel(m_session, m_actions, m_resourceDir + QStringLiteral("/gfx"), central);
    connect(m_editor, &EditorPanel::focusGridRequested, this,
            [this] { m_grid->view()->setFocus(Qt::BacktabFocusReason); });
    m_trace = new TracePanel(m_actions, central);
    m_map = new MapDock(m_doc, this);
    m_map->hide(); // until the settings say it was open
    addDockWidget(Qt::RightDockWidgetArea, m_map);

    buildMenus();
    buildToolBars();

    auto *left = new QWidget(central);
    left->setObjectName(QStringLiteral("leftPanel"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_editor->numberBar());
    leftLayout->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout(central);
    row->addWidget(left);
    row->addWidget(m_editor, 1);
    row->addWidget(m_trace);
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("InspectorBar1"));
    m_sideBarPanel = new QLabel(QString(), bar);
    m_sideBarPanel->setObjectName(QStringLiteral("InspectorPanel1"));
    bar->addWidget(m_sideBarPanel, 1);
    setStatusBar(bar);
    m_editor->setStatusBar(bar);
    m_spelling = new EditorSpelling(m_doc, m_settings, m_editor, bar, this);
    m_viewMenu->addSeparator();
    m_viewMenu->addMenu(m_spelling->languageMenu());

    m_files = new FileCommands(m_session, m_settings, m_resourceDir, this);
    m_font = new FontCommand(m_session, central);
    m_files->setBusyCheck([this] { return m_font->isRunning(); });
    connect(m_files, &FileCommands::saved, this, [this] {
        setBookPicture(true);
        m_sideBarPanel->setText(m_files->statusText());
        updateCaption();
    });
    connect(m_files, &FileCommands::closed, this, [this] { setBookPicture(false); });

    m_editor->textEdit()->bookDropped = [this](const QString &path) {
        return m_files->dropped(path);
    };
    connect(m_session, &EditSession::applied, this, [this] { ImpostaMenu(true); });
    connect(m_grid, &GridPanel::selectedDeleted, m_search, &SearchBar::forgetSearchWord);
    connectActions();
    connectMap();
    connectLanguage();
    orderTabs(this);
}

void TmainForm::connectLanguage()
{
    m_language = new WindowLanguage(this, m_settings);
    m_language->setHintedButtons(m_toolBar->buttons());
    connect(m_language, &WindowLanguage::translated, this, [this] {
        m_map->retranslate();
        m_aboutMenu->setTitle(QStringLiteral("&Ramifex"));
    });
    // Texts the window and its panels ask for at run time.
    connect(m_language, &WindowLanguage::retranslated, this, [this] {
        m_grid->CreateToolBar();
        m_spelling->retranslate();
        if (m_graphs)
            m_graphs->showTraceState();
        updateCaption();
        showWelcome();
        m_aboutMenu->setTitle(QStringLiteral("&Ramifex ") + m_version);
    });
}

void TmainForm::connectMap()
{
    QAction *show = m_actions->get(ActionId::Mappa1);
    connect(show, &QAction::toggled, m_map, [this](bool on) {
        m_map->setVisible(on);
        if (on)
            m_map->raise();
    });
    // The dock's own close button and the menu stay in step with what is on screen.
    connect(m_map->toggleViewAction(), &QAction::toggled, show, &QAction::setChecked);
    connect(m_map, &MapDock::paragraphActivated, this,
            [this](qint32 numero) { m_session->goTo(QString::number(numero)); });
    connect(m_session, &EditSession::currentChanged, m_map, &MapDock::setCurrentParagraph);
    connect(m_search, &SearchBar::matchesChanged, m_map, &MapDock::setSearchMatches);
}

void TmainForm::restoreMap()
{
    m_map->applySettings(m_settings->get().config);
    if (!m_settings->get().mapVisible)
        return;
    m_actions->get(ActionId::Mappa1)->setChecked(true);
    if (m_settings->get().mapWidth > 0)
        resizeDocks({m_map}, {m_settings->get().mapWidth}, Qt::Horizontal);
}

void TmainForm::connectDocument()
{
    connect(m_doc, &BookDocument::modifiedChanged, this, &TmainForm::updateCaption);
    connect(m_doc, &BookDocument::pathChanged, this, &TmainForm::updateCaption);
    // After the grid, which fills its rows from the new book first.
    connect(m_doc, &BookDocument::bookReplaced, this, &TmainForm::bookReplaced);
}

void TmainForm::buildMenus()
{
    auto *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    fileMenu->addAction(m_actions->get(ActionId::Carica1));
    fileMenu->addAction(m_actions->get(ActionId::Chiudi1));
    fileMenu->addAction(m_actions->get(ActionId::Salva1));
    fileMenu->addAction(m_actions->get(ActionId::Salvaconnome1));
    fileMenu->addSeparator();
    // Twee is another book format more than an export: its stories open and save from here.
    fileMenu->addAction(m_actions->get(ActionId::ImportadaTwee1));
    fileMenu->addAction(m_actions->get(ActionId::EsportainTwee1));
    fileMenu->addSeparator();
    fileMenu->addAction(m_actions->get(ActionId::Preferenze1));
    fileMenu->addSeparator();
    fileMenu->addAction(m_actions->get(ActionId::Esci1));

    auto *editMenu = menuBar()->addMenu(QStringLiteral("&Modifica"));
    editMenu->setObjectName(QStringLiteral("Modifica1"));
    editMenu->addAction(m_actions->get(ActionId::Annulla1));
    editMenu->addAction(m_actions->get(ActionId::Ripeti1));
    editMenu->addSeparator();
    editMenu->addAction(m_actions->get(ActionId::Selezionatesto1));
    editMenu->addAction(m_actions->get(ActionId::Sostituisci1));

    m_bookMenu = menuBar()->addMenu(QStringLiteral("&Libro"));
    QMenu *bookMenu = m_bookMenu;
    bookMenu->setObjectName(QStringLiteral("Libro1"));
    for (ActionId id :
         {ActionId::Esporta1, ActionId::EsportainTXT1, ActionId::EsportainHTML1,
          ActionId::EsportaiparagrafiinHTML1, ActionId::EsportafileGraphviz1, ActionId::Pubblica1})
        bookMenu->addAction(m_actions->get(id));
    bookMenu->addSeparator();
    bookMenu->addAction(m_actions->get(ActionId::Importadatesto1));
    bookMenu->addSeparator();
    for (ActionId id : {ActionId::Visualizzagrigliadistato1, ActionId::Verificalibro1,
                        ActionId::Shuffledeiparagrafi1, ActionId::Undoshuffle1})
        bookMenu->addAction(m_actions->get(id));

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&Visualizza"));
    m_viewMenu->setObjectName(QStringLiteral("Visualizza1"));
    m_viewMenu->addAction(m_actions->get(ActionId::Indietro1));
    m_viewMenu->addAction(m_actions->get(ActionId::Avanti1));
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_actions->get(ActionId::Mappa1));

    auto *traceMenu = menuBar()->addMenu(QStringLiteral("Trace"));
    traceMenu->setObjectName(QStringLiteral("Trace1"));
    for (ActionId id : {ActionId::Attiva1, ActionId::EliminaTrace1, ActionId::GrafodelTrace1,
                        ActionId::Grafocomplessivo1, ActionId::SalvaTrace1})
        traceMenu->addAction(m_actions->get(id));

    m_aboutMenu = menuBar()->addMenu(QStringLiteral("&About"));
    m_aboutMenu->setObjectName(QStringLiteral("About1"));
    m_aboutMenu->addAction(m_actions->get(ActionId::Licenzaduso1));
    m_aboutMenu->addAction(m_actions->get(ActionId::VisitaNordalia1));
    m_aboutMenu->addSeparator();
    m_aboutMenu->addAction(m_actions->get(ActionId::AboutRamifex1));

    // Keys that work wherever the focus is in the window.
    for (int n = 0; n < 10; ++n)
        addAction(m_actions->get(ActionId(int(ActionId::Action_GoToPar1) + n)));
    addAction(m_actions->get(ActionId::Action_GoToParBack));
}

void TmainForm::buildToolBars()
{
    m_toolBar = new MainToolBar(m_actions, m_resourceDir + QStringLiteral("/gfx"), this);
    addToolBar(m_toolBar);

    auto *edit = addToolBar(QStringLiteral("Formato"));
    edit->setObjectName(QStringLiteral("AdvToolBar2"));
    // Undo and redo stand with the text's tools, at their size.
    edit->addAction(m_actions->get(ActionId::Annulla1));
    edit->addAction(m_actions->get(ActionId::Ripeti1));
    m_format = new FormatBar(edit, m_editor);
    m_editor->setFormatBar(m_format);

    auto *search = addToolBar(QStringLiteral("Ricerca"));
    search->setObjectName(QStringLiteral("AdvToolBar3"));
    m_search = new SearchBar(search, m_session, m_settings, m_editor, m_grid);
}

void TmainForm::connectActions()
{
    m_files->connectCommands(*m_actions);
    connect(m_actions->get(ActionId::Esci1), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->get(ActionId::Licenzaduso1), &QAction::triggered, this,
            [this] { ShellServices::instance().open(AppPaths::licenceFile(m_resourceDir)); });
    connect(m_actions->get(ActionId::VisitaNordalia1), &QAction::triggered, this,
            [] { ShellServices::instance().open(TaboutForm::communityPage()); });
    connect(m_actions->get(ActionId::AboutRamifex1), &QAction::triggered, this, [this] {
        if (!aboutForm)
            return;
        aboutForm->setVersion(m_version);
        aboutForm->setHomePage(m_settings->get().homePage);
        aboutForm->exec();
    });
}

void TmainForm::setBookPicture(bool open)
{
    m_toolBar->showBookOpen(open);
}

bool TmainForm::bookPictureOpen() const
{
    return m_toolBar->bookShownOpen();
}

void TmainForm::showWelcome()
{
    if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
}

QString TmainForm::expectedCaption() const
{
    QString caption = QStringLiteral("Ramifex  -  ") + m_version;
    if (!m_doc->path().isEmpty())
        caption += QStringLiteral("  -  ") + QFileInfo(m_doc->path()).fileName();
    // The desktop draws the unsaved-changes mark in place of the placeholder.
    return caption + QStringLiteral("[*]");
}

void TmainForm::updateCaption()
{
    const QString caption = expectedCaption();
    if (windowTitle() != caption)
        setWindowTitle(caption);
    setWindowModified(m_doc->isModified());
}

QString TmainForm::sideBarText() const
{
    return m_sideBarPanel->text();
}

void TmainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    Log(QStringLiteral("FormShow"), QStringLiteral("FormShow"), 3);
}

void TmainForm::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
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
