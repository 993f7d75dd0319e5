#pragma once

#include <QObject>
#include <QStringList>

class BookDocument;
class ParagraphEdit;
class QCompleter;
class QStringListModel;

/**
 * Offers the names the book's game already uses while a mark is typed (`@+br` offers
 * "brass key"), so that one name is not written two ways. The list comes from the book and the
 * paragraph as typed; choosing a name writes it and closes the mark (a score gets a blank, for
 * its number).
 */
class MarkCompleter : public QObject
{
    Q_OBJECT

public:
    MarkCompleter(BookDocument *document, ParagraphEdit *editor);

    QCompleter *completer() const { return m_completer; }

    /** The mark being typed just before the cursor: its name's start and what is typed of it. */
    struct Typed
    {
        bool inMark = false;
        /** The mark's symbol: '+', '-', '*', '?', '!' or none (a score). */
        QChar symbol;
        /** Where the name starts in the block, and what of it is typed. */
        int nameStart = 0;
        QString prefix;
    };
    /** What of a mark stands in `block` before `cursor` (both in the block's own terms). */
    static Typed typedMark(const QString &block, int cursor);

private:
    void textTyped(int position, int removed, int added);
    void insertName(const QString &name);
    /** Every name of the game: the book's, then the paragraph's as typed. */
    QStringList names(QChar symbol, QStringList *scores);

    BookDocument *m_document;
    ParagraphEdit *m_editor;
    QCompleter *m_completer;
    QStringListModel *m_model;
    Typed m_typed;
    QStringList m_scores;
    /** The book's names by kind, read again after the book changes. */
    bool m_bookRead = false;
    QStringList m_items, m_codewords, m_bookScores;
};
