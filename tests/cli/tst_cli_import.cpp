// ramifex-cli import: the conversion of the import dialog from the command line.

#include "clirun.h"
#include "testenv.h"

#include "core/text/win1252.h"

#include <QProcess>
#include <QtTest>

namespace {

using Run = CliRun;

Run cli(const QStringList &args)
{
    // Calls runCli with no extra environment, so messages come out in Italian.
    return runCli(args);
}

} // namespace

class TstCliImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsBesideTheOutput();
    void optionsReachTheConversion_data();
    void optionsReachTheConversion();
    void notAGamebookWritesNothing();
    void badUsage_data();
    void badUsage();
};

void TstCliImport::importsBesideTheOutput()
{
    // The input uses CRLF line endings; the phrase list holds one phrase, "vai al".
    const QString dir = TestEnv::current().makeDir("plain");
    const QString in = writeBytes(dir + "/libro.txt", "1\r\nVai al 2.\r\n2\r\nFine\r\n");
    const QString list = writeBytes(dir + "/frasi.lst", "vai al\r\n");
    const QString outDir = TestEnv::current().makeDir("plain-out");
    // The output goes to a separate directory, which shows where the links list is written.
    const Run r = cli({"import", in, "-o", outDir + "/libro.rfx", "--phrases", list});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The summary on standard output counts the one link converted in paragraph 1.
    QVERIFY(r.out.contains("Totale di 1 link convertiti"));
    // The header comes first, then each paragraph as number, two empty lines, FLAGS:0 and its text
    // between BEGIN and END. The link text "Vai al 2." comes out as "Vai al <2>. ".
    QCOMPARE(readBytes(outDir + "/libro.rfx"),
             QByteArray("HEADER\r\nRFX:0.0.0.0\r\nda editare\r\n0.0.0.1\r\ntraduzione\r\n"
                        "S:<:>:\r\nEND_HEADER\r\n1\r\n\r\n\r\nFLAGS:0\r\nBEGIN\r\n"
                        "Vai al <2>. \r\nEND\r\n2\r\n\r\n\r\nFLAGS:0\r\nBEGIN\r\nFine\r\nEND\r\n"));
    // links.txt is written beside the output book, not beside the input, which the next line
    // checks.
    QVERIFY(readBytes(outDir + "/links.txt").startsWith("1\r\nLink 2\r\n2\r\n"));
    QVERIFY(!QFile::exists(dir + "/links.txt"));
}

void TstCliImport::optionsReachTheConversion_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("expected");
    // With the default options the three spaces in "vai al   3" leave 3 unconverted, while "vai al
    // 2" becomes <2>.
    QTest::newRow("defaults") << QStringList{} << QByteArray("a\r\nvai al <2>\r\nvai al   3\r\n");
    // With --window 5 the spaced-out "vai al   3" is converted too.
    QTest::newRow("wider window") << QStringList{"--window", "5"}
                                  << QByteArray("a\r\nvai al <2>\r\nvai al <3>\r\n");
    // --join-lines puts the paragraph's lines together with single spaces.
    QTest::newRow("joined lines") << QStringList{"--join-lines"}
                                  << QByteArray("a vai al <2> vai al   3\r\n");
    // --symbols replaces the angle brackets around converted numbers with the two characters
    // given.
    QTest::newRow("symbols") << QStringList{"--symbols", "[]"}
                             << QByteArray("a\r\nvai al [2]\r\nvai al   3\r\n");
}

void TstCliImport::optionsReachTheConversion()
{
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, expected);
    // Each row gets its own directory, named after its data tag, so outputs from different rows
    // never share a file.
    const QString dir = TestEnv::current().makeDir(QTest::currentDataTag());
    const QString in = writeBytes(dir + "/t.txt", "1\r\na\r\nvai al 2\r\nvai al   3\r\n");
    const QString list = writeBytes(dir + "/l.lst", "vai al\r\n");
    const Run r = cli(QStringList{"import", in, "-o", dir + "/t.rfx", "--phrases", list} + extra);
    QCOMPARE(r.code, 0);
    const QByteArray book = readBytes(dir + "/t.rfx");
    // Only the body of paragraph 1, between BEGIN and END, is checked. On failure the whole book
    // is printed.
    QVERIFY2(book.contains("BEGIN\r\n" + expected + "END\r\n"), book.constData());
}

void TstCliImport::notAGamebookWritesNothing()
{
    const QString dir = TestEnv::current().makeDir("bad");
    // A heading line before paragraph 1 makes the text fail to load as a gamebook.
    const QString in = writeBytes(dir + "/t.txt", "Capitolo primo\r\n1\r\ntesto\r\n");
    const QString list = writeBytes(dir + "/l.lst", "vai al\r\n");
    const Run r = cli({"import", in, "-o", dir + "/t.rfx", "--phrases", list});
    QCOMPARE(r.code, 1);
    // The load error exits 1 and names the input file.
    QCOMPARE(r.err, "ramifex-cli: " + in + ": Errore nel caricare il file.\n");
    // After a failed load neither the book nor links.txt may exist.
    QVERIFY(!QFile::exists(dir + "/t.rfx"));
    QVERIFY(!QFile::exists(dir + "/links.txt"));

    const Run missing = cli({"import", dir + "/none.txt", "-o", dir + "/t.rfx", "--phrases", list});
    QCOMPARE(missing.code, 1);
    // A missing input also exits 1, and the system's reason is appended to the message.
    QCOMPARE(missing.err, "ramifex-cli: Errore nell'aprire il file " + dir +
                              "/none.txt: No such file or directory\n");
    QVERIFY(!QFile::exists(dir + "/t.rfx"));
}

void TstCliImport::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row leaves out a required argument or gives a window that is not a number. None of the
    // named files exist, so these rows fail on argument checks alone.
    QTest::newRow("no output") << QStringList{"import", "t.txt", "--phrases", "l.lst"};
    QTest::newRow("no phrases") << QStringList{"import", "t.txt", "-o", "t.rfx"};
    QTest::newRow("no text") << QStringList{"import", "-o", "t.rfx", "--phrases", "l.lst"};
    QTest::newRow("bad window") << QStringList{"import",    "t.txt", "-o",       "t.rfx",
                                               "--phrases", "l.lst", "--window", "x"};
}

void TstCliImport::badUsage()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    QCOMPARE(r.code, 2);
    // Usage errors exit 2 and print the usage text on standard error.
    QVERIFY(r.err.contains("Usage:"));
}

RAMIFEX_TEST_MAIN(TstCliImport)
#include "tst_cli_import.moc"
