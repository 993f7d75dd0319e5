// The paragraph being edited: the apply cycle, moving between paragraphs, new and deleted
// paragraphs, and the history of moves.

#include "ui/session/editsession.h"

#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/recovery/snapshot.h"
#include "core/rtf/rtfwriter.h"
#include "core/settings/log.h"
#include "ui/common/userdialogs.h"
#include "ui/session/richtextbridge.h"

#include <QTextDocument>

/**
 * Holds back the session's signal of a new current paragraph until the outermost operation ends,
 * so that the views see where a move ends, not each step of it (an apply on the way that created
 * a paragraph, for one).
 */
class EditSession::Operation
{
public:
    explicit Operation(EditSession &session) : m_session(session) { ++m_session.m_depth; }
    ~Operation()
    {
        if (--m_session.m_depth == 0 && m_session.m_currentPending) {
            m_session.m_currentPending = false;
            Q_EMIT m_session.currentChanged(m_session.m_numero);
        }
    }

private:
    EditSession &m_session;
};

EditSession::EditSession(BookDocument *document, QObject *parent)
    : QObject(parent), m_doc(document), m_text(new QTextDocument(this))
{
    // Any change the author makes counts, typed, pasted, cut or dropped; loads do not.
    connect(m_text, &QTextDocument::contentsChanged, this, &EditSession::noteEdit);
    connect(m_doc, &BookDocument::bookReplaced, this, &EditSession::bookReplaced);
    connect(m_doc, &BookDocument::paragraphsRemoved, this, &EditSession::paragraphsRemoved);
    connect(m_doc, &BookDocument::stepRestored, this, &EditSession::stepRestored);
    connect(m_doc, &BookDocument::historyChanged, this, &EditSession::undoStateChanged);
    connect(m_text, &QTextDocument::undoAvailable, this, &EditSession::undoStateChanged);
    connect(m_text, &QTextDocument::redoAvailable, this, &EditSession::undoStateChanged);
    // What is typed goes into the book before any command reads it.
    m_doc->setPendingEditsHook([this](bool header) {
        apply();
        if (header)
            m_doc->setHeader(m_header.titolo, m_header.versione, m_header.autore);
    });
}

EditSession::~EditSession()
{
    m_doc->setPendingEditsHook({});
}

void EditSession::noteEdit()
{
    if (m_loading)
        return;
    m_doc->setModified(true);
    if (!m_unapplied) {
        m_unapplied = true;
        Q_EMIT undoStateChanged();
    }
}

void EditSession::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (!m_loading)
        m_titleEdited = true;
    noteEdit();
}

void EditSession::setHeader(const TypedHeader &header)
{
    if (header.titolo == m_header.titolo && header.versione == m_header.versione &&
        header.autore == m_header.autore)
        return;
    m_header = header;
    noteEdit();
}

std::unique_ptr<Book> EditSession::bookAsTyped() const
{
    std::unique_ptr<Book> copy = copyBook(m_doc->book());
    TypedParagraph typed;
    // The working copy belongs to the paragraph held, whatever the field shows meanwhile.
    typed.key = QString::number(m_numero);
    typed.numero = m_numero;
    typed.titolo = m_title;
    typed.content = RichTextBridge::fromTextDocument(m_text);
    typed.libro_titolo = m_header.titolo;
    typed.libro_versione = m_header.versione;
    typed.libro_autore = m_header.autore;
    applyTyped(*copy, typed, m_doc->linkSymbols());
    return copy;
}

bool EditSession::apply()
{
    const QString key = m_typedKey;
    if (key.isEmpty())
        return false;
    Operation operation(*this);
    // A number typed over the one shown must not silently replace another paragraph, nor
    // create one the field cannot go back to.
    ApplyResult result = store(key);
    bool backToShown = false;
    if (result.status == ApplyResult::Status::NeedsReplaceConfirmation) {
        backToShown =
            !UserDialogs::instance().confirmDefaultNo(UserDialogs::Icon::Question, result.message);
        if (!backToShown)
            result = store(key, true);
    } else if (result.status == ApplyResult::Status::NumberOutOfRange) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        backToShown = true;
    }
    if (backToShown) {
        setCurrent(m_numero, Move::Quiet); // the field names the paragraph held again
        result = store(m_typedKey);
    }
    return result.status == ApplyResult::Status::Applied;
}

ApplyResult EditSession::store(const QString &key, bool replaceConfirmed)
{
    ParagraphInput input;
    input.key = key;
    input.heldNumero = m_numero;
    input.titolo = m_title;
    // The text and the RTF come from one reading of the working copy, so they always agree.
    const rtf::Document content = RichTextBridge::fromTextDocument(m_text);
    input.testo = content.plainText(QStringLiteral("\r\n"));
    input.stream = rtf::write(content);
    input.replaceConfirmed = replaceConfirmed;
    // Only shown, the paragraph may still come back in the editor's own RTF: that is no step.
    input.authored = m_text->isUndoAvailable() || m_titleEdited;
    const TParagrafo *before = m_doc->book().listaParagrafi.byKey(key);
    const bool textChanged = !before || before->testo != input.testo;

    const ApplyResult result = m_doc->applyParagraph(input);
    if (result.status != ApplyResult::Status::Applied)
        return result;
    const TParagrafo *p = m_doc->book().listaParagrafi.byKey(result.key);
    // Stored over another paragraph, or new: the views go to its row.
    if (p->numero != m_numero || result.created) {
        m_numero = p->numero;
        m_currentPending = true;
    }
    m_typedKey = QString::number(m_numero);
    if (m_unapplied) {
        m_unapplied = false;
        // What was typed is the book's step now: the editor's own undo starts after it.
        m_text->clearUndoRedoStacks();
        Q_EMIT undoStateChanged();
    }
    Q_EMIT applied(result.key, textChanged, result.created);
    return result;
}

void EditSession::setCurrent(qint32 numero, Move how)
{
    // Only a paragraph of the book can be gone back to.
    if (how != Move::Quiet && numero != m_numero &&
        m_doc->book().listaParagrafi.find(m_numero) >= 0) {
        m_history.left(m_numero);
        Q_EMIT historyChanged();
    }
    m_numero = numero;
    m_typedKey = QString::number(numero);
    // Also for the same number: another book may have come in under it.
    m_currentPending = true;
}

void EditSession::load(int index, Move how)
{
    Operation operation(*this);
    const TParagrafo *p = m_doc->book().listaParagrafi.at(index);
    const bool was = m_loading;
    m_loading = true;
    m_title = p->titolo;
    m_titleEdited = false;
    m_unapplied = false;
    RichTextBridge::loadRtf(m_text, p->stream.isEmpty() ? p->testo : p->stream);
    setCurrent(p->numero, how);
    Q_EMIT loaded();
    m_loading = was;
}

void EditSession::startEmpty()
{
    Log(QStringLiteral("NuovoParagrafo"), QStringLiteral("NuovoParagrafo"), 3);
    const bool was = m_loading;
    m_loading = true;
    m_title.clear();
    m_titleEdited = false;
    m_unapplied = false;
    m_text->clear();
    Q_EMIT loaded();
    m_loading = was;
}

void EditSession::showKey(const QString &key, Move how)
{
    Operation operation(*this);
    const int pos = m_doc->book().listaParagrafi.find(key);
    if (pos < 0) {
        // A target that names no paragraph is held under its number, so that the next apply
        // creates it instead of overwriting the paragraph just left.
        qint32 numero = 0;
        if (ConvertiNumero(key, &numero))
            setCurrent(numero, how);
        startEmpty();
        return;
    }
    if (how != Move::Pick)
        Q_EMIT visited(key);
    load(pos, how);
}

void EditSession::goTo(const QString &key, Move how)
{
    Operation operation(*this);
    apply();
    showKey(key, how);
}

void EditSession::followLink(const QString &target)
{
    Operation operation(*this);
    apply();
    m_doc->setPreviousParagraph(m_numero);
    showKey(target, Move::Follow);
}

void EditSession::goBack()
{
    Operation operation(*this);
    apply();
    if (m_doc->book().paragrafoprec > 0)
        showKey(QString::number(m_doc->book().paragrafoprec), Move::Follow);
}

void EditSession::startNew()
{
    Operation operation(*this);
    apply();
    const qint32 numero = m_doc->primoLibero();
    if (numero > BookDocument::kMaxNumero) {
        const QString message = BookDocument::numberRangeMessage(numero);
        Log(QStringLiteral("numeroeditChange"), message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, message);
        return;
    }
    setCurrent(numero, Move::Pick);
    startEmpty();
}

void EditSession::deleteCurrent()
{
    Operation operation(*this);
    apply();
    const ListaParagrafi &lista = m_doc->book().listaParagrafi;
    if (lista.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da eliminare!")));
        return;
    }
    const int pos = lista.find(m_numero);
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
                                             QLatin1Char(' ') + QString::number(m_numero) +
                                             QLatin1Char('?')))
        return;
    m_doc->deleteParagraphs({key});
}

void EditSession::enterNumber()
{
    const QString text = m_typedKey;
    if (text.isEmpty())
        return;
    Operation operation(*this);
    qint32 typed = 0;
    if (!ConvertiNumero(text, &typed) || typed < 1 || typed > BookDocument::kMaxNumero) {
        const QString message = BookDocument::numberRangeMessage(typed);
        Log(QStringLiteral("numeroeditChange"), message, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, message);
        setCurrent(m_numero, Move::Quiet); // the field keeps naming the paragraph held
        return;
    }
    // What was typed into the paragraph held is kept before moving away from it.
    if (typed != m_numero && holdsSomething())
        store(QString::number(m_numero));
    showKey(text, Move::Follow);
    apply();
}

bool EditSession::holdsSomething() const
{
    return m_doc->book().listaParagrafi.find(m_numero) >= 0 || !m_title.isEmpty() ||
           !m_text->isEmpty();
}

void EditSession::walkHistory(bool forward)
{
    Operation operation(*this);
    apply();
    const auto exists = [this](qint32 n) { return m_doc->book().listaParagrafi.find(n) >= 0; };
    const qint32 target =
        forward ? m_history.forward(m_numero, exists) : m_history.back(m_numero, exists);
    if (target > 0)
        showKey(QString::number(target), Move::Quiet);
    Q_EMIT historyChanged();
}

void EditSession::historyBack()
{
    walkHistory(false);
}

void EditSession::historyForward()
{
    walkHistory(true);
}

void EditSession::clearHistory()
{
    m_history.clear();
    Q_EMIT historyChanged();
}

void EditSession::showFirst()
{
    Operation operation(*this);
    if (m_doc->book().listaParagrafi.isEmpty()) {
        startEmpty();
        setCurrent(m_numero, Move::Quiet);
    } else {
        load(0, Move::Quiet);
    }
}

void EditSession::reload()
{
    Operation operation(*this);
    const int pos = m_doc->book().listaParagrafi.find(m_numero);
    if (pos >= 0)
        load(pos, Move::Quiet);
    else
        startEmpty();
}

void EditSession::bookReplaced()
{
    Operation operation(*this);
    // The working copy belonged to the book before, or to its old numbers: nothing of it is
    // applied. Commands that replace the book applied it first.
    const Book &book = m_doc->book();
    const bool was = m_loading;
    m_loading = true;
    m_header = {book.libro_titolo, book.libro_versione, book.libro_autore};
    Q_EMIT headerLoaded();
    m_loading = was;
    if (m_doc->lastReplacement() == BookDocument::Replacement::OtherBook)
        m_numero = 1;
    showFirst();
    clearHistory(); // its numbers named another book, or those before a renumbering
}

void EditSession::paragraphsRemoved(const QStringList &keys)
{
    Q_UNUSED(keys);
    // An undo or redo says at its end what it changed, the paragraph held among it or not.
    if (m_doc->isRestoringStep())
        return;
    // The first paragraph shows, as after every rebuild of the grid; the one held may be gone.
    showFirst();
}

void EditSession::stepRestored(const QStringList &keys, bool header)
{
    Operation operation(*this);
    if (header) {
        const Book &book = m_doc->book();
        const bool was = m_loading;
        m_loading = true;
        m_header = {book.libro_titolo, book.libro_versione, book.libro_autore};
        Q_EMIT headerLoaded();
        m_loading = was;
    }
    const QString held = QString::number(m_numero);
    if (m_doc->book().listaParagrafi.find(m_numero) < 0) {
        if (keys.contains(held))
            showFirst(); // the paragraph held is gone again
    } else if (keys.contains(held)) {
        reload();
    }
}

bool EditSession::typingUndoable() const
{
    return m_unapplied && m_text->isUndoAvailable();
}

bool EditSession::canUndo() const
{
    return typingUndoable() || m_doc->canUndo() || m_unapplied;
}

bool EditSession::canRedo() const
{
    return m_text->isRedoAvailable() || m_doc->canRedo();
}

bool EditSession::undo()
{
    if (typingUndoable()) {
        m_text->undo();
        return true;
    }
    // What is still typed becomes the step taken back: a redo brings it again.
    return m_doc->undo();
}

bool EditSession::redo()
{
    if (m_text->isRedoAvailable()) {
        m_text->redo();
        return true;
    }
    return m_doc->redo();
}
