#include "spellhighlighter.h"

#include "spelling/spellchecker.h"

#include <QSignalBlocker>
#include <QTextDocument>

namespace {

QTextCharFormat misspeltFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker,
                                   const LinkSymbols &symbols)
    : QSyntaxHighlighter(document), m_checker(checker), m_symbols(symbols)
{
    if (m_checker)
        connect(m_checker, &SpellChecker::changed, this, &SpellHighlighter::refresh);
    // Highlight now, quietly: this also cancels the pass Qt queues for a document with text,
    // which would not be quiet.
    refresh();
}

void SpellHighlighter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    refresh();
}

void SpellHighlighter::setLinkSymbols(const LinkSymbols &symbols)
{
    m_symbols = symbols;
    refresh();
}

void SpellHighlighter::refresh()
{
    if (!document())
        return;
    // QSyntaxHighlighter::rehighlight() ends with the document's contentsChanged, which an editor
    // takes for the author's typing.
    const QSignalBlocker blocker(document());
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_enabled || !m_checker)
        return;
    static const QTextCharFormat format = misspeltFormat();
    for (const SpellWord &w : m_checker->misspelledWords(text, m_symbols))
        setFormat(int(w.pos), int(w.length), format);
}
