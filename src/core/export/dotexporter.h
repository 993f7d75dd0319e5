#pragma once

#include "core/export/exportcommon.h"

#include <QString>
#include <QStringList>

/** The DOT texts of one graph export: the plain graph and the block diagram. */
struct DotGraphs
{
    QString plain;
    QString block;
};

/**
 * The Graphviz export: the book's links (or the reading trace) as DOT text, coloured nodes for
 * fixed, empty, dead-end and traced paragraphs, and a block diagram that groups the arrows by the
 * title of their target. Quoted strings are escaped, so no title can break the file.
 */
class DotExporter
{
public:
    enum class Kind {
        /** Every link of every paragraph. */
        Book,
        /** From each trace entry to the next. */
        Trace,
    };

    /**
     * The two graphs. `trace` is the reading trace as recorded (keys as given); its paragraphs are
     * drawn black. For Kind::Trace the trace is also the list of nodes.
     */
    static DotGraphs EsportaFileGraphviz(const ListaParagrafi &lista, Kind kind,
                                         const QStringList &trace, int xdim, int ydim);

    /** `\` and `"` escaped for a quoted DOT string. */
    static QString escape(const QString &text);

    /** The most characters a label keeps: Graphviz refuses long strings and very wide nodes. */
    static constexpr qsizetype kMaxLabel = 200;
    /**
     * Any text as the inside of a quoted DOT string that Graphviz always reads and draws: line
     * breaks and tabs become blanks, other control characters (a NUL ends Graphviz's string, the
     * rest break its JSON and SVG) are dropped, a lone surrogate becomes U+FFFD, a text longer
     * than kMaxLabel is cut and ends in "...", and `\` and `"` are escaped.
     */
    static QString label(const QString &text);

    /** The three pictures drawn from a book, each with files of its own. */
    enum class Picture { Book, Trace, BookWithTrace };
    /**
     * The path each file of a picture is named after: the book graph takes the book file's
     * (BOOK.dot, BOOK.jpg), the trace map adds "_trace" and the whole book with the trace
     * "_overall", so that drawing one never overwrites another.
     */
    static QString pictureBase(const QString &filename, Picture picture);

    static QString dotPath(const QString &filename) { return filename + QStringLiteral(".dot"); }
    static QString blockPath(const QString &filename)
    {
        return filename + QStringLiteral("_block.dot");
    }
    static QString jpgPath(const QString &filename) { return filename + QStringLiteral(".jpg"); }

    /**
     * Writes the graph files beside the book: with `graphType` 0 the plain graph to BOOK.dot and
     * the block diagram to BOOK_block.dot, with 1 the block diagram to BOOK.dot. Windows-1252 when
     * the text is Latin-1, where the two agree (`*utf8` false), else UTF-8.
     */
    static ExportResult write(const QString &filename, const DotGraphs &graphs, int graphType,
                              bool *utf8 = nullptr);
};
