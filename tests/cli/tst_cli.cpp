#include "testenv.h"

#include "export/dotexporter.h"
#include "export/htmlexporter.h"
#include "export/rtfexporter.h"
#include "export/txtexporter.h"
#include "model/book.h"
#include "model/buildinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RAMIFEX_CLI), args);
    p.waitForFinished(60000);
    return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
               p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
}

QJsonObject dumpOf(const QString &path, const QStringList &extra = {})
{
    const Run r = cli(QStringList{QStringLiteral("dump"), path} + extra);
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

class TstCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void version();
    void badUsage_data();
    void badUsage();
    void dumpEveryLayout_data();
    void dumpEveryLayout();
    void saveRewritesInTheCurrentLayout_data();
    void saveRewritesInTheCurrentLayout();
    void failuresReportTheEditorsText();
    void symbolsAndKeepGoing();
    void exampleBook();
    void messagesSpeakTheSettingsLanguage();
    void exportWritesWhatTheEditorWrites();
    void exportRtfStylesAndFailures();
    void exportDot();
};

void TstCli::version()
{
    const Run r = cli({QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("Ramifex ") + GetBuild() + QLatin1Char('\n'));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+ \\(build \\d+\\)$"))
                .match(GetBuild())
                .hasMatch());
}

void TstCli::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"print", "x.rfx"};
    QTest::newRow("no book") << QStringList{"dump"};
    QTest::newRow("save without output") << QStringList{"save", "x.rfx"};
    QTest::newRow("bad symbols") << QStringList{"dump", "x.rfx", "--symbols", "<"};
    QTest::newRow("unknown option") << QStringList{"dump", "x.rfx", "--fast"};
    QTest::newRow("export without book") << QStringList{"export", "html"};
    QTest::newRow("unknown export") << QStringList{"export", "pdf", "x.rfx"};
    QTest::newRow("dot option on txt") << QStringList{"export", "txt", "x.rfx", "--render"};
    QTest::newRow("bad size") << QStringList{"export", "dot", "x.rfx", "--size", "40"};
    QTest::newRow("rtf option on html") << QStringList{"export", "html", "x.rfx", "--titles"};
}

void TstCli::badUsage()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("Usage:")));
}

void TstCli::dumpEveryLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QJsonValue>("symbols");
    QTest::newRow("3") << "layout3.rfx" << 3 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("2") << "layout2.rfx" << 2 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("1") << "layout1.rfx" << 1 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("0") << "layout0.rfx" << 0 << QJsonValue(QJsonValue::Null);
}

void TstCli::dumpEveryLayout()
{
    QFETCH(QString, file);
    QFETCH(int, layout);
    QFETCH(QJsonValue, symbols);
    const QJsonObject o = dumpOf(testData(QStringLiteral("books/") + file));
    QCOMPARE(o.value(QStringLiteral("layout")).toInt(), layout);
    QCOMPARE(o.value(QStringLiteral("symbols")), symbols);
    const QJsonArray paras = o.value(QStringLiteral("paragraphs")).toArray();
    QVERIFY(paras.size() >= 2);
    const QJsonObject first = paras.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("key")).toString(), QStringLiteral("1"));
    QCOMPARE(first.value(QStringLiteral("numero")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("slots")).toArray().size(), 21);
    QCOMPARE(first.value(QStringLiteral("slots")).toArray().at(0).toInt(), 2);
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        QCOMPARE(p.value(QStringLiteral("stream_text")).toString(),
                 p.value(QStringLiteral("testo")).toString());
    }
}

void TstCli::saveRewritesInTheCurrentLayout_data()
{
    dumpEveryLayout_data();
}

void TstCli::saveRewritesInTheCurrentLayout()
{
    QFETCH(QString, file);
    const QString in = testData(QStringLiteral("books/") + file);
    const QString out =
        TestEnv::current().makeDir(QStringLiteral("save")) + QLatin1Char('/') + file;
    const Run r = cli({QStringLiteral("save"), in, QStringLiteral("-o"), out});
    QCOMPARE(r.code, 0);
    QJsonObject before = dumpOf(in);
    QJsonObject after = dumpOf(out);
    QCOMPARE(after.value(QStringLiteral("layout")).toInt(), 3);
    QCOMPARE(after.value(QStringLiteral("symbols")).toString(), QStringLiteral("<>"));
    QCOMPARE(after.value(QStringLiteral("paragraphs")), before.value(QStringLiteral("paragraphs")));
    QCOMPARE(after.value(QStringLiteral("title")), before.value(QStringLiteral("title")));
}

void TstCli::failuresReportTheEditorsText()
{
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    Run r = cli({QStringLiteral("dump"), missing});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Errore nell'aprire il file ") + missing);

    const QString bad =
        TestEnv::current().makeDir(QStringLiteral("bad")) + QStringLiteral("/bad.rfx");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\nuno\r\n");
    f.close();
    r = cli({QStringLiteral("dump"), bad});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Errore nel caricare il libro ") + bad +
                                  QStringLiteral(" [ 'uno' is not a valid integer value ]"));
    QVERIFY(r.out.isEmpty());
}

void TstCli::symbolsAndKeepGoing()
{
    const QString in = testData(QStringLiteral("books/layout3.rfx"));
    Run r = cli({QStringLiteral("dump"), in, QStringLiteral("--symbols"), QStringLiteral("[]")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("sono diversi da quelli usati attualmente [ ]")));

    const QString dir = TestEnv::current().makeDir(QStringLiteral("keep"));
    QFile f(dir + QStringLiteral("/k.rfx"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n"
            "1\r\n\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\n<2> "
            "<due>\r\nEND\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n");
    f.close();
    r = cli({QStringLiteral("dump"), f.fileName()});
    QCOMPARE(r.code, 1);
    r = cli({QStringLiteral("dump"), f.fileName(), QStringLiteral("--keep-going")});
    QCOMPARE(r.code, 0);
    const QJsonObject p = QJsonDocument::fromJson(r.out)
                              .object()
                              .value(QStringLiteral("paragraphs"))
                              .toArray()
                              .at(0)
                              .toObject();
    QCOMPARE(p.value(QStringLiteral("slots")).toArray().at(0).toInt(), 2);
}

void TstCli::exampleBook()
{
    const QJsonObject o = dumpOf(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"));
    QCOMPARE(o.value(QStringLiteral("layout")).toInt(), 3);
    const QJsonArray paras = o.value(QStringLiteral("paragraphs")).toArray();
    QVERIFY(paras.size() >= 20 && paras.size() <= 40);
    int deadly = 0, final = 0;
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        deadly += p.value(QStringLiteral("morte")).toBool();
        final += p.value(QStringLiteral("finale")).toBool();
        QCOMPARE(p.value(QStringLiteral("stream_text")).toString(),
                 p.value(QStringLiteral("testo")).toString());
        QVERIFY(p.value(QStringLiteral("link")).toString() != QStringLiteral("errore"));
    }
    QVERIFY(paras.at(0).toObject().value(QStringLiteral("fisso")).toBool());
    QVERIFY(deadly >= 2 && final >= 2);
}

void TstCli::messagesSpeakTheSettingsLanguage()
{
    const QString config = TestEnv::current().home() + QStringLiteral("/config.ini");
    QFile f(config);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nlanguage=1\r\n");
    f.close();
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    const Run r = cli({QStringLiteral("dump"), missing});
    QFile::remove(config);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Error opening the file ") + missing);
}

namespace {

/** The example book copied into a fresh folder, and what the exporters make of it. */
struct ExportCase
{
    QString book;
    Book loaded;
    ExportBook input;

    explicit ExportCase(const QString &dirName)
    {
        const QString dir = TestEnv::current().makeDir(dirName);
        book = dir + QStringLiteral("/libro.rfx");
        QFile::copy(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), book);
        CaricaLibro(loaded, book, LoadOptions());
        input.lista = &loaded.listaParagrafi;
        input.titolo = loaded.libro_titolo;
        input.versione = loaded.libro_versione;
        input.autore = loaded.libro_autore;
        input.filename = book;
        input.programVersion = GetBuild(TBuildInfo::biFull);
    }
};

const QString kDone = QStringLiteral("Esportazione completata sul file");

} // namespace

void TstCli::exportWritesWhatTheEditorWrites()
{
    ExportCase c(QStringLiteral("export"));
    QVERIFY(c.loaded.listaParagrafi.count() > 10);

    Run r = cli({QStringLiteral("export"), QStringLiteral("html"), c.book});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + ' ' + c.book + ".html\n");
    QCOMPARE(readBytes(c.book + ".html"), HtmlExporter::singleDocument(c.input));

    r = cli({QStringLiteral("export"), QStringLiteral("html-pages"), c.book});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + '\n');
    const int last = c.loaded.listaParagrafi.count() - 1;
    QCOMPARE(
        readBytes(HtmlExporter::paragraphPath(c.book, c.loaded.listaParagrafi.at(last)->numero)),
        HtmlExporter::paragraphDocument(c.input, last));

    r = cli({QStringLiteral("export"), QStringLiteral("txt"), c.book, QStringLiteral("--no-br")});
    QCOMPARE(r.code, 0);
    c.input.convertiBr = false;
    QCOMPARE(readBytes(c.book + ".txt"), TxtExporter::bytes(c.input));

    r = cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("--titles"),
             QStringLiteral("--keep-formatting")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + ' ' + c.book + ".rtf\n");
    RtfExportOptions options;
    options.titoli = true;
    options.mantenereFormat = true;
    QCOMPARE(readBytes(c.book + ".rtf"), RtfExporter::bytes(c.input, options));
}

void TstCli::exportRtfStylesAndFailures()
{
    ExportCase c(QStringLiteral("rtfstyles"));
    const QString config = TestEnv::current().home() + QStringLiteral("/config.ini");
    ExportStyleSheet styles = ExportStyleSheet::initial();
    styles.textStyles[0].font = QStringLiteral("Courier New");
    writeBytes(config, "[General]\r\nUSE_SPLASH=0\r\n");
    QVERIFY(SaveExportStyles(config, styles));
    const QString out = QFileInfo(c.book).path() + QStringLiteral("/scelto");
    Run r =
        cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("-o"), out});
    QFile::remove(config);
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + ' ' + out + ".rtf\n");
    RtfExportOptions options;
    options.styles = styles;
    QCOMPARE(readBytes(out + ".rtf"), RtfExporter::bytes(c.input, options));

    const QString bad = QFileInfo(c.book).path() + QStringLiteral("/nessuna/cartella/x.RTF");
    r = cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("-o"), bad});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.startsWith(bad + QStringLiteral(": ")));
}

void TstCli::exportDot()
{
    ExportCase c(QStringLiteral("dot"));
    Run r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + ' ' + c.book + ".dot\n");
    const DotGraphs graphs = DotExporter::EsportaFileGraphviz(c.loaded.listaParagrafi,
                                                              DotExporter::Kind::Book, {}, 40, 40);
    QCOMPARE(readBytes(c.book + ".dot"), graphs.plain.toLatin1());
    QCOMPARE(readBytes(c.book + "_block.dot"), graphs.block.toLatin1());

    QFile::remove(c.book + "_block.dot");
    r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book, QStringLiteral("--block"),
             QStringLiteral("--size"), QStringLiteral("12,7")});
    QCOMPARE(r.code, 0);
    QVERIFY(readBytes(c.book + ".dot").startsWith("digraph G {\r\nsize=\"12,7\";\r\n"));
    QVERIFY(!QFile::exists(c.book + "_block.dot"));

    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz dot is not installed");
    r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book, QStringLiteral("--render")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out), kDone + ' ' + c.book + ".jpg\n");
    QVERIFY(readBytes(c.book + ".jpg").startsWith("\xff\xd8"));
}

RAMIFEX_TEST_MAIN(TstCli)
#include "tst_cli.moc"
