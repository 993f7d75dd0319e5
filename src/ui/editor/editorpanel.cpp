// The paragraph editor: its controls, showing the edit session's working copy, and the link
// notices of what was applied.

#include "ui/editor/editorpanel.h"

#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/settings/config.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/appactions.h"
#include "ui/common/flowlayout.h"
#include "ui/common/toolbutton.h"
#include "ui/common/userdialogs.h"
#include "ui/editor/bookheaderfields.h"
#include "ui/editor/formatbar.h"
#include "ui/editor/markcompleter.h"
#include "ui/editor/numberfield.h"
#include "ui/editor/paragraphedit.h"
#include "ui/session/editsession.h"
#include "ui/settings/keysound.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The object name lets a control be found by name, as with the other named controls.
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

/** The titles of the book, each once whatever its case, in alphabetical order. */
QStringList titlesOf(const ListaParagrafi &lista)
{
    // Each pair holds the case-folded title as the sort key and the title as written. Sorting the
    // pairs therefore orders by the folded key and ignores case.
    std::vector<std::pair<QString, QString>> keyed;
    QSet<QString> seen;
    for (int i = 0; i < lista.count(); ++i) {
        const QString &titolo = lista.at(i)->titolo;
        if (titolo.isEmpty())
            continue;
        QString folded = titolo.toCaseFolded();
        // The first spelling met in list order is kept. With "Cave" at index 2 and "cave" at index
        // 5, only "Cave" is listed.
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        keyed.emplace_back(std::move(folded), titolo);
    }
    std::sort(keyed.begin(), keyed.end());
    QStringList titles;
    titles.reserve(qsizetype(keyed.size()));
    for (auto &k : keyed)
        titles.append(std::move(k.second));
    return titles;
}

} // namespace

EditorPanel::EditorPanel(EditSession *session, SettingsStore *settings, AppActions *actions,
                         const QString &resourceDir, QWidget *parent)
    : QWidget(parent), m_session(session), m_doc(session->document()), m_settings(settings),
      m_actions(actions)
{
    setObjectName(QStringLiteral("centrePanel"));
    // The key sound is read from a file under resourceDir.
    m_keySound = new KeySound(resourceDir + QStringLiteral("/sdfx/keyenter.wav"), this);
    // The widgets must exist before the connect steps below, which use them directly.
    buildNumberBar();
    buildCentre();
    connectEditing();
    connectNavigation();
    connectSession();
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
    // The number field takes all spare width in the bar, and the three buttons keep their own
    // size.
    top->addWidget(numeroedit, 1);
    top->addWidget(delbtn);
    top->addWidget(nuovoparbtn);
    top->addWidget(addBtn);
}

void EditorPanel::buildCentre()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The row is kept so that setHeaderFields can later add the header fields beside the title
    // column, with stretch 6 against 3.
    m_titleRow = new QHBoxLayout;
    auto *titleColumn = new QVBoxLayout;
    titoloedit = new QComboBox(this);
    titoloedit->setObjectName(QStringLiteral("titoloedit"));
    titoloedit->setEditable(true);
    // Titles typed into the box are not added on Enter. addTitle puts them in, in order, once they
    // are applied.
    titoloedit->setInsertPolicy(QComboBox::NoInsert);
    titoloedit->setMaxVisibleItems(20);
    QLabel *titleLabel = label("Label1", QStringLiteral("Titolo paragrafo"), this);
    titleLabel->setBuddy(titoloedit); // the label names the field, to a screen reader too
    titleColumn->addWidget(titleLabel);
    titleColumn->addWidget(titoloedit);
    m_titleRow->addLayout(titleColumn, 3);
    layout->addLayout(m_titleRow);

    // The editor works on the session's own text document, so typing changes the working copy
    // directly.
    paragrafoedit = new ParagraphEdit(m_session->textDocument(), this);
    paragrafoedit->setObjectName(QStringLiteral("paragrafoedit"));
    paragrafoedit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The completer is parented to the editor and lives as long as it does.
    new MarkCompleter(m_doc, paragrafoedit);
    layout->addWidget(paragrafoedit, 1);

    // The menu holds shared application actions. editorContextMenu sets whether each one is
    // enabled just before the menu opens.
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
    // With the event filter, Enter on the back button clicks it.
    backbtn->installEventFilter(this);
    links->addWidget(backbtn, 0, Qt::AlignTop);
    // One button per link a paragraph can hold; they wrap onto more lines as needed.
    auto *buttonsPanel = new QWidget(this);
    buttonsPanel->setObjectName(QStringLiteral("linkButtonsPanel"));
    auto *flow = new FlowLayout(buttonsPanel);
    // Ignored width lets the panel take whatever width the row gives it. Height-for-width lets it
    // grow taller as the buttons wrap.
    QSizePolicy flowPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    flowPolicy.setHeightForWidth(true);
    buttonsPanel->setSizePolicy(flowPolicy);
    for (int i = 0; i < int(bottoni.size()); ++i) {
        const QByteArray name = "AdvGlowButton" + QByteArray::number(i + 1);
        QPushButton *b = pushButton(name.constData(), QString(), buttonsPanel);
        b->setFixedSize(30, 30);
        b->setToolTip(linkKey(i));
        b->installEventFilter(this); // Enter follows the link, as a click does
        // Buttons start hidden and disabled. showLinkButtons shows and enables only as many as the
        // paragraph has targets.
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

    // The field is never shown. It holds the paragraph's link list, set in showLoaded and
    // showApplied.
    collegaedit = new QLineEdit(this);
    collegaedit->setObjectName(QStringLiteral("collegaedit"));
    collegaedit->setReadOnly(true);
    collegaedit->hide();
}

void EditorPanel::showPictures(const QString &gfxDir)
{
    delbtn->setIcon(QIcon(gfxDir + QStringLiteral("/par_del.png")));
    addBtn->setIcon(QIcon(gfxDir + QStringLiteral("/par_add_modify.png")));
    nuovoparbtn->setIcon(QIcon(gfxDir + QStringLiteral("/par_new.png")));
}

// This must be called after the constructor has built m_titleRow, which the call adds to.
void EditorPanel::setHeaderFields(BookHeaderFields *fields)
{
    m_header = fields;
    m_titleRow->addWidget(fields, 6);
    connect(fields, &BookHeaderFields::edited, this, [this] {
        // Header changes while the session is loading are not passed on, so showing the book's
        // header does not count as an edit.
        if (!m_session->isLoading()) // the fields showing the header read from the book
            m_session->setHeader({m_header->titolo(), m_header->versione(), m_header->autore()});
    });
    connect(fields, &BookHeaderFields::applyRequested, m_session, &EditSession::apply);
}

void EditorPanel::connectEditing()
{
    connect(addBtn, &QToolButton::clicked, m_session, &EditSession::apply);
    connect(nuovoparbtn, &QToolButton::clicked, this, [this] {
        m_session->startNew();
        paragrafoedit->setFocus();
    });
    connect(delbtn, &QToolButton::clicked, m_session, &EditSession::deleteCurrent);
    // Every change of the field's text is passed to the session as its typed key. Enter is passed
    // on separately, through enterNumber.
    connect(numeroedit, &QSpinBox::textChanged, this,
            [this] { m_session->setTypedKey(numeroedit->cleanText()); });
    connect(numeroedit, &NumberField::enterPressed, m_session, &EditSession::enterNumber);

    connect(paragrafoedit, &ParagraphEdit::enterPressed, m_session, &EditSession::apply);
    connect(paragrafoedit, &ParagraphEdit::applyRequested, m_session, &EditSession::apply);
    // The editor asks the session each time whether typing can be undone.
    paragrafoedit->typingUndoable = [this] { return m_session->typingUndoable(); };
    connect(paragrafoedit, &ParagraphEdit::undoRequested, m_session, &EditSession::undo);
    connect(paragrafoedit, &ParagraphEdit::redoRequested, m_session, &EditSession::redo);
    connect(paragrafoedit, &ParagraphEdit::insertFirstFreeRequested, this,
            &EditorPanel::insertFirstFree);
    connect(paragrafoedit, &ParagraphEdit::focusGridRequested, this,
            &EditorPanel::focusGridRequested);
    connect(paragrafoedit, &ParagraphEdit::enterReleased, this, [this] {
        // The setting is read at each Enter release, so turning the sound off takes effect at
        // once.
        m_keySound->setEnabled(m_settings->get().config.bSoundEnabled);
        m_keySound->play();
    });
    connect(paragrafoedit, &QWidget::customContextMenuRequested, this,
            &EditorPanel::editorContextMenu);

    // Every change of the box text reaches the session. showLoaded, refreshTitleList and addTitle
    // set the loading flag around their own changes to it.
    connect(titoloedit, &QComboBox::editTextChanged, m_session, &EditSession::setTitle);
    connect(titoloedit->lineEdit(), &QLineEdit::returnPressed, m_session, &EditSession::apply);
    // The filter watches this line edit for focus-out, which applies.
    titoloedit->lineEdit()->installEventFilter(this);

    QAction *copia = m_actions->get(ActionId::Copia1);
    QAction *incolla = m_actions->get(ActionId::Incolla1);
    connect(copia, &QAction::triggered, paragrafoedit, &QTextEdit::copy);
    connect(incolla, &QAction::triggered, paragrafoedit, &QTextEdit::paste);
    connect(m_actions->get(ActionId::Selezionatesto1), &QAction::triggered, paragrafoedit, [this] {
        paragrafoedit->setFocus(Qt::OtherFocusReason);
        paragrafoedit->selectAll();
    });
    connect(m_actions->get(ActionId::Inserisciprimolibero1), &QAction::triggered, this,
            &EditorPanel::insertFirstFree);
}

void EditorPanel::connectSession()
{
    connect(m_session, &EditSession::currentChanged, this, [this](qint32 numero) {
        numeroedit->setValue(numero);
        // The field may hold a typed text that is the same number written otherwise.
        m_session->setTypedKey(QString::number(numero));
    });
    connect(m_session, &EditSession::loaded, this, &EditorPanel::showLoaded);
    connect(m_session, &EditSession::applied, this, &EditorPanel::showApplied);
    connect(m_session, &EditSession::headerLoaded, this, [this] {
        if (m_header)
            m_header->showHeader(m_session->header().titolo, m_session->header().versione,
                                 m_session->header().autore);
    });
    connect(m_session, &EditSession::historyChanged, this, &EditorPanel::updateHistoryActions);
    // A book that is replaced brings in a whole new set of titles.
    connect(m_doc, &BookDocument::bookReplaced, this, &EditorPanel::refreshTitleList);
}

void EditorPanel::showLoaded()
{
    // The previous flag is restored at the end rather than cleared, so a call made while loading
    // leaves loading set.
    const bool was = m_session->isLoading();
    m_session->setLoading(true);
    titoloedit->setEditText(m_session->title());
    paragrafoedit->moveCursor(QTextCursor::Start);
    // New text starts in the author's last font, not in the one the caret last stood in.
    if (m_session->textDocument()->isEmpty())
        m_format->applyEditorFont(m_settings->get().LastFontStyle);
    // The paragraph is looked up by its number written as text. A number not yet in the book gives
    // an empty link field, no buttons and a hidden marker.
    const TParagrafo *p = m_doc->book().listaParagrafi.byKey(QString::number(m_session->current()));
    collegaedit->setText(p ? p->link : QString());
    showLinkButtons(p ? DistinctTargets(*p) : QList<qint32>());
    // Passing false means a load only shows the marker and puts nothing in the status bar or the
    // log.
    showLinkNotice(p ? linkProblems(p->testo, p->numero) : QStringList(), false);
    m_session->setLoading(was);
}

void EditorPanel::showApplied(const QString &key, bool textChanged, bool created)
{
    // The title is added to the list even when the key is not found below.
    addTitle(m_session->title());
    const TParagrafo *p = m_doc->book().listaParagrafi.byKey(key);
    if (!p)
        return;
    collegaedit->setText(p->link);
    showLinkButtons(DistinctTargets(*p));
    // Told once per change of the text, without a box that would take the keyboard.
    showLinkNotice(linkProblems(p->testo, p->numero), textChanged);
    if (created)
        paragrafoedit->setFocus();
}

// Any watched push button, back or link, is clicked on Return or Enter, and the key is consumed.
bool EditorPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    if (watched == titoloedit->lineEdit() && e->type() == QEvent::FocusOut) {
        // Moving to another control applies; a pop-up or another window taking the focus
        // (a message box shown by an apply, for one) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_session->apply();
    }
    return QWidget::eventFilter(watched, e);
}

void EditorPanel::refreshTitleList()
{
    const bool was = m_session->isLoading();
    m_session->setLoading(true);
    // clear() would also empty the edit text, so the text is kept and put back.
    const QString text = titoloedit->currentText();
    titoloedit->clear();
    titoloedit->addItems(titlesOf(m_doc->book().listaParagrafi));
    titoloedit->setEditText(text);
    m_session->setLoading(was);
}

void EditorPanel::addTitle(const QString &titolo)
{
    // MatchFixedString compares without case, so "cave" is not added when "Cave" is already
    // listed. This matches titlesOf.
    if (titolo.isEmpty() || titoloedit->findText(titolo, Qt::MatchFixedString) >= 0)
        return;
    const bool was = m_session->isLoading();
    m_session->setLoading(true);
    const QString text = titoloedit->currentText();
    // The new title goes before the first item that is not smaller, ignoring case. With Alba and
    // Cielo listed, "bosco" goes in at 1.
    int at = 0; // the list stays in alphabetical order
    while (at < titoloedit->count() &&
           QString::compare(titoloedit->itemText(at), titolo, Qt::CaseInsensitive) < 0)
        ++at;
    titoloedit->insertItem(at, titolo);
    titoloedit->setEditText(text);
    m_session->setLoading(was);
}

QStringList EditorPanel::linkProblems(const QString &testo, qint32 numero) const
{
    const QChar in = m_doc->linkSymbols().in;
    const QChar out = m_doc->linkSymbols().out;
    QStringList problems;
    // At most one syntax error is reported, and it comes first. After it come the targets the
    // document refuses, taken from the links string that Parser fills.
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
    // The tooltip lists one problem per line. The status message below joins them with two spaces
    // and turns the newlines into spaces.
    const QString text = problems.join(QLatin1Char('\n'));
    linkerrorlabel->setToolTip(text);
    linkerrorlabel->setVisible(!problems.isEmpty());
    // setStatusBar must have been called before the first load or apply, because the bar is used
    // here without a check.
    QStatusBar *bar = m_statusBar;
    // A notice about text that is gone goes with it.
    if (!m_linkNotice.isEmpty() && bar->currentMessage() == m_linkNotice && text != m_linkNotice)
        bar->clearMessage();
    // The marker and tooltip are always updated. The status bar and log are used only for an
    // announced, non-empty set of problems.
    if (!announce || problems.isEmpty())
        return;
    // Each problem is logged on its own.
    for (const QString &problem : problems)
        Log(QStringLiteral("AddBtnClick"), problem, 1);
    m_linkNotice = problems.join(QStringLiteral("  ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bar->showMessage(m_linkNotice);
}

void EditorPanel::insertFirstFree()
{
    const QAction *action = m_actions->get(ActionId::Inserisciprimolibero1);
    // The action's enabled state is the one editorContextMenu last set, which needs at least two
    // paragraphs. The check therefore also holds when the action is reached in other ways.
    if (!action->isEnabled())
        return;
    // Nothing is applied: the numbers this paragraph already links to, and its own, are taken
    // too, so a second press does not repeat the first.
    const QChar in = m_doc->linkSymbols().in;
    const QChar out = m_doc->linkSymbols().out;
    QSet<qint32> taken{m_session->current()};
    // Only valid link tokens count. The callback returns true so the scan goes on to the end. For
    // example, paragraph 5 holding links to 6 and 7 marks 5, 6 and 7 as taken.
    ScanLinks(paragrafoedit->toPlainText(), in, out, [&taken](const LinkToken &token) {
        if (token.kind == LinkToken::Kind::Link && token.valid)
            taken.insert(token.value);
        return true;
    });
    // The link is written with the book's link symbols around the number and inserted at the
    // caret.
    paragrafoedit->insertPlainText(in + QString::number(m_doc->primoLibero(taken)) + out);
}

void EditorPanel::editorContextMenu(const QPoint &pos)
{
    // The entries are enabled for the moment the menu opens: first free needs two or more
    // paragraphs, copy needs a selection, and paste needs text on the clipboard.
    m_actions->get(ActionId::Inserisciprimolibero1)
        ->setEnabled(m_doc->book().listaParagrafi.count() >= 2);
    m_actions->get(ActionId::Copia1)->setEnabled(paragrafoedit->textCursor().hasSelection());
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    m_actions->get(ActionId::Incolla1)->setEnabled(clip && clip->hasText());
    // The signal comes before the popup, so listeners can add entries that show in this opening.
    Q_EMIT contextMenuAboutToOpen(pos);
    editAdvPopupMenu->popup(paragrafoedit->viewport()->mapToGlobal(pos));
}
