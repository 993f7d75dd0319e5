// The paragraph editor: its controls, the apply cycle (loading a paragraph, storing it through
// the document, new and deleted paragraphs, the number field) and the unsaved-changes mark of
// what is typed.

#include "editorpanel.h"

#include "common/flowlayout.h"
#include "common/toolbutton.h"
#include "common/userdialogs.h"
#include "editor/appactions.h"
#include "editor/bookheaderfields.h"
#include "editor/formatbar.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "editor/richtextbridge.h"
#include "grid/bookgridmodel.h"
#include "grid/gridpanel.h"
#include "i18n/trmsg.h"
#include "model/links.h"
#include "recovery/snapshot.h"
#include "rtf/rtfwriter.h"
#include "settings/config.h"
#include "settings/keysound.h"
#include "settings/log.h"
#include "trace/graphcommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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

} // namespace

EditorPanel::EditorPanel(BookDocument *document, Settings *settings, AppActions *actions,
                         const QString &resourceDir, QWidget *parent)
    : QWidget(parent), m_doc(document), m_settings(settings), m_actions(actions)
{
    setObjectName(QStringLiteral("centrePanel"));
    m_keySound = new KeySound(resourceDir + QStringLiteral("/sdfx/keyenter.wav"), this);
    buildNumberBar();
    buildCentre();
    connectEditing();
    connectNavigation();
}

void EditorPanel::buildNumberBar()
{
    m_numberBar = new QWidget(this);
    m_numberBar->setObjectName(QStringLiteral("numberBar"));
    auto *top = new QHBoxLayout(m_numberBar);
    top->setContentsMargins(0, 0, 0, 0);
    numeroedit = new NumberField(m_numberBar);
    numeroedit->setObjectName(QStringLiteral("numeroedit"));
    numeroedit->setToolTip(QStringLiteral("Numero del paragrafo"));
    delbtn = makeToolButton("delbtn", QStringLiteral("Elimina il paragrafo"), m_numberBar);
    nuovoparbtn = makeToolButton("nuovoparbtn", QStringLiteral("Nuovo paragrafo"), m_numberBar);
    addBtn = makeToolButton("addBtn", QStringLiteral("Applica modifiche"), m_numberBar);
    top->addWidget(numeroedit, 1);
    top->addWidget(delbtn);
    top->addWidget(nuovoparbtn);
    top->addWidget(addBtn);
}

void EditorPanel::buildCentre()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_titleRow = new QHBoxLayout;
    auto *titleColumn = new QVBoxLayout;
    titoloedit = new QComboBox(this);
    titoloedit->setObjectName(QStringLiteral("titoloedit"));
    titoloedit->setEditable(true);
    titoloedit->setInsertPolicy(QComboBox::NoInsert);
    titoloedit->setMaxVisibleItems(20);
    titleColumn->addWidget(label("Label1", QStringLiteral("Titolo paragrafo"), this));
    titleColumn->addWidget(titoloedit);
    m_titleRow->addLayout(titleColumn, 3);
    layout->addLayout(m_titleRow);

    paragrafoedit = new ParagraphEdit(this);
    paragrafoedit->setObjectName(QStringLiteral("paragrafoedit"));
    paragrafoedit->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(paragrafoedit, 1);

    editAdvPopupMenu = new QMenu(paragrafoedit);
    editAdvPopupMenu->setObjectName(QStringLiteral("editAdvPopupMenu"));
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Copia1));
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Incolla1));
    editAdvPopupMenu->addSeparator();
    editAdvPopupMenu->addAction(m_actions->get(ActionId::Inserisciprimolibero1));

    auto *links = new QHBoxLayout;
    links->setSpacing(2);
    backbtn = pushButton("backbtn", QStringLiteral("<<"), this);
    backbtn->setToolTip(QStringLiteral("Torna al paragrafo precedente (F12)"));
    backbtn->setFixedSize(40, 30);
    links->addWidget(backbtn, 0, Qt::AlignTop);
    // One button per link a paragraph can hold; they wrap onto more lines as needed.
    auto *buttonsPanel = new QWidget(this);
    buttonsPanel->setObjectName(QStringLiteral("linkButtonsPanel"));
    auto *flow = new FlowLayout(buttonsPanel);
    QSizePolicy flowPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    flowPolicy.setHeightForWidth(true);
    buttonsPanel->setSizePolicy(flowPolicy);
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
    linkerrorlabel = label("linkerrorlabel", QString(), this);
    linkerrorlabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    linkerrorlabel->hide();
    links->addWidget(linkerrorlabel, 0, Qt::AlignTop);
    layout->addLayout(links);

    collegaedit = new QLineEdit(this);
    collegaedit->setObjectName(QStringLiteral("collegaedit"));
    collegaedit->setReadOnly(true);
    collegaedit->hide();
}

void EditorPanel::setHeaderFields(BookHeaderFields *fields)
{
    m_header = fields;
    m_titleRow->addWidget(fields, 6);
    connect(fields, &BookHeaderFields::edited, this, &EditorPanel::markModifiedByUser);
    connect(fields, &BookHeaderFields::applyRequested, this, &EditorPanel::AddBtnClick);
}

void EditorPanel::connectEditing()
{
    connect(addBtn, &QToolButton::clicked, this, &EditorPanel::AddBtnClick);
    connect(nuovoparbtn, &QToolButton::clicked, this, &EditorPanel::nuovoparbtnClick);
    connect(delbtn, &QToolButton::clicked, this, &EditorPanel::delbtnClick);
    connect(numeroedit, &NumberField::enterPressed, this, &EditorPanel::numeroeditEnter);

    connect(paragrafoedit, &ParagraphEdit::enterPressed, this, &EditorPanel::AddBtnClick);
    connect(paragrafoedit, &ParagraphEdit::applyRequested, this, &EditorPanel::AddBtnClick);
    connect(paragrafoedit, &ParagraphEdit::insertFirstFreeRequested, this,
            &EditorPanel::InserisciPrimoLibero);
    connect(paragrafoedit, &ParagraphEdit::focusGridRequested, this,
            [this] { m_grid->view()->setFocus(Qt::BacktabFocusReason); });
    connect(paragrafoedit, &ParagraphEdit::enterReleased, this, [this] {
        m_keySound->setEnabled(m_settings->config.bSoundEnabled);
        m_keySound->play();
    });
    connect(paragrafoedit, &QWidget::customContextMenuRequested, this,
            &EditorPanel::editorContextMenu);

    // Any change the author makes counts, typed, pasted, cut or dropped; loads do not.
    connect(paragrafoedit->document(), &QTextDocument::contentsChanged, this,
            &EditorPanel::markModifiedByUser);
    connect(titoloedit, &QComboBox::editTextChanged, this, &EditorPanel::markModifiedByUser);
    connect(titoloedit->lineEdit(), &QLineEdit::returnPressed, this, &EditorPanel::AddBtnClick);
    titoloedit->lineEdit()->installEventFilter(this);

    QAction *copia = m_actions->get(ActionId::Copia1);
    QAction *incolla = m_actions->get(ActionId::Incolla1);
    connect(copia, &QAction::triggered, paragrafoedit, &QTextEdit::copy);
    connect(incolla, &QAction::triggered, paragrafoedit, &QTextEdit::paste);
    connect(m_actions->get(ActionId::Inserisciprimolibero1), &QAction::triggered, this,
            &EditorPanel::InserisciPrimoLibero);
}

void EditorPanel::loadQuietly(int index)
{
    const bool was = m_quietMove;
    m_quietMove = true;
    CaricaParagrafo(index);
    m_quietMove = was;
}

void EditorPanel::resetForOtherBook()
{
    m_loading = true;
    titoloedit->clear();
    titoloedit->setEditText(QString());
    paragrafoedit->clear();
    m_loading = false;
    CreaBottoni({});
    NuovoParagrafo();
    setNumeroEditor(1);
    clearHistory();
    m_format->applyEditorFont(m_settings->LastFontStyle);
}

bool EditorPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == titoloedit->lineEdit() && e->type() == QEvent::FocusOut) {
        // Moving to another control applies; a pop-up or another window taking the focus
        // (a message box shown by an apply, for one) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            AddBtnClick();
    }
    return QWidget::eventFilter(watched, e);
}

void EditorPanel::markModifiedByUser()
{
    if (!m_loading)
        m_doc->setModified(true);
}

QString EditorPanel::numeroText() const
{
    return numeroedit->cleanText();
}

void EditorPanel::refreshTitleList(const QStringList &titles)
{
    const bool was = m_loading;
    m_loading = true;
    const QString text = titoloedit->currentText();
    titoloedit->clear();
    titoloedit->addItems(titles);
    titoloedit->setEditText(text);
    m_loading = was;
}

void EditorPanel::addTitle(const QString &titolo)
{
    if (titolo.isEmpty() || titoloedit->findText(titolo, Qt::MatchFixedString) >= 0)
        return;
    const bool was = m_loading;
    m_loading = true;
    const QString text = titoloedit->currentText();
    int at = 0; // the list stays in alphabetical order
    while (at < titoloedit->count() &&
           QString::compare(titoloedit->itemText(at), titolo, Qt::CaseInsensitive) < 0)
        ++at;
    titoloedit->insertItem(at, titolo);
    titoloedit->setEditText(text);
    m_loading = was;
}

void EditorPanel::setNumeroEditor(qint32 numero)
{
    noteMove(m_numeroEditor, numero);
    m_numeroEditor = numero;
    numeroedit->setValue(numero);
    m_grid->followEditor(m_numeroEditor);
    // Also for the same number: another book may have come in under it.
    Q_EMIT currentParagraphChanged(numero);
}

void EditorPanel::CaricaParagrafo(int index)
{
    const TParagrafo *p = m_doc->book().listaParagrafi.at(index);
    m_loading = true;
    titoloedit->setEditText(p->titolo);
    RichTextBridge::loadRtf(paragrafoedit, p->stream.isEmpty() ? p->testo : p->stream);
    if (p->testo.isEmpty())
        m_format->applyEditorFont(
            m_settings->LastFontStyle); // new text starts in the author's last font
    collegaedit->setText(p->link);
    CreaBottoni(DistinctTargets(*p));
    showLinkNotice(linkProblems(p->testo, p->numero), false);
    setNumeroEditor(p->numero);
    m_loading = false;
}

void EditorPanel::AddBtnClick()
{
    const QString key = numeroText();
    if (key.isEmpty())
        return;
    // A number typed over the one shown must not silently replace another paragraph, nor
    // create one the field cannot go back to.
    const ApplyResult result = storeEditor(key);
    bool backToShown = false;
    if (result.status == ApplyResult::Status::NeedsReplaceConfirmation) {
        backToShown =
            !UserDialogs::instance().confirmDefaultNo(UserDialogs::Icon::Question, result.message);
        if (!backToShown)
            storeEditor(key, true);
    } else if (result.status == ApplyResult::Status::NumberOutOfRange) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        backToShown = true;
    }
    if (backToShown) {
        setNumeroEditor(m_numeroEditor);
        storeEditor(QString::number(m_numeroEditor));
    }
}

ApplyResult EditorPanel::storeEditor(const QString &key, bool replaceConfirmed)
{
    ParagraphInput input;
    input.key = key;
    input.heldNumero = m_numeroEditor;
    input.titolo = titoloedit->currentText();
    // The text and the RTF come from one reading of the editor, so they always agree.
    const rtf::Document content = RichTextBridge::fromTextDocument(paragrafoedit->document());
    input.testo = content.plainText(QStringLiteral("\r\n"));
    input.stream = rtf::write(content);
    input.replaceConfirmed = replaceConfirmed;
    const TParagrafo *before = m_doc->book().listaParagrafi.byKey(key);
    const bool textChanged = !before || before->testo != input.testo;

    const ApplyResult result = m_doc->applyParagraph(input);
    if (result.status != ApplyResult::Status::Applied)
        return result;
    addTitle(input.titolo);
    const TParagrafo *p = m_doc->book().listaParagrafi.byKey(result.key);
    collegaedit->setText(result.links);
    CreaBottoni(DistinctTargets(*p));
    // Told once per change of the text, without a box that would take the keyboard.
    showLinkNotice(linkProblems(p->testo, p->numero), textChanged);
    if (result.created) {
        // The grid gave the new paragraph its row when the document added it.
        m_grid->selectParagraph(p);
        paragrafoedit->setFocus();
    }
    m_numeroEditor = p->numero;
    m_grid->followEditor(m_numeroEditor); // stored over another paragraph: its row, not the old
    Q_EMIT applied();
    return result;
}

QStringList EditorPanel::linkProblems(const QString &testo, qint32 numero) const
{
    const QChar in = m_settings->config.link_in;
    const QChar out = m_settings->config.link_out;
    QStringList problems;
    const LinkError error = TrovaErroreLink(testo, in, out);
    if (error.kind != LinkError::Kind::None)
        problems << MessaggioErroreLink(numero, error);
    QString links;
    std::array<qint32, MAX_LINK + 1> slots;
    Parser(testo, in, out, links, slots);
    problems << m_doc->refusedTargets(links);
    return problems;
}

void EditorPanel::showLinkNotice(const QStringList &problems, bool announce)
{
    const QString text = problems.join(QLatin1Char('\n'));
    linkerrorlabel->setToolTip(text);
    linkerrorlabel->setVisible(!problems.isEmpty());
    QStatusBar *bar = m_statusBar;
    // A notice about text that is gone goes with it.
    if (!m_linkNotice.isEmpty() && bar->currentMessage() == m_linkNotice && text != m_linkNotice)
        bar->clearMessage();
    if (!announce || problems.isEmpty())
        return;
    for (const QString &problem : problems)
        Log(QStringLiteral("AddBtnClick"), problem, 1);
    m_linkNotice = problems.join(QStringLiteral("  ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bar->showMessage(m_linkNotice);
}

QString EditorPanel::numberRangeMessage(qint32 typed)
{
    return typed > NumberField::kMaxNumber
               ? TrMsg(QStringLiteral("Il massimo numero di paragrafi è 999!"))
               : TrMsg(QStringLiteral("I numeri dei paragrafi vanno da 1 a 999!"));
}

void EditorPanel::NuovoParagrafo()
{
    Log(QStringLiteral("NuovoParagrafo"), QStringLiteral("NuovoParagrafo"), 3);
    CreaBottoni({});
    showLinkNotice({}, false);
    const bool was = m_loading;
    m_loading = true;
    titoloedit->setEditText(QString());
    paragrafoedit->clear();
    // A new paragraph starts in the default style, not in the one the caret last stood in.
    m_format->applyEditorFont(m_settings->LastFontStyle);
    collegaedit->clear();
    m_loading = was;
}

void EditorPanel::nuovoparbtnClick()
{
    AddBtnClick();
    const qint32 numero = m_doc->primoLibero();
    if (numero > NumberField::kMaxNumber) {
        const QString message = TrMsg(QStringLiteral("Il massimo numero di paragrafi è 999!"));
        Log(QStringLiteral("numeroeditChange"), message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, message);
        return;
    }
    NuovoParagrafo();
    setNumeroEditor(numero);
    paragrafoedit->setFocus();
}

void EditorPanel::vaiOCrea(const QString &stringa)
{
    const int pos = m_doc->book().listaParagrafi.find(stringa);
    if (pos < 0) {
        NuovoParagrafo();
        qint32 numero = 0;
        if (ConvertiNumero(stringa, &numero))
            setNumeroEditor(numero);
        return;
    }
    if (m_trace)
        m_trace->record(stringa);
    CaricaParagrafo(pos);
    m_grid->showRowOf(m_doc->book().listaParagrafi.at(pos)->numero);
}

void EditorPanel::numeroeditEnter()
{
    const QString text = numeroText();
    if (text.isEmpty())
        return;
    qint32 typed = 0;
    if (!ConvertiNumero(text, &typed) || typed < 1 || typed > NumberField::kMaxNumber) {
        const QString message = numberRangeMessage(typed);
        Log(QStringLiteral("numeroeditChange"), message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, message);
        setNumeroEditor(m_numeroEditor); // the field keeps naming the paragraph shown
        return;
    }
    // What was typed into the paragraph shown is kept before moving away from it.
    if (typed != m_numeroEditor && editorHoldsSomething())
        storeEditor(QString::number(m_numeroEditor));
    vaiOCrea(text);
    AddBtnClick();
}

bool EditorPanel::editorHoldsSomething() const
{
    return m_doc->book().listaParagrafi.find(m_numeroEditor) >= 0 ||
           !titoloedit->currentText().isEmpty() || !paragrafoedit->document()->isEmpty();
}

void EditorPanel::InserisciPrimoLibero()
{
    const QAction *action = m_actions->get(ActionId::Inserisciprimolibero1);
    if (!action->isEnabled())
        return;
    // Nothing is applied: the numbers this paragraph already links to, and its own, are taken
    // too, so a second press does not repeat the first.
    const QChar in = m_settings->config.link_in;
    const QChar out = m_settings->config.link_out;
    QSet<qint32> taken{m_numeroEditor};
    ScanLinks(paragrafoedit->toPlainText(), in, out, [&taken](const LinkToken &token) {
        if (token.kind == LinkToken::Kind::Link && token.valid)
            taken.insert(token.value);
        return true;
    });
    paragrafoedit->insertPlainText(in + QString::number(m_doc->primoLibero(taken)) + out);
}

void EditorPanel::editorContextMenu(const QPoint &pos)
{
    m_actions->get(ActionId::Inserisciprimolibero1)
        ->setEnabled(m_doc->book().listaParagrafi.count() >= 2);
    m_actions->get(ActionId::Copia1)->setEnabled(paragrafoedit->textCursor().hasSelection());
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    m_actions->get(ActionId::Incolla1)->setEnabled(clip && clip->hasText());
    Q_EMIT contextMenuAboutToOpen(pos);
    editAdvPopupMenu->popup(paragrafoedit->viewport()->mapToGlobal(pos));
}

void EditorPanel::delbtnClick()
{
    AddBtnClick();
    if (m_doc->book().listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da eliminare!")));
        return;
    }
    const QModelIndexList rows = m_grid->view()->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    int first = rows.first().row();
    for (const QModelIndex &r : rows)
        first = qMin(first, r.row());
    const qint32 numero = m_grid->model()->numeroAt(first);
    const ListaParagrafi &lista = m_doc->book().listaParagrafi;
    const int pos = lista.find(numero);
    if (pos < 0)
        return;
    const QString key = lista.keyAt(pos);
    // A deletion that will be refused is refused before the question, not after it.
    const QString refusal = m_doc->deletionRefusal(key);
    if (!refusal.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Warning, refusal);
        return;
    }
    if (!UserDialogs::instance().confirm(UserDialogs::Icon::Question,
                                         TrMsg(QStringLiteral("Eliminare il paragrafo")) +
                                             QLatin1Char(' ') + QString::number(numero) +
                                             QLatin1Char('?')))
        return;
    m_doc->deleteParagraphs({key});
    m_grid->FillGrid(nullptr, -1);
}

std::unique_ptr<Book> EditorPanel::bookAsTyped() const
{
    std::unique_ptr<Book> copy = copyBook(m_doc->book());
    TypedParagraph typed;
    // The editor's text belongs to the paragraph it holds, whatever the field shows meanwhile.
    typed.key = QString::number(m_numeroEditor);
    typed.numero = m_numeroEditor;
    typed.titolo = titoloedit->currentText();
    typed.content = RichTextBridge::fromTextDocument(paragrafoedit->document());
    if (m_header) {
        typed.libro_titolo = m_header->titolo();
        typed.libro_versione = m_header->versione();
        typed.libro_autore = m_header->autore();
    }
    applyTyped(*copy, typed, m_doc->linkSymbols());
    return copy;
}
