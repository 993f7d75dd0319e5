#pragma once

#include "model/bookfile.h"

#include <QPointer>
#include <QSyntaxHighlighter>

class SpellChecker;

/**
 * Underlines, red and wavy, the words of a document the spell-check does not know. The underline
 * lives in the layout only: the document's formats, and so the RTF stored from it, never change,
 * and highlighting again never tells the document's listeners that its content changed.
 */
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker,
                     const LinkSymbols &symbols = LinkSymbols());

    /** Off: no underline at all (the spell-check setting). */
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /** The link symbols in use: their notation is never underlined. */
    void setLinkSymbols(const LinkSymbols &symbols);
    /** Highlights every block again, quietly (see the class comment). */
    void refresh();

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<SpellChecker> m_checker;
    LinkSymbols m_symbols;
    bool m_enabled = true;
};
