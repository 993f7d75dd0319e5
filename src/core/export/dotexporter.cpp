#include "dotexporter.h"

#include "model/links.h"
#include "model/listaparagrafi.h"
#include "model/win1252.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString colourLine(const TParagrafo &p, const QStringList &trace)
{
    const QString n = QString::number(p.numero);
    QString colour;
    if (p.fisso)
        colour = QStringLiteral("#FF0000");
    else if (p.testo.isEmpty())
        colour = QStringLiteral("#0000AA");
    else if (p.link_a[0] == 0)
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
    qint32 n = 0;
    if (ConvertiNumero(entry, &n))
        return QString::number(n);
    return QLatin1Char('"') + DotExporter::escape(entry) + QLatin1Char('"');
}

struct Section
{
    QString key;
    QStringList lines;
};

} // namespace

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

DotGraphs DotExporter::EsportaFileGraphviz(const ListaParagrafi &lista, Kind kind,
                                           const QStringList &trace, int xdim, int ydim)
{
    // The paragraphs drawn, in order; null for a trace entry that is no longer in the book.
    QList<const TParagrafo *> nodes;
    if (kind == Kind::Book) {
        for (int i = 0; i < lista.count(); ++i)
            nodes << lista.at(i);
    } else {
        for (const QString &entry : trace)
            nodes << lista.byKey(entry);
    }

    QString colours;
    for (const TParagrafo *p : std::as_const(nodes)) {
        if (p)
            colours += colourLine(*p, trace);
    }

    QString arrows;
    QList<Section> sections;
    const auto file = [&sections](const QString &key, const QString &line) {
        for (Section &s : sections) {
            if (s.key.compare(key, Qt::CaseInsensitive) == 0) {
                s.lines << line;
                return;
            }
        }
        sections << Section{key, {line}};
    };
    if (kind == Kind::Book) {
        for (const TParagrafo *p : std::as_const(nodes)) {
            const QString from =
                QStringLiteral("  ") + QString::number(p->numero) + QStringLiteral(" -> ");
            for (int slot = 0; slot < LINK_SLOTS_READ && p->link_a[size_t(slot)] != 0; ++slot) {
                const qint32 target = p->link_a[size_t(slot)];
                if (std::find(p->link_a.begin(), p->link_a.begin() + slot, target) !=
                    p->link_a.begin() + slot)
                    continue;
                const QString line = from + QString::number(target) + QLatin1Char(';');
                arrows += line + kCrLf;
                QString key;
                if (!p->titolo.isEmpty()) {
                    // A target no longer in the book has no title.
                    const int pos = lista.find(target);
                    key = pos < 0 ? QString() : lista.at(pos)->titolo;
                }
                file(key, line);
            }
        }
    } else {
        for (qsizetype i = 0; i + 1 < trace.size(); ++i)
            arrows += QStringLiteral("  ") + traceNode(trace.at(i)) + QStringLiteral(" -> ") +
                      traceNode(trace.at(i + 1)) + QLatin1Char(';') + kCrLf;
    }

    const QString size = QStringLiteral("size=\"") + QString::number(xdim) + QLatin1Char(',') +
                         QString::number(ydim) + QStringLiteral("\";");
    DotGraphs g;
    g.plain = QStringLiteral("digraph abstract {") + kCrLf + QStringLiteral("  ") + size + kCrLf +
              colours + arrows + QLatin1Char('}') + kCrLf;

    std::stable_sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) {
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
    QString block = QStringLiteral("digraph G {") + kCrLf + size + kCrLf + colours;
    const QString in5 = QString(5, QLatin1Char(' '));
    const QString in10 = QString(10, QLatin1Char(' '));
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Section &s = sections.at(i);
        if (s.key.isEmpty()) {
            for (const QString &line : s.lines)
                block += QStringLiteral("   ") + line + kCrLf;
            continue;
        }
        block += in5 + QStringLiteral("subgraph cluster") + QString::number(i) +
                 QStringLiteral(" {") + kCrLf;
        for (const QString &attribute :
             {QStringLiteral("node [style=filled,color=white]"), QStringLiteral("style=filled"),
              QStringLiteral("fillcolor=lightgrey"), QStringLiteral("color=black"),
              QStringLiteral("label = \"") + escape(s.key) + QLatin1Char('"'),
              QStringLiteral("labelfontsize=18"), QStringLiteral("labelfontname=Verdana")})
            block += in10 + attribute + kCrLf;
        for (const QString &line : s.lines)
            block += in10 + line + kCrLf;
        block += in5 + QLatin1Char('}') + kCrLf;
    }
    block += QLatin1Char('}') + kCrLf;
    g.block = block;
    return g;
}

ExportResult DotExporter::write(const QString &filename, const DotGraphs &graphs, int graphType,
                                bool *utf8)
{
    const bool wide =
        !exportutil::fitsWin1252(graphs.plain) || !exportutil::fitsWin1252(graphs.block);
    if (utf8)
        *utf8 = wide;
    const auto bytes = [wide](const QString &text) {
        return wide ? text.toUtf8() : win1252::encode(text);
    };
    ExportResult result;
    if (graphType == 1) {
        exportutil::writeFile(dotPath(filename), bytes(graphs.block), result);
    } else if (exportutil::writeFile(dotPath(filename), bytes(graphs.plain), result)) {
        exportutil::writeFile(blockPath(filename), bytes(graphs.block), result);
    }
    return result;
}
