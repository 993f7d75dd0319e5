#include "testenv.h"

#include "model/buildinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
    void shuffleIsReproducibleAndLeavesTheBook();
    void shuffleRefusalWritesNothing_data();
    void shuffleRefusalWritesNothing();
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

/** A layout-3 book whose paragraphs link to one another; `numbers` as written. */
QString writeLinkedBook(const QString &name, const QList<int> &numbers)
{
    QByteArray bytes = "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n";
    for (const int k : numbers) {
        const QByteArray n = QByteArray::number(k);
        const QByteArray next =
            QByteArray::number(numbers.at((numbers.indexOf(k) + 1) % numbers.size()));
        bytes += n + "\r\nT" + n + "\r\n" + next + "*\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <" +
                 next + ">\r\nEND\r\nBEGIN_STREAM\r\n{\\rtf1\\ansi\\pard vai al <" + next +
                 ">\\par}\r\nEND_STREAM\r\n";
    }
    return writeBytes(
        TestEnv::current().makeDir(QStringLiteral("shuffle")) + QLatin1Char('/') + name, bytes);
}

} // namespace

void TstCli::shuffleIsReproducibleAndLeavesTheBook()
{
    const QString book = writeLinkedBook(QStringLiteral("ring.rfx"), {1, 2, 3, 4, 5, 6});
    const QByteArray original = readBytes(book);
    const QString dir = QFileInfo(book).absolutePath();
    const QString a = dir + QStringLiteral("/a.rfx");
    const QString b = dir + QStringLiteral("/b.rfx");
    QCOMPARE(cli({"shuffle", book, "-o", a, "--seed", "1"}).code, 0);
    QCOMPARE(cli({"shuffle", book, "-o", b, "--seed", "1"}).code, 0);
    QCOMPARE(readBytes(book), original);
    QCOMPARE(readBytes(a), readBytes(b));
    // The draw is defined on every machine: the same seed gives this numbering everywhere.
    const QJsonArray paras = dumpOf(a).value(QStringLiteral("paragraphs")).toArray();
    QStringList order;
    QHash<QString, QString> titleOf;
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        order << p.value(QStringLiteral("titolo")).toString();
        titleOf.insert(QString::number(p.value(QStringLiteral("numero")).toInt()),
                       p.value(QStringLiteral("titolo")).toString());
    }
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("T3 T1 T4 T6 T2 T5"));
    // Every link still leads round the ring.
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        const QString target =
            p.value(QStringLiteral("testo")).toString().section('<', 1).section('>', 0, 0);
        const int from = p.value(QStringLiteral("titolo")).toString().mid(1).toInt();
        QCOMPARE(titleOf.value(target), QStringLiteral("T%1").arg(from % 6 + 1));
        QVERIFY(p.value(QStringLiteral("stream"))
                    .toString()
                    .contains(QLatin1Char('<') + target + QLatin1Char('>')));
    }
    QCOMPARE(cli({"shuffle", book, "-o", book, "--seed", "1"}).code, 2);
    QCOMPARE(readBytes(book), original);
}

void TstCli::shuffleRefusalWritesNothing_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("message");
    QTest::newRow("hole") << QList<int>{1, 2, 3, 5}
                          << "Ci sono dei buchi nel LG (primo trovato: 4)!";
}

void TstCli::shuffleRefusalWritesNothing()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, message);
    const QString book = writeLinkedBook(QStringLiteral("holes.rfx"), numbers);
    const QString out = QFileInfo(book).absolutePath() + QStringLiteral("/out.rfx");
    const Run r = cli({"shuffle", book, "-o", out});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), message);
    QVERIFY(!QFile::exists(out));
}

RAMIFEX_TEST_MAIN(TstCli)
#include "tst_cli.moc"
