/*
 * Tests IniFile on small files written under the test root: lookups that ignore case, trimmed
 * values, integer and bool reading with fallbacks, saving that leaves unrelated lines alone,
 * creating a missing file and section, and removing sections and keys. Each test writes its own
 * fixture through the helper, loads it into a fresh IniFile and checks what the reads, lines() or
 * the saved bytes show.
 */
#include "testenv.h"

#include "core/settings/inifile.h"

#include <QtTest>

namespace {
// Writes the bytes to a file of that name under the current test environment's root and returns
// whatever writeBytes returns; the tests pass it straight to load as the path.
QString write(const QString &name, const QByteArray &bytes)
{
    return writeBytes(TestEnv::current().root() + QLatin1Char('/') + name, bytes);
}
} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWithoutRegardToCase();
    void integers_data();
    void integers();
    void writingKeepsEveryOtherLine();
    void createsFileAndSection();
    void eraseSection();
};

// Section and key names match in any case. " 2 " reads as 2 and "  a b  " as "a b", so blanks
// around a value are trimmed and inner ones kept. keys() gives the names as written and in file
// order, and only from the section asked for, although [Other] repeats language.
void TstIniFile::readsWithoutRegardToCase()
{
    IniFile ini;
    QVERIFY(ini.load(
        write("a.ini", "[general]\r\nLANGUAGE = 2 \r\nName=  a b  \r\n[Other]\r\nlanguage=9\r\n")));
    QCOMPARE(ini.readInteger("General", "language", 0), 2);
    QCOMPARE(ini.readString("GENERAL", "name"), QStringLiteral("a b"));
    QCOMPARE(ini.readString("general", "missing", "dflt"), QStringLiteral("dflt"));
    QCOMPARE(ini.readInteger("nosuch", "language", 7), 7);
    QCOMPARE(ini.keys("general"), (QStringList{"LANGUAGE", "Name"}));
}

// Each row pairs a raw value with what readInteger must return when the default is -1, so -1 marks
// a rejected value. "0x" takes hex digits in either case. Trailing letters, empty text and
// 99999999999, which is past the int range, give the default rather than a partial or truncated
// number.
void TstIniFile::integers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    QTest::newRow("hex") << QByteArray("0x1F") << 31;
    QTest::newRow("hex lower") << QByteArray("0xff") << 255;
    QTest::newRow("not a number") << QByteArray("abc") << -1;
    QTest::newRow("trailing letters") << QByteArray("12abc") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("too large") << QByteArray("99999999999") << -1;
}

// readBool is checked on the same value: it must be true only for an integer other than 0, so "-3"
// reads as true, while "abc" gives the default false.
void TstIniFile::integers()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    IniFile ini;
    QVERIFY(ini.load(write("i.ini", "[G]\r\nk=" + value + "\r\n")));
    QCOMPARE(ini.readInteger("G", "k", -1), expected);
    QCOMPARE(ini.readBool("G", "k", false), expected != -1 && expected != 0);
}

// Saving rewrites only what changed: the comment, the blank line and the order stay. The replaced
// key takes the case passed to setValue ("language", not "LANGUAGE"). The new key goes after the
// last key of its section, before the blank line. "font" finds "[FONT]", and writeBool stores true
// as "1".
void TstIniFile::writingKeepsEveryOtherLine()
{
    const QByteArray before = "; my notes\r\n[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=2\r\n\r\n"
                              "[FONT]\r\nFontName0=Arial\r\n";
    const QString path = write("w.ini", before);
    IniFile ini;
    QVERIFY(ini.load(path));
    ini.setValue("general", "language", "1");              // replaces, whatever the case
    ini.setValue("General", "lastfile", "/b/libro è.rfx"); // appended to its own section
    ini.writeBool("font", "FontBold0", true);
    QVERIFY(ini.save(path));
    QCOMPARE(readBytes(path),
             QByteArray("; my notes\r\n[General]\r\nUSE_SPLASH=0\r\nlanguage=1\r\n"
                        "lastfile=/b/libro \xe8.rfx\r\n\r\n[FONT]\r\nFontName0=Arial\r\n"
                        "FontBold0=1\r\n"));
}

// A missing file loads as empty. The first setValue adds the section header, keys follow in call
// order, and every line ends with CR LF. Saving into a directory that does not exist returns false
// and leaves a non-empty errorString.
void TstIniFile::createsFileAndSection()
{
    const QString path = TestEnv::current().root() + "/new.ini";
    IniFile ini;
    QVERIFY(ini.load(path)); // missing reads as empty
    ini.setValue("General", "a", "1");
    ini.setValue("General", "b", "2");
    QVERIFY(ini.save(path));
    QCOMPARE(readBytes(path), QByteArray("[General]\r\na=1\r\nb=2\r\n"));
    QVERIFY(!ini.save(TestEnv::current().root() + "/no/such/dir/x.ini"));
    QVERIFY(!ini.errorString().isEmpty());
}

// eraseSection matches "[font]" in any case and drops its header and each key up to the next
// header. removeKey matches "b"/"W" in any case and returns true; the second call finds nothing
// left to remove and returns false.
void TstIniFile::eraseSection()
{
    IniFile ini;
    QVERIFY(ini.load(write("e.ini", "[A]\r\nx=1\r\n[font]\r\ny=2\r\nz=3\r\n[B]\r\nw=4\r\n")));
    ini.eraseSection("FONT");
    QCOMPARE(ini.lines(), (QStringList{"[A]", "x=1", "[B]", "w=4"}));
    QVERIFY(ini.removeKey("b", "W"));
    QVERIFY(!ini.removeKey("b", "w"));
}

RAMIFEX_TEST_MAIN(TstIniFile)
#include "tst_inifile.moc"
