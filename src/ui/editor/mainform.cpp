// The main window: its controls, start-up, layout, translation, about box and end.

#include "mainform.h"

#include "common/flowlayout.h"
#include "common/userdialogs.h"
#include "editor/aboutform.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "editor/splashform.h"
#include "export/exportcommands.h"
#include "i18n/languageapplier.h"
#include "i18n/qttranslations.h"
#include "i18n/translator.h"
#include "i18n/trmsg.h"
#include "import/importform.h"
#include "model/buildinfo.h"
#include "recovery/autosave.h"
#include "settings/apppaths.h"
#include "settings/association.h"
#include "settings/configform.h"
#include "settings/desktop.h"
#include "settings/keysound.h"
#include "settings/log.h"
#include "shuffle/shufflecommand.h"
#include "trace/graphcommands.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The source tag of every log line written during FormCreate.
const QString kCreate = QStringLiteral("FormCreate");

// autoRaise draws the button's frame only while the mouse is over it. The Latin-1 name becomes the
// object name.
QToolButton *toolButton(const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

QPushButton *pushButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

/** Lines of text drawn the way the alignment places them: no font needs to have the glyphs. */
QIcon alignmentIcon(Qt::Alignment align)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(45, 49, 66), 2));
    const int widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int y = 2 + i * 4;
        const int w = align == Qt::AlignJustify ? 14 : widths[i];
        int x = 1;
        if (align == Qt::AlignHCenter)
            x = 1 + (14 - w) / 2;
        else if (align == Qt::AlignRight)
            x = 15 - w;
        painter.drawLine(x, y, x + w - 1, y);
    }
    return QIcon(pixmap);
}

} // namespace

// The order matters. The resource directory must be known before buildUi builds picture and sound
// paths. m_actions must exist before the menus fetch their actions. FormCreate runs only once
// every widget it touches exists.
TmainForm::TmainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainForm"));
    m_resourceDir = AppPaths::resourceDir();
    m_actions = new AppActions(this);
    buildUi();
    FormCreate(arguments);
}

// FormDestroy deletes the dialogs FormCreate made.
TmainForm::~TmainForm()
{
    FormDestroy();
}

// The full path of a picture in the resource directory's gfx folder.
QString TmainForm::gfx(const QString &name) const
{
    return m_resourceDir + QStringLiteral("/gfx/") + name;
}

// Menus and toolbars come first, then the three columns of the central row; only the middle column
// stretches. The connect steps run last, once every widget they wire exists.
void TmainForm::buildUi()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(254, 255, 230));
    setPalette(pal);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(9);
    setFont(font);
    resize(1094, 698);

    buildMenus();
    buildToolBars();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralPanel"));
    auto *row = new QHBoxLayout(central);
    row->addWidget(buildLeftColumn());
    row->addWidget(buildCentre(), 1);
    row->addWidget(buildRightColumn());
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("InspectorBar1"));
    // The status bar's single label stretches across the bar; sideBarText reads it back.
    m_sideBarPanel = label("InspectorPanel1", QString(), bar);
    bar->addWidget(m_sideBarPanel, 1);
    setStatusBar(bar);

    // Hidden until the font of every paragraph is rewritten.
    ElabPanel = new QWidget(central);
    ElabPanel->setObjectName(QStringLiteral("ElabPanel"));
    auto *elab = new QVBoxLayout(ElabPanel);
    elab->addWidget(label("ElabLabel", QStringLiteral("In elaborazione..."), ElabPanel));
    ProgressBar1 = new QProgressBar(ElabPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    elab->addWidget(ProgressBar1);
    ElabPanel->hide();

    // A read-only line edit that starts hidden.
    collegaedit = new QLineEdit(central);
    collegaedit->setObjectName(QStringLiteral("collegaedit"));
    collegaedit->setReadOnly(true);
    collegaedit->hide();

    // The wav path is built from the resource directory; the KeySound is a child of the window.
    m_keySound = new KeySound(m_resourceDir + QStringLiteral("/sdfx/keyenter.wav"), this);
    connectActions();
    connectEditing();
    connectNavigation();
    connectGrid();
    connectFormatting();
    connectSearch();
}

// The menus and the toolbar buttons share QActions from m_actions, so a menu item and its button
// run the same slot. The object names are set next to each menu.
void TmainForm::buildMenus()
{
    auto *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    fileMenu->addAction(m_actions->get(ActionId::Carica1));
    fileMenu->addAction(m_actions->get(ActionId::Chiudi1));
    fileMenu->addAction(m_actions->get(ActionId::Salva1));
    fileMenu->addAction(m_actions->get(ActionId::Salvaconnome1));
    fileMenu->addSeparator();
    fileMenu->addAction(m_actions->get(ActionId::Preferenze1));
    fileMenu->addSeparator();
    fileMenu->addAction(m_actions->get(ActionId::Esci1));

    auto *bookMenu = menuBar()->addMenu(QStringLiteral("&Libro"));
    bookMenu->setObjectName(QStringLiteral("Libro1"));
    for (ActionId id : {ActionId::Esporta1, ActionId::EsportainTXT1, ActionId::EsportainHTML1,
                        ActionId::EsportaiparagrafiinHTML1, ActionId::EsportafileGraphviz1})
        bookMenu->addAction(m_actions->get(id));
    bookMenu->addSeparator();
    bookMenu->addAction(m_actions->get(ActionId::Importadatesto1));
    bookMenu->addSeparator();
    for (ActionId id : {ActionId::Visualizzagrigliadistato1, ActionId::Verificalibro1,
                        ActionId::Shuffledeiparagrafi1, ActionId::Undoshuffle1})
        bookMenu->addAction(m_actions->get(id));

    auto *viewMenu = menuBar()->addMenu(QStringLiteral("&Visualizza"));
    viewMenu->setObjectName(QStringLiteral("Visualizza1"));
    viewMenu->addAction(m_actions->get(ActionId::Indietro1));
    viewMenu->addAction(m_actions->get(ActionId::Avanti1));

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
    auto *main = addToolBar(QStringLiteral("Libro"));
    main->setObjectName(QStringLiteral("AdvToolBar1"));
    // 40 by 40 icons, to fit the pictures loadToolbarPictures sets.
    main->setIconSize(QSize(40, 40));
    immagine = toolButton("immagine", QStringLiteral("Apri un libro"), main);
    savebtn = toolButton("savebtn", QStringLiteral("Salva il libro"), main);
    RTFbtn = toolButton("RTFbtn", QStringLiteral("Esporta in RTF"), main);
    shufflebtn = toolButton("shufflebtn", QStringLiteral("Shuffle dei paragrafi"), main);
    htmlbtn = toolButton("htmlbtn", QStringLiteral("Esporta in HTML"), main);
    graphexportbtn = toolButton("graphexportbtn", QStringLiteral("Esporta file Graphviz"), main);
    checkbtn = toolButton("checkbtn", QStringLiteral("Verifica libro"), main);
    for (QToolButton *b :
         {immagine, savebtn, RTFbtn, shufflebtn, htmlbtn, graphexportbtn, checkbtn})
        main->addWidget(b);

    auto *edit = addToolBar(QStringLiteral("Formato"));
    edit->setObjectName(QStringLiteral("AdvToolBar2"));
    fontedit = new QFontComboBox(edit);
    fontedit->setObjectName(QStringLiteral("fontedit"));
    fontedit->setEditable(false);
    fontsizeedit = new QComboBox(edit);
    fontsizeedit->setObjectName(QStringLiteral("fontsizeedit"));
    fontsizeedit->setEditable(true);
    fontsizeedit->setInsertPolicy(QComboBox::NoInsert);
    fontsizeedit->setCompleter(nullptr); // a typed 2 must not become 20
    fontsizeedit->addItems(
        {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
         QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
         QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
         QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    fontcolor = toolButton("fontcolor", QStringLiteral("Colore del testo"), edit);
    btnBold = toolButton("btnBold", QStringLiteral("Bold"), edit);
    btnItalic = toolButton("btnItalic", QStringLiteral("Italic"), edit);
    btnUnderline = toolButton("btnUnderline", QStringLiteral("Underline"), edit);
    btnLeft = toolButton("btnLeft", QStringLiteral("Left"), edit);
    btnCenter = toolButton("btnCenter", QStringLiteral("Center"), edit);
    btnJustify = toolButton("btnJustify", QStringLiteral("Justify"), edit);
    btnRight = toolButton("btnRight", QStringLiteral("Right"), edit);
    btnBold->setText(QStringLiteral("G"));
    btnItalic->setText(QStringLiteral("C"));
    btnUnderline->setText(QStringLiteral("S"));
    fontcolor->setText(QStringLiteral("A"));
    btnLeft->setIcon(alignmentIcon(Qt::AlignLeft));
    btnCenter->setIcon(alignmentIcon(Qt::AlignHCenter));
    btnJustify->setIcon(alignmentIcon(Qt::AlignJustify));
    btnRight->setIcon(alignmentIcon(Qt::AlignRight));
    // The group is exclusive and btnLeft starts checked, so exactly one alignment button is
    // checked at any time.
    auto *alignment = new QButtonGroup(edit);
    alignment->setObjectName(QStringLiteral("alignmentGroup"));
    for (QToolButton *b :
         {btnBold, btnItalic, btnUnderline, btnLeft, btnCenter, btnJustify, btnRight})
        b->setCheckable(true);
    for (QToolButton *b : {btnLeft, btnCenter, btnJustify, btnRight})
        alignment->addButton(b);
    btnLeft->setChecked(true);
    edit->addWidget(fontedit);
    edit->addWidget(fontsizeedit);
    for (QToolButton *b :
         {fontcolor, btnBold, btnItalic, btnUnderline, btnLeft, btnCenter, btnJustify, btnRight})
        edit->addWidget(b);

    auto *search = addToolBar(QStringLiteral("Ricerca"));
    search->setObjectName(QStringLiteral("AdvToolBar3"));
    cercaEdit = new QLineEdit(search);
    cercaEdit->setObjectName(QStringLiteral("cercaEdit"));
    cercaEdit->setPlaceholderText(QStringLiteral("cerca..."));
    cercaEdit->setMaximumWidth(200);
    cercabtn = toolButton("cercabtn", QStringLiteral("Cerca"), search);
    toglicercabtn = toolButton("toglicercabtn", QStringLiteral("Togli il filtro"), search);
    // The button to remove the filter starts disabled.
    toglicercabtn->setEnabled(false);
    // The two options one above the other: the bar stays as short as it can.
    auto *options = new QWidget(search);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    maiuscolecheck = new QCheckBox(QStringLiteral("Ignora maiuscole"), options);
    maiuscolecheck->setObjectName(QStringLiteral("maiuscolecheck"));
    titolicheck = new QCheckBox(QStringLiteral("Cerca anche nei titoli"), options);
    titolicheck->setObjectName(QStringLiteral("titolicheck"));
    optionsLayout->addWidget(maiuscolecheck);
    optionsLayout->addWidget(titolicheck);
    search->addWidget(cercaEdit);
    search->addWidget(cercabtn);
    search->addWidget(toglicercabtn);
    search->addWidget(options);
}

// numeroedit stretches and the three buttons keep their size. The grid model is parented to the
// view and is deleted with it. Whole rows are selected, several at once, and cells cannot be
// edited in place. The custom context-menu policy makes the view emit customContextMenuRequested
// instead of showing a menu of its own.
QWidget *TmainForm::buildLeftColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("leftPanel"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    numeroedit = new NumberField(column);
    numeroedit->setObjectName(QStringLiteral("numeroedit"));
    numeroedit->setToolTip(QStringLiteral("Numero del paragrafo"));
    delbtn = toolButton("delbtn", QStringLiteral("Elimina il paragrafo"), column);
    nuovoparbtn = toolButton("nuovoparbtn", QStringLiteral("Nuovo paragrafo"), column);
    addBtn = toolButton("addBtn", QStringLiteral("Applica modifiche"), column);
    top->addWidget(numeroedit, 1);
    top->addWidget(delbtn);
    top->addWidget(nuovoparbtn);
    top->addWidget(addBtn);
    layout->addLayout(top);

    bookGrid = new QTableView(column);
    bookGrid->setObjectName(QStringLiteral("bookGrid"));
    m_gridModel = new BookGridModel(bookGrid);
    bookGrid->setModel(m_gridModel);
    bookGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    bookGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bookGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bookGrid->verticalHeader()->hide();
    bookGrid->verticalHeader()->setDefaultSectionSize(20);
    bookGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(bookGrid, 1);
    return column;
}

// Labels sit in row 0 and fields in row 1. Column stretch 3:3:1:2 gives the two titles most of the
// width, the author less and the version least.
QWidget *TmainForm::buildCentre()
{
    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centrePanel"));
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *fields = new QGridLayout;
    titoloedit = new QComboBox(centre);
    titoloedit->setObjectName(QStringLiteral("titoloedit"));
    titoloedit->setEditable(true);
    titoloedit->setInsertPolicy(QComboBox::NoInsert);
    titoloedit->setMaxVisibleItems(20);
    titololibroedit = new QLineEdit(centre);
    titololibroedit->setObjectName(QStringLiteral("titololibroedit"));
    versionelibroEdit = new QLineEdit(centre);
    versionelibroEdit->setObjectName(QStringLiteral("versionelibroEdit"));
    autorelibroedit = new QLineEdit(centre);
    autorelibroedit->setObjectName(QStringLiteral("autorelibroedit"));
    fields->addWidget(label("Label1", QStringLiteral("Titolo paragrafo"), centre), 0, 0);
    fields->addWidget(label("Label2", QStringLiteral("Titolo del libro"), centre), 0, 1);
    fields->addWidget(label("Label4", QStringLiteral("Versione"), centre), 0, 2);
    fields->addWidget(label("Label5", QStringLiteral("Autore"), centre), 0, 3);
    fields->addWidget(titoloedit, 1, 0);
    fields->addWidget(titololibroedit, 1, 1);
    fields->addWidget(versionelibroEdit, 1, 2);
    fields->addWidget(autorelibroedit, 1, 3);
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(2, 1);
    fields->setColumnStretch(3, 2);
    layout->addLayout(fields);

    // Stretch 1 gives the text editor all the height the fields and link row leave.
    paragrafoedit = new ParagraphEdit(centre);
    paragrafoedit->setObjectName(QStringLiteral("paragrafoedit"));
    paragrafoedit->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(paragrafoedit, 1);

    // The popup menu is a child of the editor and is deleted with it. The editor's custom
    // context-menu policy means something must show this menu on request.
    editAdvPopupMenu = new QMenu(paragrafoedit);
    editAdvPopupMenu->setObjectName(QStringLiteral("editAdvPopupMenu"));
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Copia1));
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Incolla1));
    editAdvPopupMenu->addSeparator();
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Inserisciprimolibero1));

    auto *links = new QHBoxLayout;
    links->setSpacing(2);
    backbtn = pushButton("backbtn", QStringLiteral("<<"), centre);
    backbtn->setToolTip(QStringLiteral("Torna al paragrafo precedente (F12)"));
    backbtn->setFixedSize(40, 30);
    links->addWidget(backbtn, 0, Qt::AlignTop);
    // One button per link a paragraph can hold; they wrap onto more lines as needed.
    auto *buttonsPanel = new QWidget(centre);
    buttonsPanel->setObjectName(QStringLiteral("linkButtonsPanel"));
    auto *flow = new FlowLayout(buttonsPanel);
    // Ignored lets the panel take whatever width the row gives it. Height-for-width lets it grow
    // taller as FlowLayout wraps buttons onto more lines.
    QSizePolicy flowPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    flowPolicy.setHeightForWidth(true);
    buttonsPanel->setSizePolicy(flowPolicy);
    // The buttons are named AdvGlowButton1 to AdvGlowButtonN. Only the first ten get an F-key
    // hint. Each starts hidden and disabled, and NoFocus keeps a click from taking the caret away
    // from the text.
    for (int i = 0; i < int(bottoni.size()); ++i) {
        const QByteArray name = "AdvGlowButton" + QByteArray::number(i + 1);
        QPushButton *b = pushButton(name.constData(), QString(), buttonsPanel);
        b->setFixedSize(30, 30);
        b->setFocusPolicy(Qt::NoFocus);
        if (i < 10)
            b->setToolTip(QStringLiteral("F%1").arg(i + 1));
        b->hide();
        b->setEnabled(false);
        bottoni[size_t(i)] = b;
        flow->addWidget(b);
    }
    links->addWidget(buttonsPanel, 1);
    // Shown while the paragraph's links hold something the author should look at.
    linkerrorlabel = label("linkerrorlabel", QString(), centre);
    // The style's own warning icon at 24 pixels, taken as a pixmap so the label shows the picture
    // and no text.
    linkerrorlabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    linkerrorlabel->hide();
    links->addWidget(linkerrorlabel, 0, Qt::AlignTop);
    layout->addLayout(links);
    return centre;
}

QWidget *TmainForm::buildRightColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("rightPanel"));
    // As wide as the longest translated caption, never narrower than the design.
    column->setMinimumWidth(110);
    // A fixed horizontal policy at the minimum of 110 pixels lets the buttons' translated captions
    // decide the column's width.
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    Label3 = label("Label3", QStringLiteral("Tracciatura"), column);
    tracebtn = pushButton("tracebtn", QStringLiteral("Attiva"), column);
    deltrace = pushButton("deltrace", QStringLiteral("Elimina"), column);
    savetrace = pushButton("savetrace", QStringLiteral("Salva su file"), column);
    grapftracebtn = pushButton("grapftracebtn", QStringLiteral("Mappa tracciatura"), column);
    grafototalebtn = pushButton("grafototalebtn", QStringLiteral("Mappa complessiva"), column);
    tracelist = new QListWidget(column);
    tracelist->setObjectName(QStringLiteral("tracelist"));
    // The trace list starts disabled and uses a fixed-width font.
    tracelist->setEnabled(false);
    tracelist->setFont(QFont(QStringLiteral("Courier New")));
    // The buttons' captions set the column's width, not the list's own wish.
    tracelist->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The widgets have different pointer types, so a plain braced list cannot deduce one element
    // type; the explicit initializer_list of QWidget pointers makes the range-for compile.
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, tracebtn, deltrace, savetrace,
                                                       grapftracebtn, grafototalebtn})
        layout->addWidget(w);
    layout->addWidget(tracelist, 1);
    return column;
}

// The book's file commands, preferences, import and shuffle are wired to the same slots from the
// menu and, where one exists, from the toolbar button. Esci closes the window through
// QWidget::close.
void TmainForm::connectActions()
{
    connect(m_actions->get(ActionId::Carica1), &QAction::triggered, this, &TmainForm::Carica1Click);
    connect(immagine, &QToolButton::clicked, this, &TmainForm::Carica1Click);
    connect(m_actions->get(ActionId::Chiudi1), &QAction::triggered, this, &TmainForm::Chiudi1Click);
    connect(m_actions->get(ActionId::Salva1), &QAction::triggered, this, &TmainForm::Salva1Click);
    connect(savebtn, &QToolButton::clicked, this, &TmainForm::Salva1Click);
    connect(m_actions->get(ActionId::Salvaconnome1), &QAction::triggered, this,
            &TmainForm::Salvaconnome1Click);
    connect(m_actions->get(ActionId::Esci1), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->get(ActionId::Preferenze1), &QAction::triggered, this,
            &TmainForm::Preferenze1Click);
    connect(m_actions->get(ActionId::Importadatesto1), &QAction::triggered, this,
            &TmainForm::Importadatesto1Click);
    connect(m_actions->get(ActionId::Licenzaduso1), &QAction::triggered, this, [this] {
        ShellServices::instance().open(m_resourceDir + QStringLiteral("/licenza.txt"));
    });
    connect(m_actions->get(ActionId::VisitaNordalia1), &QAction::triggered, this,
            [] { ShellServices::instance().open(TaboutForm::communityPage()); });
    connect(m_actions->get(ActionId::Shuffledeiparagrafi1), &QAction::triggered, this,
            &TmainForm::shufflebtnClick);
    connect(shufflebtn, &QToolButton::clicked, this, &TmainForm::shufflebtnClick);
    connect(m_actions->get(ActionId::Undoshuffle1), &QAction::triggered, this,
            &TmainForm::Undoshuffle1Click);
    // aboutForm is created only near the end of FormCreate, which returns early when a picture is
    // missing; this check covers that case. The version and home page are set on each opening, so
    // a changed setting shows at once.
    connect(m_actions->get(ActionId::AboutRamifex1), &QAction::triggered, this, [this] {
        if (!aboutForm)
            return;
        aboutForm->setVersion(m_version);
        aboutForm->setHomePage(m_settings.homePage);
        aboutForm->exec();
    });
}

// Start-up runs without returning to the event loop, so processEvents lets the splash repaint its
// bar. It runs only while the splash is visible. Once formsplash is null, the call does nothing.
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
    // A line of 59 dashes marks each start in the log.
    Log(QString(59, QLatin1Char('-')), QString(), 3);
    Log(kCreate, QStringLiteral("FormCreate"), 3);
    m_book.m_filename.clear();
    formsplash = new Tformsplash(this);
    setProgress(0);

    cfgfilename = AppPaths::configFile();
    int lang_new = 0;
    // A missing config file means a first run, so the user picks a language. Otherwise lang_new
    // stays 0 for LoadConfig.
    if (!QFileInfo::exists(cfgfilename)) {
        Log(kCreate, QStringLiteral("Preconfigform"), 3);
        lang_new = UserDialogs::instance().firstRunLanguage();
    }
    Log(kCreate, QStringLiteral("analisi file di config"), 3);
    setProgress(10);

    m_settings = LoadConfig(cfgfilename, lang_new, FontStyle(), AppPaths::programDir());
    // From here on, the log level comes from the setting.
    DiagnosticLog::setLevel(m_settings.config.debug_level);
    showSearchOptions();
    // The splash shows only when the setting asks for it and the environment variable is not set.
    if (m_settings.useSplash && !qEnvironmentVariableIsSet("RAMIFEX_NO_SPLASH"))
        formsplash->show();
    // Without the background setting, every label is drawn in black.
    if (!m_settings.config.isbackground)
        setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    setProgress(20);

    setProgress(30);
    Log(kCreate, QStringLiteral("Inizializzazione font"), 3);
    applyEditorFont(m_settings.LastFontStyle);

    m_bCambioParagrafo = true;
    titoloedit->clear();
    m_bCambioParagrafo = false;
    ImpostaMenu(false);
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
    traceon = false;
    filedir = AppPaths::programDir();
    m_version = GetBuild(TBuildInfo::biFull);
    updateCaption();

    Log(kCreate, QStringLiteral("Bottoni"), 3);
    // This first call gives the grid its headers and widths before any language is loaded; the
    // second call below redoes them in the loaded language.
    CreateToolBar();

    Log(kCreate, QStringLiteral("Immagini"), 3);
    setProgress(40);
    // A missing picture ends start-up here. Translation, the file association check, opening a
    // book, the dialogs, the command objects and the m_startedUp step are all skipped.
    if (!loadToolbarPictures())
        return;

    Log(kCreate, QStringLiteral("Lingue"), 3);
    setProgress(50);
    Translator::instance().setLangDir(m_resourceDir + QStringLiteral("/languages"));
    DoTranslate();
    CreateToolBar(); // the grid headers in the language just loaded

    Log(kCreate, QStringLiteral("Associazione estensione al tipo di file"), 3);
    setProgress(60);
    CheckFileAssociation(m_settings.config, QCoreApplication::applicationFilePath());

    m_book.libro_titolo.clear();
    m_book.libro_versione.clear();
    m_book.libro_autore.clear();
    m_book.paragrafoprec = -1;
    Log(kCreate, QStringLiteral("Avvio..."), 3);
    setProgress(70);

    QStringList parts;
    // Collection stops at the first empty argument, and arguments after it are ignored. Example:
    // "my" and "book" become "my book".
    for (const QString &a : arguments) {
        if (a.isEmpty())
            break;
        parts << a;
    }
    // A path with blanks may arrive split into several arguments.
    const QString named = parts.join(QLatin1Char(' '));
    // Work left behind by a run that did not end normally comes before any other book.
    m_autosave = new Autosave(this, AppPaths::recoveryDir());
    // Connected before any book is opened, so the autosave object hears every later change of the
    // modified state.
    connect(this, &TmainForm::bookModifiedChanged, m_autosave, &Autosave::bookModifiedChanged);
    connect(m_actions->get(ActionId::Preferenze1), &QAction::triggered, m_autosave,
            &Autosave::settingsChanged);
    // Priority: first a recovered book, then the path named on the command line, then the last
    // file in the settings. A last file that no longer exists is dropped from the settings.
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
    // The welcome text shows only when nothing was opened: no paragraphs and no file name.
    if (m_book.listaParagrafi.isEmpty() && m_book.m_filename.isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));

    cercaEdit->setPlaceholderText(TrMsg(QStringLiteral("Ricerca")));
    // An empty Graphviz folder takes the fallback path.
    if (m_settings.config.graphvizdir.isEmpty())
        m_settings.config.graphvizdir = GraphvizRelativeFallback();
    setProgress(80);
    // A recovered book starts out modified; an opened book, or none, starts unmodified.
    SettaModificato(recovered);

    // The dialogs are made after the settings and language are loaded. Only the about box's
    // language load is checked here.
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

    m_shuffle = new ShuffleCommand(this, m_resourceDir + QStringLiteral("/gfx"));
    m_graphs = new GraphCommands(this);
    // The graph commands take over the export button and the five trace buttons of the right
    // column.
    m_graphs->connectCommands(
        *m_actions, {graphexportbtn, tracebtn, deltrace, savetrace, grapftracebtn, grafototalebtn});
    m_exports = new ExportCommands(this, cfgfilename, m_resourceDir + QStringLiteral("/gfx"));
    m_exports->connectCommands(*m_actions, htmlbtn, RTFbtn);
    // translate returns error text; any non-empty result shows the same message as the language
    // errors above.
    if (!m_exports->translate().isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));

    // m_startedUp is set as the last step, so it is only set after a start-up that ran to the end.
    setProgress(100);
    formsplash->close();
    Log(kCreate, QStringLiteral("Fine create"), 3);
    m_startedUp = true;
}

bool TmainForm::loadToolbarPictures()
{
    // Each button pairs a normal picture with a hot one, which is shown in the Active mode.
    struct Picture
    {
        QToolButton *button;
        const char *normal;
        const char *hot;
    };
    const Picture pictures[] = {{immagine, "_book_off.png", "_book.png"},
                                {savebtn, "_savebn.png", "_save.png"},
                                {htmlbtn, "_htmlbn.png", "_html.png"},
                                {graphexportbtn, "_graphbn.png", "_graph.png"},
                                {RTFbtn, "_rtfbn.png", "_rtf.png"},
                                {shufflebtn, "_shufflebn.png", "_shuffle.png"},
                                {checkbtn, "_checkbn.png", "_check.png"},
                                {delbtn, "par_del.png", "par_del.png"},
                                {addBtn, "par_add_modify.png", "par_add_modify.png"},
                                {nuovoparbtn, "par_new.png", "par_new.png"},
                                {cercabtn, "search.png", "search.png"},
                                {toglicercabtn, "annulla_filtro.png", "annulla_filtro.png"}};
    // Both files must exist. The first missing one stops the loop with a message naming its path;
    // buttons before it keep the icons already set.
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
        // Active mode is what an auto-raised button shows while the mouse is over it.
        icon.addFile(hot, QSize(), QIcon::Active);
        p.button->setIcon(icon);
    }
    // The book button starts in the closed picture.
    setBookPicture(false);
    return true;
}

// Closed shows _book_off normally and _book on hover. Open shows _book in both modes.
// m_bookPictureOpen records which picture is shown.
void TmainForm::setBookPicture(bool open)
{
    m_bookPictureOpen = open;
    QIcon icon(gfx(open ? QStringLiteral("_book.png") : QStringLiteral("_book_off.png")));
    icon.addFile(gfx(QStringLiteral("_book.png")), QSize(), QIcon::Active);
    immagine->setIcon(icon);
}

// This sets the grid's header texts and five icons, then the column widths. Columns up to
// ColTitolo widen to their header's size hint; the rest stay 22 pixels. Example: if the translated
// title header needs 150 pixels, its column takes 150 instead of 130, and the minimum width grows
// by 20.
void TmainForm::CreateToolBar()
{
    const std::array<QIcon, 5> icons{QIcon(gfx(QStringLiteral("grid_par_fix.png"))),
                                     QIcon(gfx(QStringLiteral("grid_par_empty.png"))),
                                     QIcon(gfx(QStringLiteral("grid_par_nolink.png"))),
                                     QIcon(gfx(QStringLiteral("grid_par_death.png"))),
                                     QIcon(gfx(QStringLiteral("grid_par_final.png")))};
    m_gridModel->setHeader(TrMsg(QStringLiteral("N")), TrMsg(QStringLiteral("Titolo")), icons);
    const int widths[] = {40, 130, 22, 22, 22, 22, 22};
    // A translated header wider than its design width (with room for the sort arrow) widens it.
    QHeaderView *header = bookGrid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < BookGridModel::kColumns; ++c) {
        bookGrid->setColumnWidth(c, c <= BookGridModel::ColTitolo
                                        ? qMax(widths[c], header->sectionSizeHint(c))
                                        : widths[c]);
        total += bookGrid->columnWidth(c);
    }
    // Every column shows without scrolling sideways.
    bookGrid->setMinimumWidth(total + bookGrid->verticalScrollBar()->sizeHint().width() +
                              2 * bookGrid->frameWidth());
}

// Qt's own catalogue for the language failing to apply is only logged, at level 2, with its file
// name. The shortcut hints and the menu title are set after LoadLanguage, so whatever the language
// file gives these texts is replaced.
void TmainForm::DoTranslate()
{
    Translator &t = Translator::instance();
    t.setLanguage(m_settings.config.language);
    if (!QtTranslations::apply(m_settings.config.language))
        Log(QStringLiteral("DoTranslate"),
            QtTranslations::catalogueName(m_settings.config.language) + QStringLiteral(".qm"), 2);
    const QString error = LanguageApplier::LoadLanguage(this);
    addShortcutsToHints();
    m_aboutMenu->setTitle(QStringLiteral("Ramifex"));
    if (!error.isEmpty()) {
        const QString text = TrMsg(
            QStringLiteral("Errore nel caricare i file delle lingue. Reinstallare il programma"));
        Log(QStringLiteral("DoTranslate"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
    }
}

// Example: if Salva1 has the shortcut Ctrl+S, the hint "Salva il libro" becomes "Salva il libro
// (Ctrl+S)". NativeText writes the keys as the platform shows them. The endsWith test keeps a
// second call from adding the suffix twice. Buttons whose action has no shortcut keep their hint
// as it is.
void TmainForm::addShortcutsToHints()
{
    const std::pair<QToolButton *, ActionId> buttons[] = {
        {immagine, ActionId::Carica1},
        {savebtn, ActionId::Salva1},
        {RTFbtn, ActionId::Esporta1},
        {htmlbtn, ActionId::EsportainHTML1},
        {graphexportbtn, ActionId::EsportafileGraphviz1},
        {shufflebtn, ActionId::Shuffledeiparagrafi1},
        {checkbtn, ActionId::Verificalibro1}};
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

// Deleting a child QObject removes it from its parent, so the window's later cleanup does not
// delete these again. formsplash is set to null because setProgress and changeEvent test it.
void TmainForm::FormDestroy()
{
    Log(QStringLiteral("FormDestroy"), QStringLiteral("FormDestroy"), 3);
    delete aboutForm;
    delete importform;
    delete configform;
    delete formsplash;
    formsplash = nullptr;
    Log(QStringLiteral("FormDestroy"), QStringLiteral("Fine FormDestroy"), 3);
}

// Example: with version V and a book at dir/book, the caption is "Ramifex  -  V  -  book[*]".
// setWindowModified decides whether the placeholder shows as the mark or as nothing.
QString TmainForm::expectedCaption() const
{
    QString caption = QStringLiteral("Ramifex  -  ") + m_version;
    if (!m_book.m_filename.isEmpty())
        caption += QStringLiteral("  -  ") + QFileInfo(m_book.m_filename).fileName();
    // The desktop draws the unsaved-changes mark in place of the placeholder.
    return caption + QStringLiteral("[*]");
}

// The title is set only when it differs, so an unchanged caption causes no title update; the
// modified mark follows m_book.modificato on every call.
void TmainForm::updateCaption()
{
    const QString caption = expectedCaption();
    if (windowTitle() != caption)
        setWindowTitle(caption);
    setWindowModified(m_book.modificato);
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

// Each time the window becomes active, the splash's progress is set to 100.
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

// The order matters. The window's own texts are loaded first, then the open dialogs. Then the grid
// headers, the trace state and the caption are rebuilt, since they are set at run time. The
// welcome text is redone only when nothing is open. The about menu title ends with the version,
// replacing the bare title DoTranslate set.
void TmainForm::retranslateWindows()
{
    DoTranslate();
    if (!LanguageApplier::RetranslateDialogs(this))
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    // Texts the window itself asks for at run time.
    CreateToolBar();
    if (m_graphs)
        m_graphs->showTraceState();
    updateCaption();
    if (m_book.listaParagrafi.isEmpty() && m_book.m_filename.isEmpty())
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
    m_aboutMenu->setTitle(QStringLiteral("Ramifex ") + m_version);
}

// The dialog does not open while fonts are being rewritten or before configform exists. Its second
// argument tells it whether the book has paragraphs. Cancelling changes nothing.
void TmainForm::Preferenze1Click()
{
    if (!configform || m_rewritingFont)
        return;
    Log(QStringLiteral("Preferenze1Click"), QStringLiteral("Preferenze1Click"), 3);
    configform->setValues(m_settings, !m_book.listaParagrafi.isEmpty());
    if (configform->exec() != QDialog::Accepted)
        return;

    // Only the font style and the config are taken from the dialog; the other settings keep their
    // values.
    const Settings chosen = configform->values(m_settings);
    const bool languageChanged = chosen.config.language != m_settings.config.language;
    m_settings.LastFontStyle = chosen.LastFontStyle;
    m_settings.config = chosen.config;
    if (languageChanged)
        retranslateWindows();
    // The current book's file is saved as the last file, which FormCreate opens at the next start
    // if it still exists.
    m_settings.m_filename = m_book.m_filename;
    SaveConfig(cfgfilename, m_settings);
    // A failed file association is only logged, at level 1.
    if (!SetFileAssociation(m_settings.config.association, QCoreApplication::applicationFilePath()))
        Log(QStringLiteral("Preferenze1Click"), QStringLiteral("SetFileAssociation"), 1);
    cercaEdit->setPlaceholderText(TrMsg(QStringLiteral("Ricerca")));
    // Only when the dialog asks for it is every paragraph rewritten in the new font; the progress
    // panel and m_rewritingFont belong to that rewrite.
    if (configform->applyFontToAll())
        RiscriviFont(m_settings.LastFontStyle.name, m_settings.LastFontStyle.size);
}
