#include "ui/spelling/spellhighlighter.h"

#include "core/game/marks.h"
#include "core/spelling/spellchecker.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalBlocker>
#include <QTextDocument>

#include <cstring>

namespace {

QTextCharFormat misspeltFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

/** How many characters `a` and `b` share at their start. */
qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    constexpr qsizetype kChunk = 1024; // whole chunks compared by memcmp, then one by one
    qsizetype i = 0;
    while (i + kChunk <= n && std::memcmp(a.data() + i, b.data() + i, kChunk * sizeof(QChar)) == 0)
        i += kChunk;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

/** How many characters `a` and `b` share at their end, at most `limit`. */
qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    constexpr qsizetype kChunk = 1024;
    qsizetype i = 0;
    while (i + kChunk <= limit &&
           std::memcmp(a.data() + a.size() - i - kChunk, b.data() + b.size() - i - kChunk,
                       kChunk * sizeof(QChar)) == 0)
        i += kChunk;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

/** A link symbol or a mark's `@`: typed or taken away, it may pair every later one anew. */
bool holdsSymbol(QStringView text, const LinkSymbols &symbols)
{
    return text.contains(symbols.in) || text.contains(symbols.out) ||
           text.contains(QLatin1Char('@'));
}

} // namespace

/** What a long block was last found to hold, in the layout's own per-block data. */
class SpellHighlighter::CheckedBlock : public QTextBlockUserData
{
public:
    QString text;
    SpellSpans links;
    /** The unknown words' places in `text`, in order: start, length. */
    QList<std::pair<qsizetype, qsizetype>> misspelt;
    quint64 generation = 0;
};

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
    ++m_generation; // what long blocks kept was found under other rules
    // QSyntaxHighlighter::rehighlight() ends with the document's contentsChanged, which an editor
    // takes for the author's typing.
    const QSignalBlocker blocker(document());
    rehighlight();
}

void SpellHighlighter::showMarks(const QString &text)
{
    // A readable pair on either palette: dark teal on a light page, light teal on a dark one.
    const bool dark = QGuiApplication::palette().color(QPalette::Base).lightness() < 128;
    QTextCharFormat mark;
    mark.setForeground(dark ? QColor(0x80, 0xcb, 0xc4) : QColor(0x00, 0x5f, 0x56));
    QTextCharFormat problem;
    problem.setUnderlineStyle(QTextCharFormat::DotLine);
    problem.setUnderlineColor(dark ? QColor(0xff, 0xb7, 0x4d) : QColor(0xb2, 0x3c, 0x00));
    const game::ParagraphMarks found = game::readMarks(text, m_symbols);
    for (const game::Mark &m : found.marks)
        setFormat(int(m.start), int(m.end - m.start), mark);
    for (const game::MarkProblem &p : found.problems) {
        // A condition with no link after it is a mark all the same: coloured, not underlined.
        if (p.kind != game::MarkProblem::Kind::NoLinkAfter)
            setFormat(int(p.start), int(p.end - p.start), problem);
    }
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (game::mayHaveMarks(text))
        showMarks(text);
    if (!m_enabled || !m_checker || !m_checker->hasDictionary()) {
        setCurrentBlockUserData(nullptr);
        return;
    }
    static const QTextCharFormat format = misspeltFormat();
    if (text.size() < kLongBlock) {
        setCurrentBlockUserData(nullptr);
        for (const SpellWord &w : m_checker->misspelledWords(text, m_symbols))
            setFormat(int(w.pos), int(w.length), format);
        return;
    }
    auto *block = static_cast<CheckedBlock *>(currentBlockUserData());
    if (!block || block->generation != m_generation) {
        block = new CheckedBlock;
        setCurrentBlockUserData(block);
        checkWhole(text, block);
    } else {
        checkChange(text, block);
    }
    for (const auto &[pos, length] : std::as_const(block->misspelt))
        setFormat(int(pos), int(length), format);
}

void SpellHighlighter::checkWhole(const QString &text, CheckedBlock *block) const
{
    block->text = text;
    block->generation = m_generation;
    block->links = SpellLinkSpans(text, m_symbols);
    block->misspelt.clear();
    for (const SpellWord &w : SplitSpellWords(text, block->links, 0, text.size())) {
        if (!m_checker->isCorrect(w.word))
            block->misspelt.append({w.pos, w.length});
    }
}

void SpellHighlighter::checkChange(const QString &text, CheckedBlock *block) const
{
    const QString &old = block->text;
    const qsizetype oldSize = old.size();
    const qsizetype size = text.size();
    const qsizetype prefix = commonPrefix(old, text);
    if (prefix == oldSize && prefix == size)
        return; // highlighted again, unchanged
    const qsizetype suffix = commonSuffix(old, text, qMin(oldSize, size) - prefix);
    // What changed: old [prefix, oldEnd) became text [prefix, newEnd).
    const qsizetype oldEnd = oldSize - suffix;
    const qsizetype newEnd = size - suffix;
    const qsizetype delta = size - oldSize;
    // A link symbol typed or taken away may pair every later symbol differently.
    if (holdsSymbol(QStringView(old).mid(prefix, oldEnd - prefix), m_symbols) ||
        holdsSymbol(QStringView(text).mid(prefix, newEnd - prefix), m_symbols)) {
        checkWhole(text, block);
        return;
    }
    // The piece read again: the change and any link notation it touches, old or new...
    qsizetype from = prefix;
    qsizetype to = newEnd;
    const SpellSpans links = SpellLinkSpans(text, m_symbols);
    // Where an old span's symbols stand now: none of them was in the changed text.
    const auto moved = [prefix, delta](const std::pair<qsizetype, qsizetype> &span) {
        const auto at = [prefix, delta](qsizetype c) { return c < prefix ? c : c + delta; };
        return std::pair<qsizetype, qsizetype>(at(span.first), at(span.second - 1) + 1);
    };
    SpellSpans untouchedNew;
    SpellSpans untouchedOld;
    for (const auto &span : links) {
        if (span.first <= newEnd && span.second >= prefix) {
            from = qMin(from, span.first);
            to = qMax(to, span.second);
        } else {
            untouchedNew.append(span);
        }
    }
    for (const auto &span : std::as_const(block->links)) {
        const auto now = moved(span);
        if (span.first <= oldEnd && span.second >= prefix) {
            from = qMin(from, now.first);
            to = qMax(to, now.second);
        } else {
            untouchedOld.append(now);
        }
    }
    // ...for the notation elsewhere depends on nothing else; were it otherwise, read it all.
    if (untouchedNew != untouchedOld) {
        checkWhole(text, block);
        return;
    }
    // ...widened to the blanks around it: a word, and what decides whether it is one to check,
    // never reaches across a blank.
    while (from > 0 && !text.at(from - 1).isSpace())
        --from;
    while (to < size && !text.at(to).isSpace())
        ++to;

    QList<std::pair<qsizetype, qsizetype>> misspelt;
    misspelt.reserve(block->misspelt.size() + 4);
    qsizetype i = 0;
    const qsizetype count = block->misspelt.size();
    for (; i < count && block->misspelt.at(i).first < from; ++i)
        misspelt.append(block->misspelt.at(i));
    for (const SpellWord &w : SplitSpellWords(text, links, from, to)) {
        if (!m_checker->isCorrect(w.word))
            misspelt.append({w.pos, w.length});
    }
    const qsizetype oldTo = to - delta; // the same blank in the old text
    for (; i < count; ++i) {
        const auto &[pos, length] = block->misspelt.at(i);
        if (pos >= oldTo)
            misspelt.append({pos + delta, length});
    }
    block->text = text;
    block->links = links;
    block->misspelt = std::move(misspelt);
}
