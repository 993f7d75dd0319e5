// The Graphviz export: colours, arrows, sections and their clusters, the trace graph, escaping,
// the files, the map's guarded arrows, and a real `dot` rendering a small book (skipped when
// Graphviz is absent).

#include "bookbuilder.h"
#include "testenv.h"

#include "core/export/dotexporter.h"
#include "core/export/dotrunner.h"
#include "core/map/mapgraph.h"
#include "core/map/maplayout.h"
#include "core/model/book.h"
#include "core/model/links.h"
#include "core/text/win1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Adds a paragraph through BookBuilder and optionally marks it fixed; the pointer is returned so
// callers can change it further.
TParagrafo *add(Book &book, qint32 n, const QString &testo, const QString &titolo = QString(),
                bool fisso = false)
{
    TParagrafo &p = BookBuilder::addParagraph(book, n, testo, titolo);
    p.fisso = fisso;
    return &p;
}

// The exact line the exporter writes for a filled node; for example, colour(1, "#FF0000") gives 1
// [color="#FF0000", style=filled, fontcolor="#FFFFFF"].
QString colour(int n, const char *rgb)
{
    return QString::number(n) + QStringLiteral(" [color=\"") + QLatin1String(rgb) +
           QStringLiteral("\", style=filled, fontcolor=\"#FFFFFF\"]");
}

// With latin1 set, the runner passes a Latin-1 charset option to dot, as the argument check in
// dotFailureIsReported shows.
DotJob job(const QString &program, const QString &dot, const QString &out, bool latin1,
           int timeoutMs)
{
    DotJob j;
    j.program = program;
    j.dotFile = dot;
    j.outFile = out;
    j.latin1 = latin1;
    j.timeoutMs = timeoutMs;
    return j;
}

/** An executable shell script standing in for Graphviz. */
QString fakeGraphviz(const QString &dir, const QByteArray &body)
{
    return writeScript(dir + QStringLiteral("/fake-dot"), body);
}

// Joins with CRLF and ends with one, matching the exporter's line ends.
QString lines(const QStringList &l)
{
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

/** The real dot's JSON of a DOT file, or an empty object (with the failure) when it fails. */
QJsonObject dotJson(const QString &program, const QString &dotFile, bool latin1, QString *failure)
{
    // There is no output file, so dot's result comes back on standard output.
    DotJob j = job(program, dotFile, QString(), latin1, 60000);
    j.format = QStringLiteral("json0");
    const DotRunner::Result r = DotRunner::run(j);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.output, &error);
    *failure = !r.ok ? r.detail : doc.isObject() ? QString() : error.errorString();
    return doc.object();
}

/** The labels of the clusters in dot's JSON. */
QStringList clusterLabels(const QJsonObject &json)
{
    QStringList out;
    const QJsonArray objects = json.value(QLatin1String("objects")).toArray();
    for (const QJsonValue &o : objects) {
        // Clusters are the objects whose names start with "cluster"; their labels are collected in
        // order.
        if (o.toObject()
                .value(QLatin1String("name"))
                .toString()
                .startsWith(QLatin1String("cluster")))
            out << o.toObject().value(QLatin1String("label")).toString();
    }
    return out;
}

// The map graph's arrows as from and to pairs with the default link symbols; repeated arrows
// collapse into one.
QSet<QPair<int, int>> mapArrows(const Book &book)
{
    QSet<QPair<int, int>> out;
    const MapGraph g = MapGraph::build(book.listaParagrafi, LinkSymbols());
    for (const MapEdge &e : g.edges)
        out.insert({e.from, e.to});
    return out;
}

} // namespace

class TstDotExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainGraph();
    void colours();
    void sectionsAndClusters();
    void traceGraph();
    void labelsAreEscapedAndMissingParagraphsTolerated();
    void linksToZeroAreDrawn_data();
    void linksToZeroAreDrawn();
    void hostileTitlesGiveFilesDotReads_data();
    void hostileTitlesGiveFilesDotReads();
    void filesByGraphType();
    void realDotRendersAPicture();
    void dotFailureIsReported();
    void runnerOutcomes_data();
    void runnerOutcomes();
    void sfdpLaysOutALargeBook();
    void mapDashesGuardedArrows();
};

void TstDotExport::plainGraph()
{
    Book book;
    // Paragraph 1 is fixed with two links; 2 links to 3 twice and back to 1; 3 is empty.
    add(book, 1, QStringLiteral("<2> <3>"), QString(), true);
    add(book, 2, QStringLiteral("<3> <3> <1>"));
    add(book, 3, QString());
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    // Fixed paragraph 1 takes #FF0000, empty paragraph 3 takes #0000AA, and 2 gets no colour. The
    // repeated 2 -> 3 is written once, in the order the links appear.
    QCOMPARE(g.plain, lines({"digraph abstract {", "  size=\"40,40\";", colour(1, "#FF0000"),
                             colour(3, "#0000AA"), "  1 -> 2;", "  1 -> 3;", "  2 -> 3;",
                             "  2 -> 1;", "}"}));
    // The block file has its own graph name, an unindented size line and arrows indented five
    // spaces.
    QCOMPARE(g.block,
             lines({"digraph G {", "size=\"40,40\";", colour(1, "#FF0000"), colour(3, "#0000AA"),
                    "     1 -> 2;", "     1 -> 3;", "     2 -> 3;", "     2 -> 1;", "}"}));
}

void TstDotExport::colours()
{
    Book book;
    add(book, 1, QStringLiteral("nessun link")); // green
    add(book, 2, QString(), QString(), true);    // fixed and empty: red
    add(book, 3, QStringLiteral("vai al <1>"));  // no colour
    add(book, 4, QStringLiteral("vai al <1>"));  // traced: black
    add(book, 5, QString(), QString(), true);    // fixed, traced: black
    // Traced paragraphs 4 and 5 are drawn #000000 even though 5 is fixed and empty; the size 30 by
    // 20 goes into the size line.
    const DotGraphs g = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, DotExporter::Kind::Book, {"4", "5"}, 30, 20);
    // Only the start is checked: node lines in paragraph order, then the arrows.
    QVERIFY(g.plain.startsWith(
        lines({"digraph abstract {", "  size=\"30,20\";", colour(1, "#00AA00"),
               colour(2, "#FF0000"), colour(4, "#000000"), colour(5, "#000000"), "  3 -> 1;"})));
}

void TstDotExport::sectionsAndClusters()
{
    Book book;
    // Only one cluster appears, holding 4 -> 5, 5 -> 8 and 8 -> 5, while 4 -> 6 and 7 -> 5 stay
    // outside it; "Foresta" gets no cluster of its own.
    add(book, 4, QStringLiteral("<5> <6>"), QStringLiteral("Foresta"));
    add(book, 5, QStringLiteral("x <8>"), QStringLiteral("Castello"));
    add(book, 6, QStringLiteral("y"));
    add(book, 7, QStringLiteral("<5>"));
    add(book, 8, QStringLiteral("<5>"), QStringLiteral("castello"));
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    // Lines inside a cluster are indented ten spaces.
    const QString in10(10, QLatin1Char(' '));
    // 5 -> 8 files under 8's title "castello", which shares one section with "Castello" (met
    // first).
    QVERIFY(g.block.endsWith(
        lines({"     4 -> 6;", "     7 -> 5;", "     subgraph cluster1 {",
               in10 + "node [style=filled,color=white]", in10 + "style=filled",
               in10 + "fillcolor=lightgrey", in10 + "color=black", in10 + "label = \"Castello\"",
               in10 + "labelfontsize=18", in10 + "labelfontname=Verdana", in10 + "  4 -> 5;",
               in10 + "  5 -> 8;", in10 + "  8 -> 5;", "     }", "}"})));

    // A single titled paragraph without links gives no subgraph at all.
    Book none;
    add(none, 1, QStringLiteral("solo testo"), QStringLiteral("T"));
    QVERIFY(
        !DotExporter::EsportaFileGraphviz(none.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40)
             .block.contains(QLatin1String("subgraph")));
}

void TstDotExport::traceGraph()
{
    Book book;
    add(book, 1, QStringLiteral("<5> <9>"));
    add(book, 5, QStringLiteral("<1>"));
    add(book, 9, QStringLiteral("fine"));
    // In a trace, each listed entry gets a black node line, repeats included, and arrows join
    // consecutive entries.
    const DotGraphs g = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, DotExporter::Kind::Trace, {"1", "5", "1", "9"}, 40, 40);
    QCOMPARE(g.plain, lines({"digraph abstract {", "  size=\"40,40\";", colour(1, "#000000"),
                             colour(5, "#000000"), colour(1, "#000000"), colour(9, "#000000"),
                             "  1 -> 5;", "  5 -> 1;", "  1 -> 9;", "}"}));
    // The block graph of a trace has no arrows.
    QVERIFY(!g.block.contains(QLatin1String("->")));
}

void TstDotExport::labelsAreEscapedAndMissingParagraphsTolerated()
{
    Book book;
    add(book, 1, QStringLiteral("<2> <3>"), QStringLiteral("Da qui"));
    add(book, 2, QStringLiteral("x"), QStringLiteral("Il \"ponte\" \\ rotto"));
    add(book, 4, QStringLiteral("<1>"));
    // Paragraph 3 was deleted: its arrow stays, with no title; a trace entry gone stays uncoloured.
    const DotGraphs g = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, DotExporter::Kind::Book, {"1", "3", "x\"y"}, 40, 40);
    // In the cluster label, a quote becomes \" and a backslash becomes \\.
    QVERIFY(g.block.contains(QLatin1String("label = \"Il \\\"ponte\\\" \\\\ rotto\"")));
    QVERIFY(g.block.contains(QLatin1String("\r\n     1 -> 3;\r\n")));
    QVERIFY(!g.plain.contains(QLatin1String("3 [color")));
    const DotGraphs t = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, DotExporter::Kind::Trace, {"1", "3", "x\"y"}, 40, 40);
    // In a trace, an entry that is not a number is written in quotes, with its own quote escaped.
    QVERIFY(t.plain.contains(QLatin1String("  3 -> \"x\\\"y\";")));
    // escape doubles backslashes and puts a backslash before each quote, so a\b"c becomes a\\b\"c.
    QCOMPARE(DotExporter::escape(QStringLiteral("a\\b\"c")), QStringLiteral("a\\\\b\\\"c"));
}

void TstDotExport::linksToZeroAreDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arrows");
    // Each row lists the arrows expected from paragraph 1, in the order first seen, with repeats
    // dropped.
    QTest::newRow("0 first") << "Vai al <0> o al <1200> o al <2>."
                             << QStringList{"  1 -> 0;", "  1 -> 1200;", "  1 -> 2;"};
    QTest::newRow("0 alone") << "Torna al <0>." << QStringList{"  1 -> 0;"};
    QTest::newRow("0 between repeats")
        << "<2> <0> <2> <0> <1200>" << QStringList{"  1 -> 2;", "  1 -> 0;", "  1 -> 1200;"};
}

void TstDotExport::linksToZeroAreDrawn()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arrows);
    // A link to 0 is a link like any other: it neither ends the paragraph's links nor leaves it
    // drawn as one without links.
    Book book;
    add(book, 0, QStringLiteral("Prologo."));
    add(book, 1, text);
    add(book, 2, QStringLiteral("Fine."));
    add(book, 1200, QStringLiteral("Appendice."));
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    QVERIFY(g.plain.contains(lines(arrows)));
    // The number of arrows equals the expected list, so there are no extra or repeated arrows.
    QCOMPARE(g.plain.count(QLatin1String(" -> ")), arrows.size());
    // Paragraph 1 has links, so it must not get the colour of a paragraph without links.
    QVERIFY(!g.plain.contains(colour(1, "#00AA00")));
    QSet<QPair<int, int>> expected;
    for (const QString &a : arrows)
        expected.insert({1, a.section(QLatin1String(" -> "), 1).chopped(1).toInt()});
    // The map graph must see exactly the same links as the export.
    QCOMPARE(mapArrows(book), expected);
}

void TstDotExport::hostileTitlesGiveFilesDotReads_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // what the picture shows
    QTest::addColumn<bool>("utf8");
    // Labels over kMaxLabel keep kMaxLabel - 3 characters and then "...", so the cut label is
    // exactly kMaxLabel long.
    const QString x200 = QString(DotExporter::kMaxLabel - 3, QLatin1Char('x')) + "...";
    const QChar han(0x4E2D);
    // A NUL is dropped from the label.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "ab" << false;
    // ASCII and C1 control characters are all removed.
    QTest::newRow("control characters") << QString::fromUtf8("a\x01"
                                                             "b\x1b"
                                                             "c\x7f"
                                                             "d\u0085"
                                                             "e\x1f")
                                        << "abcde" << false;
    // CR and LF each become one space, and the tab one space too.
    QTest::newRow("line breaks and tabs") << "a\r\nb\tc"
                                          << "a  b c" << false;
    // The text stays as written; escaping is compared separately, through escape(shown).
    QTest::newRow("quotes and backslashes") << "Il \"ponte\" \\ rotto \\N \\"
                                            << "Il \"ponte\" \\ rotto \\N \\" << false;
    // A title far over the limit is cut, and plain letters need no UTF-8.
    QTest::newRow("over Graphviz's 16,384 characters")
        << QString(20000, QLatin1Char('x')) << x200 << false;
    // Characters, not bytes, are counted when cutting, and wide characters force the UTF-8 file.
    QTest::newRow("wide letters, cut")
        << QString(300, han) << QString(DotExporter::kMaxLabel - 3, han) + "..." << true;
    // Each unpaired surrogate becomes U+FFFD, which also forces UTF-8.
    QTest::newRow("lone surrogates")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
        << QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral("b") +
               QChar(QChar::ReplacementCharacter)
        << true;
    // The title is kMaxLabel + 2 characters long, and the cut at kMaxLabel - 3 would split the
    // surrogate pair, so the whole pair goes and "..." follows the x's.
    QTest::newRow("a pair at the cut")
        << QString(DotExporter::kMaxLabel - 4, QLatin1Char('x')) + QString::fromUtf8("😀yyyy")
        << QString(DotExporter::kMaxLabel - 4, QLatin1Char('x')) + "..." << false;
    // These marks exist in Windows-1252 but not in Latin-1, so the files are written as UTF-8.
    QTest::newRow("Windows-1252 punctuation, in UTF-8 for Graphviz")
        << QString::fromUtf8("L’antro “buio” – 5 €") << QString::fromUtf8("L’antro “buio” – 5 €")
        << true;
    // Accented letters within Latin-1 keep the single-byte files.
    QTest::newRow("Latin-1") << QString::fromUtf8("Città perché")
                             << QString::fromUtf8("Città perché") << false;
}

void TstDotExport::hostileTitlesGiveFilesDotReads()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(bool, utf8);
    // label() must equal the escaped expected text, so cleaning and cutting come before escaping.
    QCOMPARE(DotExporter::label(title), DotExporter::escape(shown));

    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed (scripts/install-deps.sh installs graphviz)");
    // The title labels the cluster of the arrows into its paragraph, and is the map's tooltip.
    Book book;
    add(book, 1, QStringLiteral("<2>"), QStringLiteral("Inizio"));
    add(book, 2, QStringLiteral("Fine."), title);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("hostile"));
    const QString base = dir + QStringLiteral("/h.rfx");
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    // wide starts as the opposite of the expected answer, so the check that follows proves write()
    // set it.
    bool wide = !utf8;
    QVERIFY(DotExporter::write(base, g, 0, &wide).ok);
    QCOMPARE(wide, utf8);
    QString failure;
    for (const QString &file : {DotExporter::dotPath(base), DotExporter::blockPath(base)}) {
        // dot is told the file is Latin-1 exactly when write() chose single bytes.
        const QJsonObject json = dotJson(dot, file, !wide, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(file + ": " + failure));
        // Graphviz keeps the label as written and reads "\\" as one backslash when drawing.
        if (file == DotExporter::blockPath(base))
            QCOMPARE(clusterLabels(json), QStringList{QString(shown).replace(
                                              QLatin1String("\\"), QLatin1String("\\\\"))});
    }

    // The map's own graph, legend and all, and the layout read back from it.
    const QString mapDot = writeBytes(
        dir + QStringLiteral("/map.dot"),
        MapGraph::build(book.listaParagrafi, LinkSymbols()).toDot(MapGraph::DotOptions()).toUtf8());
    // The map's graph is written as UTF-8, so dot reads it without a Latin-1 option.
    const QJsonObject json = dotJson(dot, mapDot, false, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    MapLayout layout;
    // The JSON is serialised again so that MapLayout parses it from bytes, as it would dot's raw
    // output.
    QVERIFY2(MapLayout::fromJson(QJsonDocument(json).toJson(), layout, &failure),
             qPrintable(failure));
    // Both paragraphs get a position despite the title.
    QCOMPARE(layout.nodes.size(), 2);
}

void TstDotExport::filesByGraphType()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("files"));
    Book book;
    add(book, 1, QStringLiteral("<2>"), QStringLiteral("Città"));
    add(book, 2, QStringLiteral("x"), QStringLiteral("Perché"));
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    const QString base = dir + QStringLiteral("/a.rfx");
    // utf8 starts true, so the false result proves write() cleared it.
    bool utf8 = true;
    // Graph type 0 writes the plain graph to base.dot and the block graph to base_block.dot. Both
    // are in Windows-1252 while every title fits.
    QVERIFY(DotExporter::write(base, g, 0, &utf8).ok);
    QVERIFY(!utf8);
    QCOMPARE(readBytes(base + ".dot"), win1252::encode(g.plain));
    QCOMPARE(readBytes(base + "_block.dot"), win1252::encode(g.block));

    const QString other = dir + QStringLiteral("/b.rfx");
    // Graph type 1 writes the block graph to base.dot and no _block file.
    QVERIFY(DotExporter::write(other, g, 1, &utf8).ok);
    QCOMPARE(readBytes(other + ".dot"), win1252::encode(g.block));
    QVERIFY(!QFile::exists(other + "_block.dot"));

    // One Greek letter outside Windows-1252 switches the whole write to UTF-8.
    book.listaParagrafi.at(1)->titolo = QStringLiteral("Ωmega");
    const DotGraphs wide =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    QVERIFY(DotExporter::write(base, wide, 0, &utf8).ok);
    QVERIFY(utf8);
    QCOMPARE(readBytes(base + "_block.dot"), wide.block.toUtf8());

    // In a directory that does not exist the write fails; failedPath names the .dot file, and the
    // encoding out-parameter may be omitted.
    const ExportResult failed = DotExporter::write(dir + QStringLiteral("/no/c.rfx"), g, 0);
    QVERIFY(!failed.ok);
    QVERIFY(failed.failedPath.endsWith(QLatin1String("/no/c.rfx.dot")));
}

void TstDotExport::realDotRendersAPicture()
{
    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed (scripts/install-deps.sh installs graphviz)");
    const QString dir = TestEnv::current().makeDir(QStringLiteral("render"));
    Book book;
    add(book, 1, QStringLiteral("<2> <3>"), QStringLiteral("Città"), true);
    add(book, 2, QStringLiteral("<3>"), QStringLiteral("Perché \"sì\""));
    add(book, 3, QString());
    const QString base = dir + QStringLiteral("/r.rfx");
    // One small book covers the fixed, traced and empty colours and a title with accents and
    // quotes.
    const DotGraphs g = DotExporter::EsportaFileGraphviz(book.listaParagrafi,
                                                         DotExporter::Kind::Book, {"2"}, 40, 40);
    // Both graph types must give a file that dot can render.
    for (const int graphType : {0, 1}) {
        bool utf8 = true;
        QVERIFY(DotExporter::write(base, g, graphType, &utf8).ok);
        // Removes any old picture, so the check sees only this run's output.
        QFile::remove(base + ".jpg");
        const DotRunner::Result r = DotRunner::run(
            job(dot, DotExporter::dotPath(base), DotExporter::jpgPath(base), !utf8, 60000));
        QVERIFY2(r.ok, qPrintable(r.detail));
        // The picture must start with the format's opening bytes, not merely exist.
        QVERIFY(readBytes(base + ".jpg").startsWith("\xff\xd8"));
    }

    // The same through the asynchronous runner.
    QFile::remove(base + ".jpg");
    // The asynchronous runner reports through finished, with the Result as the signal's first
    // argument.
    DotRunner runner;
    QSignalSpy spy(&runner, &DotRunner::finished);
    QVERIFY(runner.start(
        job(dot, DotExporter::dotPath(base), DotExporter::jpgPath(base), true, 60000)));
    // isRunning is already true when start() returns.
    QVERIFY(runner.isRunning());
    QVERIFY(spy.wait(60000));
    QVERIFY(spy.first().first().value<DotRunner::Result>().ok);
    QVERIFY(QFile::exists(base + ".jpg"));
}

void TstDotExport::dotFailureIsReported()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("fail"));
    // An arrow without a target is a syntax error for dot.
    const QString bad = writeBytes(dir + QStringLiteral("/bad.dot"), "digraph { 1 -> ; }\r\n");
    const DotRunner::Result missing =
        DotRunner::run(job(dir + QStringLiteral("/no-such-dot"), bad, dir + "/x.jpg", true, 10000));
    // A program that does not exist fails before running and is flagged notStarted.
    QVERIFY(!missing.ok);
    QVERIFY(missing.notStarted);

    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed");
    // A real dot on the bad file starts, then fails, and its error text ends up in detail.
    const DotRunner::Result r = DotRunner::run(job(dot, bad, dir + "/x.jpg", true, 60000));
    QVERIFY(!r.ok);
    QVERIFY(!r.notStarted);
    QVERIFY2(r.detail.contains(QLatin1String("syntax error")), qPrintable(r.detail));
    // No progress log (-v): only Graphviz's own errors reach the author.
    QVERIFY2(!r.detail.contains(QLatin1String("Activated plugin")), qPrintable(r.detail));
    // The charset option comes only for Latin-1 jobs, then the input and the format. -o is joined
    // to the output path in one argument, so a space in the path needs no quoting.
    QCOMPARE(DotRunner::arguments(job(dot, QStringLiteral("a.dot"), "a b.jpg", true, 1)),
             (QStringList{"-Gcharset=latin1", "a.dot", "-Tjpg", "-oa b.jpg"}));
    DotJob json = job(dot, QStringLiteral("a.dot"), QString(), false, 1);
    json.format = QStringLiteral("json");
    json.layout = DotRunner::fallbackLayout();
    // With no output file no -o is passed, and the fallback layout puts -Ksfdp first.
    QCOMPARE(DotRunner::arguments(json), (QStringList{"-Ksfdp", "a.dot", "-Tjson"}));
}

void TstDotExport::runnerOutcomes_data()
{
    // The stand-in writes its picture as Graphviz would, to the path after -o.
    const QByteArray writeOut =
        "for a in \"$@\"; do case \"$a\" in -o*) printf x > \"${a#-o}\";; esac; done\n";
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hidden");
    using O = DotRunner::Result::Outcome;
    // Each row gives the stub's script, whether the job has an output file, the expected outcome,
    // text that detail must start with, and text it must not contain.
    QTest::newRow("picture") << writeOut << true << int(O::Ok) << QString() << QString();
    // With no output file, the stub's standard output becomes the result's output.
    QTest::newRow("layout on standard output") << QByteArray("echo '{\"objects\": []}'\n") << false
                                               << int(O::Ok) << QString() << QString();
    // Forty progress lines, an error line, then exit 3. detail starts with the exit message
    // followed by only the last three lines, so progress 37 is left out.
    QTest::newRow("exit status, last lines only")
        << QByteArray("i=0; while [ $i -lt 40 ]; do echo \"progress $i\" >&2; i=$((i+1)); done\n"
                      "echo 'Error: line 3 is wrong' >&2\nexit 3\n")
        << true << int(O::ExitStatus)
        << "Graphviz è terminato con il codice di errore 3.\nprogress 38\nprogress 39\n"
           "Error: line 3 is wrong"
        << "progress 37";
    // The stub kills itself with SIGSEGV, which counts as a crash.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << true << int(O::Crashed)
                           << "Graphviz si è interrotto in modo anomalo." << QString();
    // Exiting 0 without writing the picture is NoOutput.
    QTest::newRow("no picture") << QByteArray("exit 0\n") << true << int(O::NoOutput)
                                << "Graphviz non ha scritto il file" << QString();
    // The sleep outlasts the one-second limit that runnerOutcomes sets; exec makes sleep the very
    // process that gets stopped.
    QTest::newRow("time limit") << QByteArray("exec sleep 30\n") << true << int(O::TimedOut)
                                << "Graphviz ha superato il tempo massimo ed è stato fermato (1 s)."
                                << QString();
}

void TstDotExport::runnerOutcomes()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, toFile);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    QFETCH(QString, hidden);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("outcomes"));
    const QString program = fakeGraphviz(dir, script);
    const QString out = toFile ? dir + QStringLiteral("/out.jpg") : QString();
    QFile::remove(out);
    // A limit of 1000 ms, so the time-limit row ends quickly.
    const DotJob j = job(program, dir + QStringLiteral("/g.dot"), out, true, 1000);
    // The job runs once synchronously and once through start(); both results must meet the same
    // expectations.
    DotRunner::Result results[2] = {DotRunner::run(j), {}};
    DotRunner runner;
    QSignalSpy spy(&runner, &DotRunner::finished);
    // The synchronous run may have written the file, so it is removed and the second run must
    // write its own.
    QFile::remove(out);
    QVERIFY(runner.start(j));
    // Ten seconds is ample for the stub, including its one-second timeout.
    QVERIFY(spy.wait(10000));
    results[1] = spy.first().first().value<DotRunner::Result>();
    for (const DotRunner::Result &r : results) {
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.ok, outcome == int(DotRunner::Result::Outcome::Ok));
        QVERIFY2(r.detail.startsWith(shown), qPrintable(r.detail));
        if (!hidden.isEmpty())
            QVERIFY2(!r.detail.contains(hidden), qPrintable(r.detail));
        // Only a timeout offers the fallback layout.
        QCOMPARE(r.offerFallback(), outcome == int(DotRunner::Result::Outcome::TimedOut));
        if (!toFile)
            QVERIFY(r.output.startsWith("{\"objects\""));
    }
}

void TstDotExport::sfdpLaysOutALargeBook()
{
    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed (scripts/install-deps.sh installs graphviz)");
    // 999 paragraphs with three random links each: the book whose ranked layout never ends.
    Book book;
    // A fixed seed gives the same 999-paragraph book on every run.
    QRandomGenerator random(7);
    for (int n = 1; n <= 999; ++n) {
        QString text;
        for (int k = 0; k < 3; ++k)
            text += QStringLiteral("<%1> ").arg(random.bounded(1, 1000));
        add(book, n, text);
    }
    const QString base = TestEnv::current().makeDir(QStringLiteral("large")) + "/grande.rfx";
    const DotGraphs g =
        DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, {}, 40, 40);
    QVERIFY(DotExporter::write(base, g, 0).ok);
    DotJob j = job(dot, DotExporter::dotPath(base), DotExporter::jpgPath(base), true, 120000);
    // The fallback layout, not dot's default one, must finish this book within the two-minute
    // limit.
    j.layout = DotRunner::fallbackLayout();
    const DotRunner::Result r = DotRunner::run(j);
    QVERIFY2(r.ok, qPrintable(r.detail));
    QVERIFY(readBytes(DotExporter::jpgPath(base)).startsWith("\xff\xd8"));
    // A successful run offers no fallback.
    QVERIFY(!r.offerFallback());
}

void TstDotExport::mapDashesGuardedArrows()
{
    // 2 -> 4 needs the key; 3 -> 4 a name with an apostrophe and accents; 2 -> 3 is open.
    Book book;
    add(book, 1, QStringLiteral("@+brass key@ <2>"));
    add(book, 2, QStringLiteral("@?brass key@ <4> o <3>"));
    add(book, 3, QString::fromUtf8("@!l'ancre dorée@ <4>"));
    add(book, 4, QStringLiteral("Fine."));
    const MapGraph g = MapGraph::build(book.listaParagrafi, LinkSymbols());
    const QString text = g.toDot(MapGraph::DotOptions());
    // The guarded arrow is dashed, with the guard text as its tooltip, under the default link
    // symbols.
    QVERIFY(text.contains(QLatin1String("  2 -> 4 [style=dashed, tooltip=\"@?brass key@\"];\n")));
    // Unguarded arrows carry no attributes, including 1 -> 2, whose text has an @-marked phrase
    // before the link.
    QVERIFY(text.contains(QLatin1String("  2 -> 3;\n")));
    QVERIFY(text.contains(QLatin1String("  1 -> 2;\n")));

    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed (scripts/install-deps.sh installs graphviz)");
    const QString file = writeBytes(TestEnv::current().makeDir(QStringLiteral("guarded")) +
                                        QStringLiteral("/map.dot"),
                                    text.toUtf8());
    QString failure;
    // The file is UTF-8, so no Latin-1 option is passed.
    const QJsonObject json = dotJson(dot, file, false, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QStringList tooltips;
    // Tooltips are read from dot's edges and then sorted, so edge order does not matter.
    const QJsonArray edges = json.value(QLatin1String("edges")).toArray();
    for (const QJsonValue &e : edges)
        if (e.toObject().contains(QLatin1String("tooltip")))
            tooltips << e.toObject().value(QLatin1String("tooltip")).toString();
    tooltips.sort();
    // Both guards survive dot unchanged, accents and apostrophe included.
    QCOMPARE(tooltips,
             (QStringList{QString::fromUtf8("@!l'ancre dorée@"), QStringLiteral("@?brass key@")}));
}

RAMIFEX_TEST_MAIN(TstDotExport)
#include "tst_dotexport.moc"
