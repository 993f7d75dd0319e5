// ramifex-cli map: the map drawn by Graphviz itself, valid and complete, and a failed run that
// leaves an earlier picture whole.

#include "bookbuilder.h"
#include "clirun.h"
#include "testenv.h"

#include "core/model/bookfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The example book drawn by the map tests.
const QString kBook = QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx");

/** The paragraph numbers of the book, as the command line reads them. */
QSet<QString> paragraphNumbers()
{
    // Reads the paragraph numbers from dump's JSON "numero" field and turns them into strings, so
    // they compare directly with SVG node titles.
    const CliRun r = runCli({QStringLiteral("dump"), kBook});
    QSet<QString> out;
    const QJsonArray paras =
        QJsonDocument::fromJson(r.out).object().value(QStringLiteral("paragraphs")).toArray();
    for (const QJsonValue &p : paras)
        out.insert(QString::number(p.toObject().value(QStringLiteral("numero")).toInt()));
    return out;
}

/** The numeric node titles of an SVG drawn by Graphviz (the legend's samples are not numbers). */
QStringList svgNodes(const QByteArray &svg)
{
    QStringList out;
    // Matches a node group followed by a title of digits with an optional minus sign. The legend's
    // sample nodes have titles that are not numbers, so they are left out. The expression is
    // static, so it is compiled only once.
    static const QRegularExpression node(
        QStringLiteral("<g id=\"[^\"]+\" class=\"node\">\\s*<title>(-?\\d+)</title>"));
    auto it = node.globalMatch(QString::fromUtf8(svg));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

bool validXml(const QString &path)
{
    // Runs xmllint --noout and counts the file as valid only on a normal exit with code 0. If
    // xmllint cannot be started or does not finish, this returns false.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    return lint.waitForFinished() && lint.exitStatus() == QProcess::NormalExit &&
           lint.exitCode() == 0;
}

void writeConfig(const QByteArray &lines)
{
    // Writes config.ini in the test home under a [General] section. cleanup() deletes it after
    // every test, so later tests use the default Graphviz again.
    writeBytes(TestEnv::current().home() + QStringLiteral("/config.ini"), "[General]\r\n" + lines);
}

QString script(const QString &name, const QByteArray &body)
{
    // Each fake is called dot and lives in its own directory named after the test row, so scripts
    // from different rows never overwrite each other.
    return writeScript(
        TestEnv::current().makeDir(QStringLiteral("bin-") + name) + QStringLiteral("/dot"), body);
}

} // namespace

class TstCliMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and removes any config written by graphvizRuns or
    // exportDotRenderReportsGraphviz.
    void cleanup() { QFile::remove(TestEnv::current().home() + QStringLiteral("/config.ini")); }
    void svgHasOneNodePerParagraph_data();
    void svgHasOneNodePerParagraph();
    void png();
    void badUsage_data();
    void badUsage();
    void graphvizRuns_data();
    void graphvizRuns();
    void hostileTitlesAreDrawn_data();
    void hostileTitlesAreDrawn();
    void exportDotRenderReportsGraphviz();
};

void TstCliMap::svgHasOneNodePerParagraph_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("auto") << QStringLiteral("auto");
    QTest::newRow("dot") << QStringLiteral("dot");
    QTest::newRow("sfdp") << QStringLiteral("sfdp");
}

void TstCliMap::svgHasOneNodePerParagraph()
{
    QFETCH(QString, engine);
    const QString out = TestEnv::current().makeDir(engine) + QStringLiteral("/map.svg");
    const CliRun r = runCli({QStringLiteral("map"), kBook, QStringLiteral("-o"), out,
                             QStringLiteral("--engine"), engine, QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QVERIFY(validXml(out));
    const QStringList nodes = svgNodes(readBytes(out));
    const QSet<QString> expected = paragraphNumbers();
    // This guards against a short or empty dump, which would make the comparisons below prove
    // little.
    QVERIFY(expected.size() > 20);
    // The size check catches duplicate nodes, which converting to a set would hide.
    QCOMPARE(nodes.size(), expected.size());
    QCOMPARE(QSet<QString>(nodes.cbegin(), nodes.cend()), expected);
    // Asked to, it names the engine used on standard error.
    QVERIFY2(r.err.contains(engine == QLatin1String("sfdp") ? QStringLiteral("sfdp")
                                                            : QStringLiteral("dot")),
             qPrintable(r.err));
}

void TstCliMap::png()
{
    // The upper-case extension is accepted and still produces PNG.
    const QString out =
        TestEnv::current().makeDir(QStringLiteral("png")) + QStringLiteral("/map.PNG");
    const CliRun r = runCli({QStringLiteral("map"), kBook, QStringLiteral("-o"), out});
    QCOMPARE(r.code, 0);
    // Checks the file starts with the PNG signature.
    QVERIFY(readBytes(out).startsWith("\x89PNG\r\n"));
}

void TstCliMap::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    // The map usage errors: no -o, an output type that is not supported, an engine outside the
    // accepted set, and two books.
    QTest::newRow("no output") << QStringList{kBook};
    QTest::newRow("not a picture")
        << QStringList{kBook, QStringLiteral("-o"), QStringLiteral("m.jpg")};
    QTest::newRow("unknown engine")
        << QStringList{kBook, QStringLiteral("-o"), QStringLiteral("m.svg"),
                       QStringLiteral("--engine"), QStringLiteral("neato")};
    QTest::newRow("two books") << QStringList{kBook, kBook, QStringLiteral("-o"),
                                              QStringLiteral("m.svg")};
}

void TstCliMap::badUsage()
{
    QFETCH(QStringList, args);
    const CliRun r = runCli(QStringList{QStringLiteral("map")} + args);
    QCOMPARE(r.code, 2);
    // Each of these exits 2 and prints the map usage line.
    QVERIFY(r.err.contains(QStringLiteral("ramifex-cli map BOOK")));
}

void TstCliMap::graphvizRuns_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    // A Graphviz that refuses the input must have its own error text passed on, with exit code 1.
    QTest::newRow("refused") << QByteArray("echo 'syntax error in line 1' >&2; exit 1") << 1
                             << QStringLiteral("syntax error in line 1");
    // A Graphviz killed by a signal also gives exit code 1, and the message contains "anomalo".
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << 1 << QStringLiteral("anomalo");
    // The fake runs the real dot only when called with -Ksfdp. Otherwise it sleeps 30 seconds, far
    // past the one-second MAP_LAYOUT_SECONDS, so the map is expected to succeed with sfdp.
    QTest::newRow("dot past its time: sfdp")
        << QByteArray("case \"$*\" in *-Ksfdp*) exec dot \"$@\";; esac\nexec sleep 30") << 0
        << QStringLiteral("sfdp");
}

void TstCliMap::graphvizRuns()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, err);
    // Five characters of the tag are enough for distinct directories: "refus", "crash" and "dot
    // p".
    const QString program = script(QString::fromLatin1(QTest::currentDataTag()).left(5), body);
    writeConfig("GRAPHVIZ=" + program.toLocal8Bit() + "\r\nMAP_LAYOUT_SECONDS=1\r\n");
    const QString out =
        TestEnv::current().makeDir(QStringLiteral("runs")) + QStringLiteral("/map.svg");
    // Seeds the output with earlier content, which a failed run must leave exactly as it was.
    writeBytes(out, "an earlier picture");
    const CliRun r = runCli({QStringLiteral("map"), kBook, QStringLiteral("-o"), out});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Every failure message starts with the output path.
    if (code != 0)
        QVERIFY2(r.err.startsWith(QStringLiteral("ramifex-cli: ") + out + QStringLiteral(": ")),
                 qPrintable(r.err));
    if (code != 0)
        QCOMPARE(readBytes(out), QByteArray("an earlier picture"));
    else
        QVERIFY(validXml(out));
}

void TstCliMap::hostileTitlesAreDrawn_data()
{
    QTest::addColumn<QString>("title");
    // A title with an embedded NUL character.
    QTest::newRow("NUL") << QStringLiteral("Il") + QChar(0) + QStringLiteral("pozzo");
    QTest::newRow("control characters") << QString::fromUtf8("a\x01"
                                                             "b\x1b"
                                                             "c\x7f"
                                                             "d\u0085");
    QTest::newRow("quotes and backslashes") << "Il \"ponte\" \\ rotto \\";
    // Twenty thousand characters, more than the length named in the row tag.
    QTest::newRow("over Graphviz's 16,384 characters") << QString(20000, QLatin1Char('x'));
}

void TstCliMap::hostileTitlesAreDrawn()
{
    QFETCH(QString, title);
    // These rows need the real dot on PATH, with no fake in between.
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    const QString dir = TestEnv::current().makeDir(QStringLiteral("hostile"));
    Book book;
    BookBuilder::addParagraph(book, 1, QStringLiteral("Vai al <2>."), QStringLiteral("Inizio"));
    BookBuilder::addParagraph(book, 2, QStringLiteral("Fine."), title);
    const QString path = dir + QStringLiteral("/ostile.rfx");
    // The two-paragraph book is written to disk so the command line reads it the same way it reads
    // any other book.
    QVERIFY(SalvaLibro(book, path, SaveOptions()).ok);

    // The map, and the block diagram (whose cluster the title labels) rendered by dot.
    const QString svg = dir + QStringLiteral("/map.svg");
    CliRun r = runCli({QStringLiteral("map"), path, QStringLiteral("-o"), svg});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(validXml(svg));
    // Removes any JPEG left from an earlier row, so the check below sees only this run's file.
    QFile::remove(path + QStringLiteral(".jpg"));
    r = runCli({QStringLiteral("export"), QStringLiteral("dot"), path, QStringLiteral("--block"),
                QStringLiteral("--render")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // export --render writes the book path plus ".jpg". The check expects it to begin with the
    // JPEG start bytes FF D8.
    QVERIFY(readBytes(path + QStringLiteral(".jpg")).startsWith("\xff\xd8"));
}

void TstCliMap::exportDotRenderReportsGraphviz()
{
    const QString program =
        script(QStringLiteral("refuses"), "echo 'Error: syntax error in line 3' >&2; exit 1");
    writeConfig("GRAPHVIZ=" + program.toLocal8Bit() + "\r\n");
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("render")) + QStringLiteral("/libro.rfx");
    // Copying the book means the .jpg is written inside the test directory and not beside the
    // example.
    QFile::copy(kBook, path);
    const CliRun r =
        runCli({QStringLiteral("export"), QStringLiteral("dot"), path, QStringLiteral("--render")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty()); // no word of success
    // The error names the .jpg path and Graphviz's exit code, and Graphviz's own message follows
    // it, as the next check confirms.
    QVERIFY2(
        r.err.startsWith(QStringLiteral("ramifex-cli: ") + path +
                         QStringLiteral(".jpg: Graphviz è terminato con il codice di errore 1.")),
        qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Error: syntax error in line 3")), qPrintable(r.err));
}

RAMIFEX_TEST_MAIN(TstCliMap)
#include "tst_cli_map.moc"
