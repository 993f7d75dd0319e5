/*
 * Offers completions while a mark is typed in the paragraph editor. Each edit of the editor's
 * document reaches textTyped. It asks typedMark whether the text before the cursor is an open
 * mark, filters the names from names() by the typed prefix, and shows the matches in the
 * completer's popup. Choosing one calls insertName, which checks the mark again and replaces the
 * typed prefix. The book's names are cached by kind until the document signals a change, while the
 * paragraph's own marks are read afresh on each call; m_typed and m_scores, set by textTyped, are
 * what insertName later relies on.
 */
#include "ui/editor/markcompleter.h"

#include "core/document/bookdocument.h"
#include "core/game/marks.h"
#include "core/game/vocabulary.h"
#include "ui/editor/paragraphedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocument>

namespace {

/** Longer than any name worth completing: past it, the `@` is no mark being typed. */
constexpr int kLongestName = 60;

// The symbols that may stand between the `@` and the name; typedMark keeps the one found as
// Typed::symbol.
bool isMarkSymbol(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'?' || c == u'!';
}

// Compares by game::nameKey, so the first spelling met wins; names() adds the book's names before
// the paragraph's, so the book's spelling is the one kept.
void addOnce(QStringList &list, const QString &name)
{
    const QString key = game::nameKey(name);
    for (const QString &n : std::as_const(list)) {
        if (game::nameKey(n) == key)
            return;
    }
    list.append(name);
}

} // namespace

MarkCompleter::MarkCompleter(BookDocument *document, ParagraphEdit *editor)
    : QObject(editor), m_document(document), m_editor(editor), m_completer(new QCompleter(this)),
      m_model(new QStringListModel(this))
{
    m_completer->setModel(m_model);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(editor);
    m_completer->popup()->setObjectName(QStringLiteral("markCompletions"));
    // Choosing a name in the popup, by click or by the Enter that ParagraphEdit leaves to the
    // popup, writes it into the editor.
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &MarkCompleter::insertName);
    // Every edit of the editor's text arrives here, and textTyped itself sorts out the edits that
    // are not typing.
    connect(editor->document(), &QTextDocument::contentsChange, this, &MarkCompleter::textTyped);
    // Any change to the book's paragraphs makes the next names() call read the book again instead
    // of using its cached lists.
    const auto forget = [this] { m_bookRead = false; };
    connect(document, &BookDocument::bookReplaced, this, forget);
    connect(document, &BookDocument::paragraphChanged, this, forget);
    connect(document, &BookDocument::paragraphsRemoved, this, forget);
    // With this, the editor passes Enter, Escape and Tab to the open popup instead of to the text.
    editor->setCompleter(m_completer);
}

MarkCompleter::Typed MarkCompleter::typedMark(const QString &block, int cursor)
{
    Typed typed;
    // Example: for block "take @+br" with cursor 9, the `@` is found at 5; an `@` more than
    // kLongestName characters back is ignored.
    const int at = int(block.lastIndexOf(u'@', cursor - 1));
    if (at < 0 || cursor - at > kLongestName)
        return typed;
    // The `@` must open a mark, not close one written before it.
    for (const game::Mark &m :
         game::readMarks(QStringView(block).left(at + 1), LinkSymbols()).marks) {
        // Example: for "@+key@" with the cursor just after it, the last `@` is at 5, and a mark
        // read up to it ends at 6, so nothing is offered.
        if (m.end == at + 1)
            return typed;
    }
    int nameStart = at + 1;
    // In the example, the `+` at 6 becomes the symbol and the name starts at 7 with prefix "br";
    // with no symbol it stays null, which names() takes as a score.
    if (nameStart < cursor && isMarkSymbol(block.at(nameStart)))
        typed.symbol = block.at(nameStart++);
    const QString prefix = block.mid(nameStart, cursor - nameStart);
    // A name of letters and blanks: a number, a sign or a link symbol means the name is done.
    for (const QChar c : prefix) {
        if (!(c.isLetter() || c == u' ' || c == u'\'' || c == u'-' || c.isMark()))
            return typed;
    }
    const qsizetype lead = prefix.size() - QStringView(prefix).trimmed().size();
    // An empty or all-blank prefix is no name being typed, and neither is one that starts with a
    // blank, such as "@ br".
    if (prefix.trimmed().isEmpty() || (lead > 0 && prefix.front().isSpace()))
        return typed;
    typed.inMark = true;
    typed.nameStart = nameStart;
    typed.prefix = prefix;
    return typed;
}

QStringList MarkCompleter::names(QChar symbol, QStringList *scores)
{
    // The book is read again only after a change has cleared m_bookRead, and its names are sorted
    // by kind into the three cached lists.
    if (!m_bookRead) {
        m_items.clear();
        m_codewords.clear();
        m_bookScores.clear();
        const game::BookMarks book =
            game::readBookMarks(m_document->book().listaParagrafi, m_document->linkSymbols());
        for (const game::GameName &n : book.vocabulary.names) {
            QStringList &list = n.kind == game::NameKind::Score      ? m_bookScores
                                : n.kind == game::NameKind::Codeword ? m_codewords
                                                                     : m_items;
            list.append(n.name);
        }
        m_bookRead = true;
    }
    // Works on copies, so the paragraph's marks added below never reach the cache; *scores always
    // receives both the book's and the paragraph's scores, whatever the symbol.
    QStringList items = m_items, codewords = m_codewords;
    *scores = m_bookScores;
    // The paragraph as typed, not yet applied.
    for (const game::Mark &m :
         game::readMarks(m_editor->toPlainText(), m_document->linkSymbols()).marks) {
        if (m.isNumeric())
            addOnce(*scores, m.name);
        else if (m.kind == game::MarkKind::Note)
            addOnce(codewords, m.name);
        else
            addOnce(items, m.name);
    }
    // `*` offers codewords, `+` and `-` offer items, and no symbol offers scores; `?` and `!` get
    // all three kinds merged, items first.
    if (symbol == u'*')
        return codewords;
    if (symbol == u'+' || symbol == u'-')
        return items;
    if (symbol.isNull())
        return *scores;
    QStringList all = items;
    for (const QString &n : std::as_const(codewords))
        addOnce(all, n);
    for (const QString &n : std::as_const(*scores))
        addOnce(all, n);
    return all;
}

void MarkCompleter::textTyped(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Only the author's typing at the cursor: not a paragraph loaded, nor an undo elsewhere.
    const QTextCursor cursor = m_editor->textCursor();
    // Example: typing "r" at 8 gives position 8 and added 1, and the cursor at 9 matches; text
    // inserted away from the cursor fails this test and hides the list.
    if (!m_editor->hasFocus() || added <= 0 || cursor.position() != position + added) {
        m_completer->popup()->hide();
        return;
    }
    const QTextBlock block = cursor.block();
    m_typed = typedMark(block.text(), cursor.position() - block.position());
    if (!m_typed.inMark) {
        m_completer->popup()->hide();
        return;
    }
    QStringList found;
    const QString typedKey = game::nameKey(m_typed.prefix);
    for (const QString &n : names(m_typed.symbol, &m_scores)) {
        const QString key = game::nameKey(n);
        // A name whose key equals the typed one is left out: with "brass key" typed whole, there
        // is nothing to add.
        if (key.startsWith(typedKey) && key != typedKey)
            found.append(n);
    }
    if (found.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_model->setStringList(found);
    // The model already holds only matches, so the completer's own prefix is cleared to show them
    // all, and the first row is selected so that Enter takes it.
    m_completer->setCompletionPrefix(QString());
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    QRect rect = m_editor->cursorRect();
    // Makes the popup as wide as its longest name plus a scroll bar, and places it at the caret.
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) +
                  m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void MarkCompleter::insertName(const QString &name)
{
    QTextCursor cursor = m_editor->textCursor();
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.position() - block.position();
    // The cursor may have moved since the list was shown, so the name is written only if a mark is
    // still open there.
    if (!typedMark(block.text(), inBlock).inMark)
        return;
    cursor.setPosition(block.position() + m_typed.nameStart);
    // Selects the typed prefix, so that the inserted name replaces it.
    cursor.setPosition(block.position() + inBlock, QTextCursor::KeepAnchor);
    bool score = false;
    for (const QString &s : std::as_const(m_scores))
        score = score || game::nameKey(s) == game::nameKey(name);
    // A score waits for its number; any other name closes its mark, unless already closed.
    const QString text = block.text();
    // Example: "@+br" becomes "@+brass key@"; if an `@` already follows the cursor, none is added
    // and the cursor steps over it; a score gets a blank instead, to wait for its number.
    const bool closed = inBlock < text.size() && text.at(inBlock) == u'@';
    cursor.insertText(name + (score    ? QStringLiteral(" ")
                              : closed ? QString()
                                       : QStringLiteral("@")));
    if (closed && !score)
        cursor.movePosition(QTextCursor::NextCharacter);
    m_editor->setTextCursor(cursor);
}
