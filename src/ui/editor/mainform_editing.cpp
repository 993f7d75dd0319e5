// The editing cycle: loading a paragraph into the editor, applying it to the book, new and
// deleted paragraphs, the number field and the unsaved-changes mark.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "editor/richtextbridge.h"
#include "i18n/trmsg.h"
#include "model/bookfile.h"
#include "model/links.h"
#include "recovery/snapshot.h"
#include "rtf/rtfwriter.h"
#include "settings/keysound.h"
#include "settings/log.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

// Several triggers all end in AddBtnClick: the add button, Enter or an apply request in the
// editor, Return in any of the three book fields or in the title box, and the title box losing the
// focus, which eventFilter catches through the filter installed below.
void TmainForm::connectEditing()
{
    connect(addBtn, &QToolButton::clicked, this, &TmainForm::AddBtnClick);
    connect(nuovoparbtn, &QToolButton::clicked, this, &TmainForm::nuovoparbtnClick);
    connect(delbtn, &QToolButton::clicked, this, &TmainForm::delbtnClick);
    connect(numeroedit, &NumberField::enterPressed, this, &TmainForm::numeroeditEnter);

    connect(paragrafoedit, &ParagraphEdit::enterPressed, this, &TmainForm::AddBtnClick);
    connect(paragrafoedit, &ParagraphEdit::applyRequested, this, &TmainForm::AddBtnClick);
    connect(paragrafoedit, &ParagraphEdit::insertFirstFreeRequested, this,
            &TmainForm::InserisciPrimoLibero);
    connect(paragrafoedit, &ParagraphEdit::focusGridRequested, this,
            [this] { bookGrid->setFocus(Qt::BacktabFocusReason); });
    // The sound setting is read again on each release, so a change to it counts from the next key
    // on.
    connect(paragrafoedit, &ParagraphEdit::enterReleased, this, [this] {
        m_keySound->setEnabled(m_settings.config.bSoundEnabled);
        m_keySound->play();
    });
    // A callback rather than a signal, because the editor needs the answer: bookDropped returns
    // false when the author cancels the offer to save.
    paragrafoedit->bookDropped = [this](const QString &path) { return bookDropped(path); };
    connect(paragrafoedit, &QWidget::customContextMenuRequested, this,
            &TmainForm::editorContextMenu);

    // Any change the author makes counts, typed, pasted, cut or dropped; loads do not.
    connect(paragrafoedit->document(), &QTextDocument::contentsChanged, this,
            &TmainForm::markModifiedByUser);
    // editTextChanged also fires when code fills the box, which markModifiedByUser filters out
    // through m_bCambioParagrafo. QLineEdit::textEdited fires only for the user's own edits, not
    // for setText.
    connect(titoloedit, &QComboBox::editTextChanged, this, &TmainForm::markModifiedByUser);
    for (QLineEdit *field : {titololibroedit, versionelibroEdit, autorelibroedit}) {
        connect(field, &QLineEdit::textEdited, this, &TmainForm::markModifiedByUser);
        connect(field, &QLineEdit::returnPressed, this, &TmainForm::AddBtnClick);
    }
    connect(titoloedit->lineEdit(), &QLineEdit::returnPressed, this, &TmainForm::AddBtnClick);
    titoloedit->lineEdit()->installEventFilter(this);

    QAction *copia = m_actions->get(ActionId::Copia1);
    QAction *incolla = m_actions->get(ActionId::Incolla1);
    connect(copia, &QAction::triggered, paragrafoedit, &QTextEdit::copy);
    connect(incolla, &QAction::triggered, paragrafoedit, &QTextEdit::paste);
    connect(m_actions->get(ActionId::Inserisciprimolibero1), &QAction::triggered, this,
            &TmainForm::InserisciPrimoLibero);
}

// The event is always passed on to QMainWindow::eventFilter, so watching the focus never swallows
// it.
bool TmainForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == titoloedit->lineEdit() && e->type() == QEvent::FocusOut) {
        // Moving to another control applies; a pop-up or another window taking the focus
        // (a message box shown by an apply, for one) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            AddBtnClick();
    }
    return QMainWindow::eventFilter(watched, e);
}

// m_bCambioParagrafo is true while code is filling the controls, so changes made then are not the
// author's and leave the mark alone.
void TmainForm::markModifiedByUser()
{
    if (!m_bCambioParagrafo)
        SettaModificato(true);
}

QString TmainForm::numeroText() const
{
    return numeroedit->cleanText();
}

// The flag is saved and restored rather than cleared, because this runs inside CaricaParagrafo and
// NuovoParagrafo while they hold it true. Example: a style with size 0 shows "0" in the size box,
// yet the editor gets 10 pt. A family that is not found gives index -1 and a QFont with an empty
// family. Both the document default and the current char format are set, so an empty editor and
// newly typed text both use the font.
void TmainForm::applyEditorFont(const FontStyle &font)
{
    const bool was = m_bCambioParagrafo;
    m_bCambioParagrafo = true;
    const int found = showFontFamily(font.name);
    fontedit->setCurrentIndex(found);
    fontsizeedit->setEditText(QString::number(font.size));
    QFont f(found >= 0 ? fontedit->currentText() : QString());
    f.setPointSize(font.size > 0 ? font.size : 10);
    paragrafoedit->document()->setDefaultFont(f);
    QTextCharFormat format;
    format.setFontFamilies({f.family()});
    format.setFontPointSize(f.pointSizeF());
    paragrafoedit->setCurrentCharFormat(format);
    m_bCambioParagrafo = was;
}

// Same save-and-restore of the flag as applyEditorFont, so clearing never marks the book as
// changed.
void TmainForm::clearEditor()
{
    const bool was = m_bCambioParagrafo;
    m_bCambioParagrafo = true;
    paragrafoedit->clear();
    m_bCambioParagrafo = was;
}

// QComboBox::clear also empties the edit text, so the text is read first and put back after the
// items are replaced.
void TmainForm::refreshTitleList(const QStringList &titles)
{
    const bool was = m_bCambioParagrafo;
    m_bCambioParagrafo = true;
    const QString text = titoloedit->currentText();
    titoloedit->clear();
    titoloedit->addItems(titles);
    titoloedit->setEditText(text);
    m_bCambioParagrafo = was;
}

// Qt::MatchFixedString compares without case, so "Lago" is not added beside "lago". The insertion
// point is the first item that is not less than the new title, ignoring case. Example: with items
// "Bosco" and "Torre", "lago" goes in at 1.
void TmainForm::addTitle(const QString &titolo)
{
    if (titolo.isEmpty() || titoloedit->findText(titolo, Qt::MatchFixedString) >= 0)
        return;
    const bool was = m_bCambioParagrafo;
    m_bCambioParagrafo = true;
    const QString text = titoloedit->currentText();
    int at = 0; // the list stays in alphabetical order
    while (at < titoloedit->count() &&
           QString::compare(titoloedit->itemText(at), titolo, Qt::CaseInsensitive) < 0)
        ++at;
    titoloedit->insertItem(at, titolo);
    titoloedit->setEditText(text);
    m_bCambioParagrafo = was;
}

// noteMove must see the old number, so it runs before m_numeroEditor is overwritten.
void TmainForm::setNumeroEditor(qint32 numero)
{
    noteMove(m_numeroEditor, numero);
    m_numeroEditor = numero;
    numeroedit->setValue(numero);
    followEditorInGrid();
}

// index is a position in listaParagrafi, not a paragraph number, and must be valid. The stored RTF
// is preferred and the plain text is the fallback. The flag is set to false at the end, not
// restored.
void TmainForm::CaricaParagrafo(int index)
{
    TParagrafo *p = m_book.listaParagrafi.at(index);
    m_bCambioParagrafo = true;
    titoloedit->setEditText(p->titolo);
    RichTextBridge::loadRtf(paragrafoedit, p->stream.isEmpty() ? p->testo : p->stream);
    if (p->testo.isEmpty())
        applyEditorFont(m_settings.LastFontStyle); // new text starts in the author's last font
    collegaedit->setText(p->link);
    CreaBottoni(DistinctTargets(*p));
    showLinkNotice(linkProblems(p->testo, p->numero), false);
    setNumeroEditor(p->numero);
    m_bCambioParagrafo = false;
}

// An empty field stores nothing. A number that does not convert is passed to storeEditor as typed.
void TmainForm::AddBtnClick()
{
    const QString key = numeroText();
    if (key.isEmpty())
        return;
    qint32 typed = 0;
    if (ConvertiNumero(key, &typed) && typed != m_numeroEditor) {
        // A number typed over the one shown must not silently replace another paragraph, nor
        // create one the field cannot go back to.
        bool backToShown = false;
        if (m_book.listaParagrafi.find(typed) >= 0) {
            backToShown = !UserDialogs::instance().confirmDefaultNo(
                UserDialogs::Icon::Question,
                TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(typed) +
                    TrMsg(QStringLiteral(" esiste già: sostituirne il contenuto?")));
        } else if (typed < 1 || typed > NumberField::kMaxNumber) {
            const QString message = numberRangeMessage(typed);
            Log(QStringLiteral("numeroeditChange"), message, 1);
            UserDialogs::instance().message(UserDialogs::Icon::Error, message);
            backToShown = true;
        }
        if (backToShown) {
            setNumeroEditor(m_numeroEditor);
            storeEditor(QString::number(m_numeroEditor));
            return;
        }
    }
    storeEditor(key);
}

// key is looked up as text. When it is not found a new paragraph is built. Otherwise the existing
// one is overwritten in place.
void TmainForm::storeEditor(const QString &key)
{
    ListaParagrafi &lista = m_book.listaParagrafi;
    const int pos = lista.find(key);
    const QString titolo = titoloedit->currentText();
    addTitle(titolo);
    const QChar in = m_settings.config.link_in;
    const QChar out = m_settings.config.link_out;

    // The text and the RTF come from one reading of the editor, so they always agree.
    const rtf::Document content = RichTextBridge::fromTextDocument(paragrafoedit->document());
    const QString testo = content.plainText(QStringLiteral("\r\n"));
    const QString stream = rtf::write(content);

    TParagrafo *p = nullptr;
    std::unique_ptr<TParagrafo> fresh;
    bool changed = false;
    bool wasEmpty = true;
    bool textChanged = true;
    if (pos < 0) {
        // fresh owns the new paragraph until lista.append takes it. A key that does not convert
        // leaves numero at 0. raiseMax keeps iMaxParagrafo high enough for primoLibero's scan.
        fresh = std::make_unique<TParagrafo>();
        p = fresh.get();
        qint32 numero = 0;
        ConvertiNumero(key, &numero);
        p->numero = numero;
        m_book.raiseMax(p->numero);
        changed = true;
    } else {
        p = lista.at(pos);
        wasEmpty = p->testo.isEmpty();
        textChanged = p->testo != testo;
        // Storing what was just loaded is no change; storing over another paragraph is.
        changed = p->titolo != titolo || p->testo != testo ||
                  (p->numero != m_numeroEditor && p->stream != stream);
    }
    p->titolo = titolo;
    p->testo = testo;
    p->stream = stream;

    // Every link that can be read counts, whatever unreadable piece stands beside it.
    QString links;
    // p->link is read back from collegaedit, so the field and the paragraph always hold the same
    // text.
    Parser(p->testo, in, out, links, p->link_a, &p->link_n);
    collegaedit->setText(links);
    p->link = collegaedit->text();
    // createTargets is written first so it always runs. With changed first, || would skip it
    // whenever changed was already true.
    changed = createTargets(links, key) || changed;
    CreaBottoni(DistinctTargets(*p));
    // Told once per change of the text, without a box that would take the keyboard.
    showLinkNotice(linkProblems(p->testo, p->numero), textChanged);

    // A new paragraph joins the list only after its links are parsed. It then gets its own grid
    // row, selected, and the caret goes back to the text.
    if (fresh) {
        lista.append(key, std::move(fresh));
        selectGridRow(addGridRow(p));
        paragrafoedit->setFocus();
    } else {
        const int row = m_gridModel->rowOfNumero(p->numero);
        if (row >= 0)
            FillGridRow(row);
    }
    // Set directly, bypassing setNumeroEditor and its noteMove.
    m_numeroEditor = p->numero;
    followEditorInGrid(); // stored over another paragraph: its row, not the old one
    // Only when the text goes from empty to filled or back, since only then do other rows' marks
    // change.
    if (wasEmpty != p->testo.isEmpty())
        refreshRowsLinkingTo(p->numero); // their "links to empty paragraphs" mark changes
    if (changed)
        SettaModificato(true);
    // Anything stored means there is a book, so the book-wide actions are switched on.
    ImpostaMenu(true);
}

// links is a list of targets separated by '*'. A piece that converts to a number outside
// 1..kMaxNumber, with no paragraph already under it, is dropped. Pieces that do not convert are
// kept. Example: "3*0*12*" becomes "3*12*". Each created paragraph gets a grid row, and the result
// is true when any was created.
bool TmainForm::createTargets(const QString &links, const QString &key)
{
    // Targets the number field could never show are not created from the editor.
    QString creatable;
    const auto pieces = QStringView(links).split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        if (ConvertiNumero(piece, &value) && (value < 1 || value > NumberField::kMaxNumber) &&
            m_book.listaParagrafi.find(value) < 0)
            continue;
        creatable += piece;
        creatable += QLatin1Char('*');
    }
    const QList<int> created = CreaNuoviLink(m_book, creatable, key);
    for (int at : created)
        addGridRow(m_book.listaParagrafi.at(at));
    return !created.isEmpty();
}

// Holds at most two messages: the first syntax error TrovaErroreLink finds, and the first link
// that createTargets would skip, found by the same test. The notice therefore names what was
// actually not created.
QStringList TmainForm::linkProblems(const QString &testo, qint32 numero) const
{
    const QChar in = m_settings.config.link_in;
    const QChar out = m_settings.config.link_out;
    QStringList problems;
    const LinkError error = TrovaErroreLink(testo, in, out);
    if (error.kind != LinkError::Kind::None)
        problems << MessaggioErroreLink(numero, error);
    QString links;
    // Parser needs a slot array. Only the link string is used here.
    std::array<qint32, MAX_LINK + 1> slots;
    Parser(testo, in, out, links, slots);
    const auto pieces = QStringView(links).split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        if (ConvertiNumero(piece, &value) && (value < 1 || value > NumberField::kMaxNumber) &&
            m_book.listaParagrafi.find(value) < 0) {
            problems << TrMsg(QStringLiteral("Il link ")) + in + piece.toString() + out +
                            TrMsg(QStringLiteral(" porta a un numero fuori da 1 a 999: il "
                                                 "paragrafo non viene creato."));
            break;
        }
    }
    return problems;
}

// The label and its tooltip always follow problems. The status bar message is shown only when
// announce is true.
void TmainForm::showLinkNotice(const QStringList &problems, bool announce)
{
    const QString text = problems.join(QLatin1Char('\n'));
    linkerrorlabel->setToolTip(text);
    linkerrorlabel->setVisible(!problems.isEmpty());
    QStatusBar *bar = statusBar();
    // A notice about text that is gone goes with it.
    if (!m_linkNotice.isEmpty() && bar->currentMessage() == m_linkNotice && text != m_linkNotice)
        bar->clearMessage();
    if (!announce || problems.isEmpty())
        return;
    for (const QString &problem : problems)
        Log(QStringLiteral("AddBtnClick"), problem, 1);
    // Joined on one line, since the status bar shows a single line.
    m_linkNotice = problems.join(QStringLiteral("  ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bar->showMessage(m_linkNotice);
}

// Anything above kMaxNumber gets the maximum message. Zero and negatives get the range message.
QString TmainForm::numberRangeMessage(qint32 typed)
{
    return typed > NumberField::kMaxNumber
               ? TrMsg(QStringLiteral("Il massimo numero di paragrafi è 999!"))
               : TrMsg(QStringLiteral("I numeri dei paragrafi vanno da 1 a 999!"));
}

// The paragraph itself is skipped even when it links to itself. Only rows present in the grid
// model are refilled.
void TmainForm::refreshRowsLinkingTo(qint32 numero)
{
    const ListaParagrafi &lista = m_book.listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo *q = lista.at(i);
        bool links = false;
        forEachLink(*q, [&](qint32 target) { links = links || target == numero; });
        if (!links || q->numero == numero)
            continue;
        const int row = m_gridModel->rowOfNumero(q->numero);
        if (row >= 0)
            FillGridRow(row);
    }
}

// Only the editor controls are cleared. The book and m_numeroEditor are left as they are.
void TmainForm::NuovoParagrafo()
{
    Log(QStringLiteral("NuovoParagrafo"), QStringLiteral("NuovoParagrafo"), 3);
    CreaBottoni({});
    showLinkNotice({}, false);
    const bool was = m_bCambioParagrafo;
    m_bCambioParagrafo = true;
    titoloedit->setEditText(QString());
    paragrafoedit->clear();
    // A new paragraph starts in the default style, not in the one the caret last stood in.
    applyEditorFont(m_settings.LastFontStyle);
    collegaedit->clear();
    m_bCambioParagrafo = was;
}

// The shown paragraph is stored first so its text survives. primoLibero goes past kMaxNumber only
// when every number up to the maximum is taken.
void TmainForm::nuovoparbtnClick()
{
    AddBtnClick();
    const qint32 numero = primoLibero();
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

// The trace list records only visits to paragraphs that exist, and only while traceon is set.
void TmainForm::vaiOCrea(const QString &stringa)
{
    const int pos = m_book.listaParagrafi.find(stringa);
    if (pos < 0) {
        NuovoParagrafo();
        qint32 numero = 0;
        if (ConvertiNumero(stringa, &numero))
            setNumeroEditor(numero);
        return;
    }
    if (traceon)
        tracelist->addItem(stringa);
    CaricaParagrafo(pos);
    const int row = m_gridModel->rowOfNumero(m_book.listaParagrafi.at(pos)->numero);
    if (row >= 0) {
        selectGridRow(row);
        bookGrid->scrollTo(m_gridModel->index(row, 0));
    }
}

// After vaiOCrea, AddBtnClick stores what is shown. An existing paragraph stored unchanged counts
// as no change. An unused number is created as an empty paragraph, because vaiOCrea has already
// set m_numeroEditor to it.
void TmainForm::numeroeditEnter()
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

// False for an unused number with an empty title and text, so moving away from it creates no empty
// paragraph.
bool TmainForm::editorHoldsSomething() const
{
    return m_book.listaParagrafi.find(m_numeroEditor) >= 0 ||
           !titoloedit->currentText().isEmpty() || !paragrafoedit->document()->isEmpty();
}

// While the flag is set this does nothing, not even the caption refresh. Salva1 and
// bookModifiedChanged react only to a real change of the mark, while the caption is refreshed on
// every call.
void TmainForm::SettaModificato(bool newval)
{
    if (m_bCambioParagrafo)
        return;
    if (newval != m_book.modificato) {
        m_book.modificato = newval;
        m_actions->get(ActionId::Salva1)->setEnabled(newval);
        Q_EMIT bookModifiedChanged(newval);
    }
    updateCaption();
}

// Returns the lowest unused number from 1 to iMaxParagrafo, else the one after it. Example: with
// 1, 2 and 4 and a maximum of 4, it returns 3. With 1, 2 and 3 it returns 4.
qint32 TmainForm::primoLibero() const
{
    for (qint32 n = 1; n <= m_book.iMaxParagrafo; ++n) {
        if (m_book.listaParagrafi.find(n) < 0)
            return n;
    }
    return m_book.iMaxParagrafo + 1;
}

// The enabled state is the one editorContextMenu last set, and it is checked on the keyboard
// request too.
void TmainForm::InserisciPrimoLibero()
{
    const QAction *action = m_actions->get(ActionId::Inserisciprimolibero1);
    if (!action->isEnabled())
        return;
    paragrafoedit->insertPlainText(QString(m_settings.config.link_in) +
                                   QString::number(primoLibero()) + m_settings.config.link_out);
}

void TmainForm::editorContextMenu(const QPoint &pos)
{
    // Enabled states are worked out just before the menu opens, from the book size, the selection
    // and the clipboard.
    m_actions->get(ActionId::Inserisciprimolibero1)->setEnabled(m_book.listaParagrafi.count() >= 2);
    m_actions->get(ActionId::Copia1)->setEnabled(paragrafoedit->textCursor().hasSelection());
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    m_actions->get(ActionId::Incolla1)->setEnabled(clip && clip->hasText());
    editAdvPopupMenu->popup(paragrafoedit->viewport()->mapToGlobal(pos));
}

// The shown paragraph is stored first. Only the topmost selected row is deleted, even when several
// are selected.
void TmainForm::delbtnClick()
{
    AddBtnClick();
    if (m_book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da eliminare!")));
        return;
    }
    const QModelIndexList rows = bookGrid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    int first = rows.first().row();
    for (const QModelIndex &r : rows)
        first = qMin(first, r.row());
    const qint32 numero = m_gridModel->numeroAt(first);
    if (m_book.listaParagrafi.find(numero) < 0)
        return;
    // A deletion that will be refused is refused before the question, not after it.
    if (ThereIsLinkAtPar(m_book.listaParagrafi, numero)) {
        UserDialogs::instance().message(
            UserDialogs::Icon::Warning,
            TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(numero) +
                TrMsg(QStringLiteral(" ha dei link, toglierli prima di eliminarlo.")));
        return;
    }
    if (!UserDialogs::instance().confirm(UserDialogs::Icon::Question,
                                         TrMsg(QStringLiteral("Eliminare il paragrafo")) +
                                             QLatin1Char(' ') + QString::number(numero) +
                                             QLatin1Char('?')))
        return;
    // The whole grid is rebuilt, since every row after the deleted one moves.
    m_book.listaParagrafi.deleteAt(m_book.listaParagrafi.find(numero));
    FillGrid(nullptr, -1);
    SettaModificato(true);
}

// The grid is not rebuilt until after the loop, so row indexes stay valid while the list shrinks.
// Each paragraph is therefore found again by number.
void TmainForm::EliminaParagrafiSelezionati()
{
    if (!UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(QStringLiteral("I paragrafi verranno eliminati definitivamente. Continuare?"))))
        return;
    const int count = m_gridModel->rowCount();
    QItemSelectionModel *selection = bookGrid->selectionModel();
    for (int row = 0; row < count; ++row) {
        if (!selection->isRowSelected(row, QModelIndex()))
            continue;
        const qint32 numero = m_gridModel->numeroAt(row);
        const int pos = m_book.listaParagrafi.find(numero);
        if (pos < 0)
            continue;
        if (ThereIsLinkAtPar(m_book.listaParagrafi, numero)) {
            const QString question =
                TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(numero) +
                TrMsg(QStringLiteral(" ha dei link, toglierli prima di eliminarlo.")) +
                TrMsg(QStringLiteral(" Continuare con i paragrafi successivi?"));
            // Yes skips this paragraph and goes on. No stops, keeping the deletions already made.
            if (UserDialogs::instance().confirm(UserDialogs::Icon::Question, question))
                continue;
            break;
        }
        m_book.listaParagrafi.deleteAt(pos);
        SettaModificato(true);
    }
    FillGrid(nullptr, -1);
    forgetSearchWord();
}

// A copy with the editor's unsaved content applied, leaving m_book untouched. The key is the
// editor's paragraph, not the number in the field.
std::unique_ptr<Book> TmainForm::bookAsTyped() const
{
    std::unique_ptr<Book> copy = copyBook(m_book);
    TypedParagraph typed;
    // The editor's text belongs to the paragraph it holds, whatever the field shows meanwhile.
    typed.key = QString::number(m_numeroEditor);
    typed.numero = m_numeroEditor;
    typed.titolo = titoloedit->currentText();
    typed.content = RichTextBridge::fromTextDocument(paragrafoedit->document());
    typed.libro_titolo = titololibroedit->text();
    typed.libro_versione = versionelibroEdit->text();
    typed.libro_autore = autorelibroedit->text();
    applyTyped(*copy, typed, LinkSymbols{m_settings.config.link_in, m_settings.config.link_out});
    return copy;
}

// backup is left at its default here.
SaveOptions TmainForm::saveOptions() const
{
    SaveOptions options;
    options.symbols = LinkSymbols{m_settings.config.link_in, m_settings.config.link_out};
    options.version = m_version;
    options.textFormat.font = m_settings.LastFontStyle.name;
    return options;
}
