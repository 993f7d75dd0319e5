#pragma once

#include "core/model/bookfile.h"

#include <QPointer>
#include <QSyntaxHighlighter>

class SpellChecker;

/**
 * Underlines, red and wavy, the words of a document the spell-check does not know, and colours
 * its game marks (`@+brass key@`; a piece meant as one and malformed, dotted). What it shows
 * lives in the layout only: the document's formats, and so the RTF stored from it, never change,
 * and highlighting again never tells the document's listeners that its content changed.
 *
 * A long block (a pasted chapter on one line) is not read whole at every key: it keeps what it
 * found, and a change is read again from the blank before it to the blank after it, with the
 * link notation around it.
 */
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker,
                     const LinkSymbols &symbols = LinkSymbols());

    /** Off: no underline at all (the spell-check setting); the marks stay coloured. */
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /** The link symbols in use: their notation is never underlined. */
    void setLinkSymbols(const LinkSymbols &symbols);
    /** Highlights every block again, quietly (see the class comment). */
    void refresh();

    /** Blocks at least this long are read again only around a change. */
    static constexpr int kLongBlock = 2000;

protected:
    void highlightBlock(const QString &text) override;

private:
    class CheckedBlock;
    void showMarks(const QString &text);
    /** Reads the whole of a long block and keeps what it found in `block`. */
    void checkWhole(const QString &text, CheckedBlock *block) const;
    /** Brings what `block` found up to `text`, reading only around the change. */
    void checkChange(const QString &text, CheckedBlock *block) const;

    QPointer<SpellChecker> m_checker;
    LinkSymbols m_symbols;
    bool m_enabled = true;
    /** Counts the changes that make every word read again: language, lists, symbols. */
    quint64 m_generation = 0;
};
