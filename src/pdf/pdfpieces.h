#pragma once

#include "core/export/exportcommon.h"
#include "core/export/gameprint.h"
#include "core/rtf/rtfdocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>
#include <memory>

class QTextDocument;
class TParagrafo;

/**
 * The book as the PDF lays it out: the title page and every paragraph as blocks (the number, the
 * title, each line of the body), each one HTML element in form (the layout is given it as Qt would
 * read it), and every block cut into pieces that no document has to hold more of than it safely
 * can.
 */
namespace pdfpieces {

/**
 * `text` with a zero-width space between the letters of every word longer than `longest`
 * characters, so that it can break anywhere. Qt looks for a line's break up to the end of the word
 * it stands in, which makes a long word cost the square of its length; a word that long never fits
 * a line and breaks anywhere all the same. Combining marks and surrogate pairs stay with their
 * letter.
 */
QString breakLongWords(const QString &text, qsizetype longest);

/** The same across the runs of a line, where a word may run over several formats; the text of a
 * link stays whole. */
void breakLongWords(QList<rtf::Run> &runs, qsizetype longest);

/**
 * Where `text` is cut into pieces of at most `longest` characters: after the end of a sentence or
 * a blank when one lies in the second half of the piece, else between two letters. The end of
 * each piece, in order: the last is the length of `text`.
 */
QList<qsizetype> cuts(QStringView text, qsizetype longest);

struct Limits
{
    /** Words longer than this are given places to break. */
    qsizetype longestWord = 200;
    /** A block longer than this is cut into pieces. */
    qsizetype longestPiece = 20000;
    /** Fewest characters a line holds, to count how high a piece may get. */
    qsizetype lineChars = 10;
};

/** A block: an element of its own in the layout. */
struct Block
{
    QString tag;          // h1, h2 or p
    QString attributes;   // its class, as ` class="title"`
    QString text;         // a number's or title's text
    QList<rtf::Run> runs; // a line of the body, every link a run of its own
    bool body = false;
    qsizetype length = 0;
};

/** A stretch of a block, from one character to another. */
struct Piece
{
    int block = 0;
    qsizetype from = 0;
    qsizetype to = 0;
    /** How much room it may take, in characters: its own and a line's worth for each of its
     * lines' breaks and for its margins. */
    qsizetype cost = 0;
};

/** The title page or a paragraph, in pieces. */
struct Model
{
    QList<Block> blocks;
    QList<Piece> pieces;
    /** The first pieces (the number and the title, or the title's first piece) that never end a
     * page without the line after them. */
    int keep = 0;
    /** The first pieces that always go into the same document: those kept and the next. */
    int head = 1;

    /** The piece as an HTML element; a piece that continues a block, or goes on in the next,
     * has no margin on that side. Links are titled spans leading to `href`'s address. */
    QString html(int piece, const LinkSymbols &symbols,
                 const std::function<QString(qint32)> &href) const;
    /** An element of the same format as the piece that holds a blank: where it would begin is
     * where the piece's first line would stand. */
    QString stub(int piece) const;
    /** The opening tag of the piece's element, with its class and margins. */
    QString openTag(int piece) const;
};

/** The style sheet of the elements html() writes. */
QString styleSheet();

/** The stub that stands for a paragraph's number: a heading that holds a blank. */
QString numberStub();

/**
 * Writes pieces into a document as QTextDocument::setHtml() reads their html() and stub(): the
 * same blocks, text and formats, without the HTML, whose reading would cost as much as laying the
 * text out. Each format is Qt's own, read once from a sample of its element; blanks fold as HTML
 * folds them, and what escaping leaves out is left out.
 */
class DocumentWriter
{
public:
    /** `prepare` readies an empty document as the ones written to are (default font and style
     * sheet): the samples are read in one readied the same way. */
    explicit DocumentWriter(std::function<void(QTextDocument &)> prepare);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter &) = delete;
    DocumentWriter &operator=(const DocumentWriter &) = delete;

    /** Writes into the empty `doc`, as one edit that end() closes. */
    void begin(QTextDocument &doc);
    void end();

    /** As setHtml() reads model.html(piece, symbols, href). */
    void piece(const Model &model, int piece, const LinkSymbols &symbols,
               const std::function<QString(qint32)> &href);
    /** As setHtml() reads model.stub(piece). */
    void stub(const Model &model, int piece);
    /** As setHtml() reads numberStub(). */
    void numberStub();

private:
    struct Style
    {
        QTextBlockFormat block;
        QTextCharFormat blockChar;
        QTextCharFormat text; // the format of text straight inside the element
    };

    const Style &style(const QString &open, const QString &close);
    const QTextCharFormat &runFormat(const QString &open, const QString &close,
                                     const rtf::CharFormat &format, const LinkSymbols &symbols);
    const QTextCharFormat &linkFormat(const QString &open, const QString &close,
                                      const LinkSymbols &symbols);
    QTextCharFormat sampleFormat(const QString &open, const QString &close, const QString &inner);
    void startBlock(const Style &style);
    void text(QStringView text, const QTextCharFormat &format, bool lineBreaks);

    std::function<void(QTextDocument &)> m_prepare;
    std::unique_ptr<QTextDocument> m_sample;
    QHash<QString, Style> m_styles;
    QHash<QString, QTextCharFormat> m_formats;
    QTextCursor m_cursor;
    bool m_first = true;
    /** Whether a blank here would fold away: at the start of a block, after a blank or a break. */
    bool m_fold = true;
    QString m_buffer;
};

/** The title page: the title, the author and the version as the e-book has them. */
Model titlePage(const ExportBook &book, const Limits &limits);

/** The adventure sheet: its heading, then the scores, items and codewords under theirs. */
Model sheetPage(const gameprint::Sheet &sheet, const gameprint::Words &words, const Limits &limits);

/** A paragraph: its number, its title when it has one, and the lines of its body, its game
 * marks printed as `printing` says. */
Model paragraph(const TParagrafo &p, const LinkSymbols &symbols, const Limits &limits,
                const gameprint::Printing &printing = gameprint::Printing());

} // namespace pdfpieces
