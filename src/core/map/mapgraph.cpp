#include "core/map/mapgraph.h"

#include "core/check/bookcheck.h"
#include "core/export/dotexporter.h"
#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"

#include <QSet>

#include <algorithm>

namespace {

// Wraps the text, as DotExporter::label gives it, in double quotes, for use as a DOT label or
// tooltip value.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + DotExporter::label(text) + QLatin1Char('"');
}

QString nodeAttributes(const MapStateLook &look, bool fixed, bool error)
{
    QStringList a;
    a << QStringLiteral("shape=") + look.shape;
    QString style = QStringLiteral("filled");
    // "filled" always stays so that the fill shows; a dashed or dotted outline is added to it,
    // e.g. "filled,dashed" for an empty paragraph.
    if (look.line != QLatin1String("solid"))
        style += QLatin1Char(',') + look.line;
    a << QStringLiteral("style=\"") + style + QLatin1Char('"');
    if (!look.fill.isEmpty()) {
        a << QStringLiteral("fillcolor=\"") + look.fill + QLatin1Char('"');
        a << QStringLiteral("fontcolor=\"") + look.text + QLatin1Char('"');
    }
    // A fixed paragraph gets a double outline and an error a thick outline in the error colour,
    // both on top of its state's look.
    if (fixed)
        a << QStringLiteral("peripheries=2");
    if (error)
        a << QStringLiteral("penwidth=3")
          << QStringLiteral("color=\"") + MapGraph::errorColour() + QLatin1Char('"');
    return a.join(QStringLiteral(", "));
}

} // namespace

QList<MapState> MapGraph::states()
{
    return {MapState::Start,   MapState::Final,       MapState::Deadly, MapState::Empty,
            MapState::DeadEnd, MapState::Unreachable, MapState::Normal};
}

// Fields in order: fill, text colour, shape, outline style and the legend text, which stays
// untranslated here and goes through TrMsg when drawn.
MapStateLook MapGraph::look(MapState state)
{
    // Okabe and Ito's palette: told apart by the common kinds of colour blindness.
    switch (state) {
    case MapState::Start:
        return {QStringLiteral("#0072B2"), QStringLiteral("#FFFFFF"), QStringLiteral("box"),
                QStringLiteral("solid"), QStringLiteral("Inizio")};
    case MapState::Final:
        // Black: white on this green would fall short of a readable contrast (3.4:1).
        return {QStringLiteral("#009E73"), QStringLiteral("#000000"), QStringLiteral("octagon"),
                QStringLiteral("solid"), QStringLiteral("Finale")};
    case MapState::Deadly:
        return {QStringLiteral("#000000"), QStringLiteral("#FFFFFF"), QStringLiteral("diamond"),
                QStringLiteral("solid"), QStringLiteral("Mortale")};
    case MapState::Empty:
        return {QStringLiteral("#F0E442"), QStringLiteral("#000000"), QStringLiteral("ellipse"),
                QStringLiteral("dashed"), QStringLiteral("Vuoto")};
    case MapState::DeadEnd:
        return {QStringLiteral("#E69F00"), QStringLiteral("#000000"), QStringLiteral("hexagon"),
                QStringLiteral("solid"), QStringLiteral("Vicolo cieco")};
    case MapState::Unreachable:
        return {QStringLiteral("#56B4E9"), QStringLiteral("#000000"), QStringLiteral("ellipse"),
                QStringLiteral("dotted"), QStringLiteral("Irraggiungibile")};
    case MapState::Normal:
        break;
    }
    // Normal, and any value the switch does not return for.
    return {QString(), QString(), QStringLiteral("ellipse"), QStringLiteral("solid"),
            QStringLiteral("Paragrafo")};
}

MapGraph MapGraph::build(const ListaParagrafi &lista, const LinkSymbols &symbols)
{
    // The states the game's search proves are not drawn: the marks are read, nothing searched.
    game::GameCheckOptions gameOptions;
    gameOptions.searchStates = false;
    const CheckResult check = CheckBook(lista, symbols, nullptr, gameOptions);
    QSet<qint32> unreachable, deadEnd, empty, error;
    // A finding of Error severity only marks the paragraph as an error and gives it no
    // Unreachable, DeadEnd or Empty state; findings without a paragraph shape no node.
    for (const CheckFinding &f : check.findings) {
        if (!f.hasParagraph)
            continue;
        if (f.severity == CheckSeverity::Error)
            error.insert(f.paragraph);
        else if (f.kind == CheckKind::Unreachable)
            unreachable.insert(f.paragraph);
        else if (f.kind == CheckKind::DeadEnd)
            deadEnd.insert(f.paragraph);
        else if (f.kind == CheckKind::Empty)
            empty.insert(f.paragraph);
    }

    MapGraph g;
    g.nodes.reserve(lista.count());
    QSet<MapEdge> seen;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        // Several paragraphs may share a number: only the first in list order makes a node, so its
        // title, fixed flag, finale and morte set that node.
        if (!g.m_index.contains(p.numero)) {
            MapNode n;
            n.numero = p.numero;
            n.titolo = p.titolo;
            n.fixed = p.fisso;
            n.error = error.contains(p.numero);
            // The first state that applies wins, so a start that is also final shows as start and
            // a deadly dead end shows as deadly; when none applies, the node keeps MapNode's own
            // state.
            if (check.hasStart && p.numero == check.start)
                n.state = MapState::Start;
            else if (p.finale)
                n.state = MapState::Final;
            else if (p.morte)
                n.state = MapState::Deadly;
            else if (empty.contains(p.numero))
                n.state = MapState::Empty;
            else if (deadEnd.contains(p.numero))
                n.state = MapState::DeadEnd;
            else if (unreachable.contains(p.numero))
                n.state = MapState::Unreachable;
            // m_index maps a number to its node's position in nodes; the edge loop and readGame
            // look nodes up through it.
            g.m_index.insert(p.numero, int(g.nodes.size()));
            g.nodes << n;
        }
    }
    // Arrows as the book graph draws them: every link (to 0 as well), each target once.
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        forEachLink(p, [&](qint32 target) {
            const MapEdge e{p.numero, target};
            // A link to a number with no paragraph draws no arrow, and seen keeps one arrow per
            // source and target pair across every paragraph of a number: two links from 4 to 9
            // give one arrow.
            if (!g.m_index.contains(e.to) || seen.contains(e))
                return;
            seen.insert(e);
            g.edges << e;
        });
    }
    // The check found the names only if some paragraph holds a mark: else nothing more is read.
    if (!check.game.names.isEmpty())
        g.readGame(lista, symbols, seen);
    return g;
}

// Reads marks.paragraphs by list position i, so it must follow lista's order; the marks of every
// paragraph sharing a number go to that number's single node.
void MapGraph::readGame(const ListaParagrafi &lista, const LinkSymbols &symbols,
                        const QSet<MapEdge> &seen)
{
    const game::BookMarks marks = game::readBookMarks(lista, symbols);
    vocabulary = marks.vocabulary;
    const auto addOnce = [](QStringList &list, const QString &text) {
        if (!list.contains(text))
            list << text;
    };
    QSet<qint32> guardedFrom;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        const QList<game::Mark> &read = marks.paragraphs[size_t(i)].marks;
        if (read.isEmpty())
            continue;
        MapNode &node = nodes[m_index.value(p.numero)];
        for (const game::Mark &mark : read) {
            const QString text = game::markText(mark);
            // A condition with link >= 0 belongs to one link of the paragraph, so the paragraph
            // may have guarded arrows.
            if (mark.isCondition()) {
                addOnce(node.tests, text);
                if (mark.link >= 0)
                    guardedFrom.insert(p.numero);
            } else if (mark.kind == game::MarkKind::Lose ||
                       (mark.kind == game::MarkKind::Add && mark.value < 0)) {
                addOnce(node.takes, text);
            } else {
                addOnce(node.gives, text);
            }
        }
    }
    if (guardedFrom.isEmpty())
        return;
    // Every link of a paragraph that guards some, each copy of a shared number too: an arrow is
    // guarded only when no link it stands for is open.
    QSet<MapEdge> open;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        if (!guardedFrom.contains(p.numero))
            continue;
        // conditions[k] holds the texts of the conditions on the paragraph's k-th link; a link
        // without any has an empty list or lies past the end.
        QList<QStringList> conditions; // by link, as the marks count links
        for (const game::Mark &mark : marks.paragraphs[size_t(i)].marks) {
            if (!mark.isCondition() || mark.link < 0)
                continue;
            if (conditions.size() <= mark.link)
                conditions.resize(mark.link + 1);
            conditions[mark.link] << game::markText(mark);
        }
        int link = 0;
        // link counts only valid link tokens, the way mark.link counts links, so the k-th such
        // token meets conditions[k].
        ScanLinks(p.testo, symbols.in, symbols.out, [&](const LinkToken &token) {
            if (token.kind != LinkToken::Kind::Link || !token.valid)
                return true;
            const MapEdge e{p.numero, token.value};
            if (link < conditions.size() && !conditions.at(link).isEmpty()) {
                QStringList &texts = guards[e];
                const QString text = conditions.at(link).join(QLatin1Char(' '));
                if (!texts.contains(text))
                    texts << text;
            } else {
                open.insert(e);
            }
            ++link;
            return true;
        });
    }
    // Example: paragraph 5 holds <7> twice, the first under a test and the second without, so 5->7
    // is in open, its guard is dropped and the arrow is drawn solid. Guards on a pair that drew no
    // arrow, such as a link to a missing paragraph, are dropped as well.
    for (auto it = guards.begin(); it != guards.end();) {
        if (open.contains(it.key()) || !seen.contains(it.key()))
            it = guards.erase(it);
        else
            ++it;
    }
}

// Lists each paragraph that gains, loses or tests the name once, in first-met order: gainedIn {3,
// 5}, lostIn {5, 9} and testedIn {3} give 3, 5, 9. An unknown name gives an empty list.
QList<qint32> MapGraph::paragraphsOf(QStringView name) const
{
    const int at = vocabulary.indexOf(name);
    if (at < 0)
        return {};
    const game::GameName &found = vocabulary.names.at(at);
    QList<qint32> out;
    QSet<qint32> met;
    for (const QList<qint32> *list : {&found.gainedIn, &found.lostIn, &found.testedIn})
        for (qint32 numero : *list)
            if (!met.contains(numero)) {
                met.insert(numero);
                out << numero;
            }
    return out;
}

QString MapGraph::toDot(const DotOptions &options) const
{
    QString dot;
    // Only a capacity hint: about 80 characters a node, 20 an arrow and 2000 for the header and
    // legend.
    dot.reserve(nodes.size() * 80 + edges.size() * 20 + 2000);
    dot += QLatin1String("digraph map {\n");
    // outputorder=edgesfirst draws the arrows beneath the nodes.
    dot +=
        QLatin1String("  graph [rankdir=TB, nodesep=0.25, ranksep=0.5, outputorder=edgesfirst];\n");
    dot += QLatin1String("  node [shape=ellipse, style=filled, fillcolor=\"#FFFFFF\", "
                         "fontcolor=\"#000000\", fontname=\"Helvetica\", fontsize=12, "
                         "width=0.55, height=0.35, margin=\"0.04,0.02\"];\n");
    dot += QLatin1String("  edge [color=\"#606060\", arrowsize=0.6];\n");
    for (const MapNode &n : nodes) {
        dot += QLatin1String("  ");
        dot += QString::number(n.numero);
        dot += QLatin1String(" [");
        dot += nodeAttributes(look(n.state), n.fixed, n.error);
        // The title goes only into the tooltip; the node's label stays its number, which Graphviz
        // shows by default.
        if (!n.titolo.isEmpty()) {
            dot += QLatin1String(", tooltip=");
            dot += quoted(n.titolo);
        }
        dot += QLatin1String("];\n");
    }
    for (const MapNode &n : nodes) {
        // The start on top, alone, even when a loop leads back to it.
        if (n.state == MapState::Start) {
            dot += QLatin1String("  { rank=source; ") + QString::number(n.numero) +
                   QLatin1String("; }\n");
            // Only the first start node met is ranked as the source.
            break;
        }
    }
    for (const MapEdge &e : edges) {
        dot += QLatin1String("  ");
        dot += QString::number(e.from);
        dot += QLatin1String(" -> ");
        dot += QString::number(e.to);
        const auto guard = guards.constFind(e);
        // A guarded arrow is dashed, with the texts of its guards as its tooltip.
        if (guard != guards.cend())
            dot += QLatin1String(" [style=dashed, tooltip=") +
                   quoted(guard->join(QStringLiteral(" / "))) + QLatin1Char(']');
        dot += QLatin1String(";\n");
    }
    if (options.legend) {
        // Sample nodes named apart from any paragraph number, in one row.
        dot += QLatin1String("  subgraph cluster_legend {\n    label=") +
               quoted(TrMsg(QStringLiteral("Legenda"))) +
               QLatin1String("; fontname=\"Helvetica\"; color=\"#A0A0A0\"; rank=same;\n");
        QStringList names;
        const auto sample = [&](const QString &name, const QString &label,
                                const QString &attributes) {
            names << name;
            dot += QLatin1String("    ") + name + QLatin1String(" [label=") + quoted(label) +
                   QLatin1String(", ") + attributes + QLatin1String("];\n");
        };
        const QList<MapState> all = states();
        for (MapState s : all) {
            const MapStateLook l = look(s);
            sample(QStringLiteral("legend_%1").arg(int(s)), TrMsg(l.legend),
                   nodeAttributes(l, false, false));
        }
        // The fixed and error samples use the Normal look, adding only their extra outline.
        sample(QStringLiteral("legend_fixed"), TrMsg(fixedLegend()),
               nodeAttributes(look(MapState::Normal), true, false));
        sample(QStringLiteral("legend_error"), TrMsg(errorLegend()),
               nodeAttributes(look(MapState::Normal), false, true));
        // Invisible edges chain the samples in states order, then fixed and error, so that they
        // keep that order in their row.
        dot += QLatin1String("    edge [style=invis];\n    ") + names.join(QLatin1String(" -> ")) +
               QLatin1String(";\n  }\n");
    }
    dot += QLatin1String("}\n");
    return dot;
}
