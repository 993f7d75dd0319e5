/*
 * Turns the paragraph list into two Graphviz DOT texts and writes them to disk.
 * EsportaFileGraphviz takes its nodes from the whole book or from the trace entries, and colours
 * them through colourLine. It builds the arrows once and also files each book arrow into a section
 * named after a title. The sections are then sorted and written as grey clusters of the block
 * diagram. label and escape make any text fit inside a quoted DOT string. pictureBase and write
 * choose the file names and pick Windows-1252 or UTF-8 for the saved bytes.
 */
#include "core/export/dotexporter.h"

#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/text/win1252.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The colour rules have a priority: fixed (red) beats empty text (blue), which beats no links
// (green). A traced paragraph is always black. Trace entries are compared as text, so only an
// entry spelled exactly like the number matches. For example, a fixed paragraph 12 that is also
// traced gives "12 [color="#000000", ...]". A paragraph that matches no rule gives an empty string
// and therefore no line.
QString colourLine(const TParagrafo &p, const QSet<QString> &trace)
{
    const QString n = QString::number(p.numero);
    QString colour;
    if (p.fisso)
        colour = QStringLiteral("#FF0000");
    else if (p.testo.isEmpty())
        colour = QStringLiteral("#0000AA");
    else if (linkCount(p) == 0)
        colour = QStringLiteral("#00AA00");
    if (trace.contains(n))
        colour = QStringLiteral("#000000");
    if (colour.isEmpty())
        return QString();
    return n + QStringLiteral(" [color=\"") + colour +
           QStringLiteral("\", style=filled, fontcolor=\"#FFFFFF\"]") + kCrLf;
}

/** A trace entry as a node: its number, or the entry quoted when it is none. */
QString traceNode(const QString &entry)
{
    // When ConvertiNumero reads the entry as a number, the node is written the way QString::number
    // writes it, so it joins the node drawn for that paragraph. Any other entry becomes a quoted,
    // cleaned label.
    qint32 n = 0;
    if (ConvertiNumero(entry, &n))
        return QString::number(n);
    return QLatin1Char('"') + DotExporter::label(entry) + QLatin1Char('"');
}

// One cluster of the block diagram. key keeps the spelling seen first, and lines holds the arrows
// filed under it.
struct Section
{
    QString key;
    QString folded; // the key without letter case, for lookup and order
    QStringList lines;
};

} // namespace

// Each backslash and double quote gets a backslash in front; every other character is kept. For
// example, a"b\c becomes a\"b\\c.
QString DotExporter::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Builds the cleaned text one character at a time. Dropped control characters do not count toward
// kMaxLabel. The text is escaped only at the end, so the escaped result can be longer than
// kMaxLabel.
QString DotExporter::label(const QString &text)
{
    const QLatin1String ellipsis("...");
    QString clean;
    clean.reserve(qMin(text.size(), kMaxLabel + 1));
    bool cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Reaching the limit with input still left marks the label as cut. A text of exactly 200
        // kept characters ends the loop first and is not cut.
        if (clean.size() >= kMaxLabel) {
            cut = true;
            break;
        }
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A surrogate pair that would go past the limit stops the walk, so the pair is never
            // split.
            if (clean.size() + 2 > kMaxLabel) {
                cut = true;
                break;
            }
            clean += c;
            clean += text.at(++i);
        } else if (c.isSurrogate()) {
            clean += QChar::ReplacementCharacter;
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            clean += QLatin1Char(' ');
        } else if (c.category() != QChar::Other_Control) {
            clean += c;
        }
    }
    if (cut) {
        // For example, with 250 plain characters the walk stops at 200, keeps 197 and adds "...",
        // giving 200 in all.
        clean.truncate(kMaxLabel - ellipsis.size());
        // Cutting at 197 can leave the high half of a pair at the end; it is dropped so no lone
        // surrogate remains.
        if (!clean.isEmpty() && clean.back().isHighSurrogate())
            clean.chop(1);
        clean += ellipsis;
    }
    return escape(clean);
}

DotGraphs DotExporter::EsportaFileGraphviz(const ListaParagrafi &lista, Kind kind,
                                           const QStringList &trace, int xdim, int ydim)
{
    // The paragraphs drawn, in order; null for a trace entry that is no longer in the book.
    QList<const TParagrafo *> nodes;
    // In a book graph every node is a real paragraph. In a trace graph, byKey can give null for an
    // entry that no longer exists.
    if (kind == Kind::Book) {
        for (int i = 0; i < lista.count(); ++i)
            nodes << lista.at(i);
    } else {
        for (const QString &entry : trace)
            nodes << lista.byKey(entry);
    }

    const QSet<QString> traced(trace.begin(), trace.end());
    QString colours;
    for (const TParagrafo *p : std::as_const(nodes)) {
        if (p)
            colours += colourLine(*p, traced);
    }

    QString arrows;
    arrows.reserve(nodes.size() * 48);
    std::vector<Section> sections;
    QHash<QString, qsizetype> sectionOfKey;   // by case-folded key
    QHash<qint32, qsizetype> sectionOfTarget; // a target always files under its own title
    // Finds or creates the section for a title, keyed by its case-folded form. For example,
    // "Forest" and then "forest" share one section labelled "Forest".
    const auto sectionFor = [&](const QString &key) {
        const QString folded = key.toCaseFolded();
        const auto it = sectionOfKey.constFind(folded);
        if (it != sectionOfKey.constEnd())
            return *it;
        sections.push_back(Section{key, folded, {}});
        const qsizetype index = qsizetype(sections.size()) - 1;
        sectionOfKey.insert(folded, index);
        return index;
    };
    // The index of the section with an empty key, created the first time an untitled source
    // paragraph needs it. A target with no title, or one missing from the book, folds to the same
    // section.
    qsizetype untitled = -1;
    if (kind == Kind::Book) {
        for (const TParagrafo *p : std::as_const(nodes)) {
            const QString from =
                QStringLiteral("  ") + QString::number(p->numero) + QStringLiteral(" -> ");
            // Every link, to 0 as well, each target once.
            const QList<qint32> targets = DistinctTargets(*p);
            for (const qint32 target : targets) {
                const QString line = from + QString::number(target) + QLatin1Char(';');
                arrows += line + kCrLf;
                qsizetype section;
                // An arrow from an untitled paragraph stays outside any cluster; an arrow from a
                // titled paragraph is filed under its target's title.
                if (p->titolo.isEmpty()) {
                    if (untitled < 0)
                        untitled = sectionFor(QString());
                    section = untitled;
                } else {
                    // Caches each target's section, so lista.find runs once per target rather than
                    // once per arrow.
                    const auto known = sectionOfTarget.constFind(target);
                    if (known != sectionOfTarget.constEnd()) {
                        section = *known;
                    } else {
                        // A target no longer in the book has no title.
                        const int pos = lista.find(target);
                        section = sectionFor(pos < 0 ? QString() : lista.at(pos)->titolo);
                        sectionOfTarget.insert(target, section);
                    }
                }
                sections[size_t(section)].lines << line;
            }
        }
    } else {
        // For a trace, one arrow runs from each entry to the next: n entries give n-1 arrows, and
        // a single entry gives none. sections stays empty, so the block diagram of a trace carries
        // only its node colours.
        for (qsizetype i = 0; i + 1 < trace.size(); ++i)
            arrows += QStringLiteral("  ") + traceNode(trace.at(i)) + QStringLiteral(" -> ") +
                      traceNode(trace.at(i + 1)) + QLatin1Char(';') + kCrLf;
    }

    // For example, xdim 10 and ydim 7 give size="10,7";.
    const QString size = QStringLiteral("size=\"") + QString::number(xdim) + QLatin1Char(',') +
                         QString::number(ydim) + QStringLiteral("\";");
    DotGraphs g;
    g.plain = QStringLiteral("digraph abstract {") + kCrLf + QStringLiteral("  ") + size + kCrLf +
              colours + arrows + QLatin1Char('}') + kCrLf;

    // Folded keys are unique, so the sort gives a plain alphabetical order, with the empty key
    // first. Cluster numbers come from the sorted index, so each cluster number is unique.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section &a, const Section &b) { return a.folded < b.folded; });
    QString block = QStringLiteral("digraph G {") + kCrLf + size + kCrLf + colours;
    const QString in5 = QString(5, QLatin1Char(' '));
    const QString in10 = QString(10, QLatin1Char(' '));
    QString clusterHead, clusterTail;
    for (const char *attribute :
         {"node [style=filled,color=white]", "style=filled", "fillcolor=lightgrey", "color=black"})
        clusterHead += in10 + QLatin1String(attribute) + kCrLf;
    for (const char *attribute : {"labelfontsize=18", "labelfontname=Verdana"})
        clusterTail += in10 + QLatin1String(attribute) + kCrLf;
    block.reserve(arrows.size() * 2 + sections.size() * 200);
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section &s = sections[i];
        // The untitled section is written as bare arrows with a three-space indent and no cluster;
        // it still uses up an index number.
        if (s.key.isEmpty()) {
            for (const QString &line : s.lines)
                block += QStringLiteral("   ") + line + kCrLf;
            continue;
        }
        block += in5;
        block += QLatin1String("subgraph cluster");
        block += QString::number(i);
        block += QLatin1String(" {\r\n");
        block += clusterHead;
        block += in10;
        block += QLatin1String("label = \"");
        block += label(s.key);
        block += QLatin1String("\"\r\n");
        block += clusterTail;
        for (const QString &line : s.lines) {
            block += in10;
            block += line;
            block += kCrLf;
        }
        block += in5;
        block += QLatin1String("}\r\n");
    }
    block += QLatin1Char('}') + kCrLf;
    g.block = block;
    return g;
}

// Picture::Book falls through to the unchanged path. For example, "/b/book" with Trace gives
// "/b/book_trace".
QString DotExporter::pictureBase(const QString &filename, Picture picture)
{
    switch (picture) {
    case Picture::Book:
        break;
    case Picture::Trace:
        return filename + QStringLiteral("_trace");
    case Picture::BookWithTrace:
        return filename + QStringLiteral("_overall");
    }
    return filename;
}

ExportResult DotExporter::write(const QString &filename, const DotGraphs &graphs, int graphType,
                                bool *utf8)
{
    // Graphviz reads a single-byte file as Latin-1 (-Gcharset=latin1): a Windows-1252 letter of
    // 0x80-0x9F (’ “ ” € ...) would show as a control code, so such a text goes in UTF-8.
    const auto latin1 = [](const QString &text) {
        // A character passes only below 0x80 or in 0xA0–0xFF. For example, é (U+00E9) passes,
        // while € (U+20AC) or any 0x80–0x9F code makes the whole export UTF-8.
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() > 0x9F && c.unicode() <= 0xFF);
        });
    };
    // One encoding covers both graphs, so the plain and block files always match each other.
    const bool wide = !latin1(graphs.plain) || !latin1(graphs.block);
    if (utf8)
        *utf8 = wide;
    const auto bytes = [wide](const QString &text) {
        return wide ? text.toUtf8() : win1252::encode(text);
    };
    ExportResult result;
    // Any graphType other than 1 takes the two-file path. There, the block file is written only if
    // the plain file was written.
    if (graphType == 1) {
        exportutil::writeFile(dotPath(filename), bytes(graphs.block), result);
    } else if (exportutil::writeFile(dotPath(filename), bytes(graphs.plain), result)) {
        exportutil::writeFile(blockPath(filename), bytes(graphs.block), result);
    }
    return result;
}
