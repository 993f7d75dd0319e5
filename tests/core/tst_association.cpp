/*
 * Tests the desktop file association against a test home. Before each test, init sets up an
 * unregistered state with the test's own system data folder. The tests then register or remove the
 * association through SetFileAssociation and read back the desktop entry, the MIME package and the
 * default-application list at the paths Association reports. They also show that a system-wide
 * desktop entry counts as registered and stops user copies being written, and that books are
 * recognised by content alone. Finally they show that CheckFileAssociation brings the stored
 * setting and the files into line, so a second call changes nothing.
 */
#include "testenv.h"

#include "core/settings/association.h"
#include "core/settings/inifile.h"

#include <QMimeDatabase>
#include <QtTest>

namespace {
// Returns the whole file as UTF-8 text, so the tests can search it with contains.
QString read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

class TstAssociation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void registersInTheUsersFolders();
    void removalDeletesOnlyOurs();
    void booksKnownByTheirFirstLine();
    void nothingToDoWhereThePackageIsInstalled();
    void startUpCheck_data();
    void startUpCheck();
};

// QtTest runs this before every test slot. Pointing the system data folders at the test root keeps
// any installed entry from making IsFileAssociated true.
void TstAssociation::init()
{
    // Only the test's own system folders, and xdg-mime in its plain desktop-neutral mode.
    qputenv("XDG_DATA_DIRS", (TestEnv::current().root() + "/system-data").toLocal8Bit());
    for (const char *variable :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(variable);
    // Unregistering clears what an earlier test wrote. mimeappsFile is then deleted outright,
    // because unregistering keeps other entries in it.
    SetFileAssociation(false, QString());
    QFile::remove(Association::mimeappsFile());
}

void TstAssociation::registersInTheUsersFolders()
{
    const QString root = TestEnv::current().root();
    // Both user paths must lie under the test root, so every write below stays inside the test's
    // own tree.
    QVERIFY(Association::desktopFile().startsWith(root + "/data/"));
    QVERIFY(Association::mimeappsFile().startsWith(root + "/config/"));
    QVERIFY(!IsFileAssociated());

    QVERIFY(SetFileAssociation(true, "/opt/my apps/ramifex"));
    QVERIFY(IsFileAssociated());
    const QString desktop = read(Association::desktopFile());
    // The path is quoted because it contains a blank, and %f is where the opened file is passed.
    QVERIFY(desktop.contains("\nExec=\"/opt/my apps/ramifex\" %f\n"));
    QVERIFY(desktop.contains("\nMimeType=application/x-ramifex-book;\n"));
    const QString mime = read(Association::mimePackageFile());
    QVERIFY(mime.contains("type=\"application/x-ramifex-book\""));
    QVERIFY(mime.contains("<glob pattern=\"*.rfx\"/>"));
    IniFile apps(IniFile::Encoding::Utf8);
    QVERIFY(apps.load(Association::mimeappsFile()));
    QCOMPARE(apps.readString("Default Applications", "application/x-ramifex-book"),
             QStringLiteral("ramifex.desktop"));

    // Characters that the Exec key treats specially are escaped.
    QVERIFY(SetFileAssociation(true, "/opt/a\"b$c%d\\e/ramifex"));
    // As plain text the expected line reads a\\"b\\$c%%d\\\\e. The quote and the dollar each get
    // two backslashes before them, a backslash becomes four, and % is doubled.
    QVERIFY(read(Association::desktopFile())
                .contains("Exec=\"/opt/a\\\\\"b\\\\$c%%d\\\\\\\\e/ramifex\" %f\n"));
}

void TstAssociation::removalDeletesOnlyOurs()
{
    // A foreign default is written first, so that removal can be seen to keep it while dropping
    // every ramifex line.
    QDir().mkpath(QFileInfo(Association::mimeappsFile()).absolutePath());
    QFile f(Association::mimeappsFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Default Applications]\ntext/html=firefox.desktop\n");
    f.close();
    QVERIFY(SetFileAssociation(true, "/usr/bin/ramifex"));
    QVERIFY(SetFileAssociation(false, "/usr/bin/ramifex"));
    QVERIFY(!IsFileAssociated());
    QVERIFY(!QFile::exists(Association::desktopFile()));
    const QString apps = read(Association::mimeappsFile());
    QVERIFY(apps.contains("text/html=firefox.desktop"));
    QVERIFY(!apps.contains("ramifex"));
}

void TstAssociation::booksKnownByTheirFirstLine()
{
    // Without update-mime-database the new type is not expected to be found, so the test is
    // skipped rather than failed.
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        QSKIP("update-mime-database is not installed (shared-mime-info)");
    QVERIFY(SetFileAssociation(true, "/usr/bin/ramifex"));
    const QString dir = TestEnv::current().root() + "/files/";
    QDir().mkpath(dir);
    // Content that opens with a HEADER3 or HEADER4 line must map to the book type. A first line
    // that only begins with HEADERS must not.
    const QList<QPair<QByteArray, bool>> files = {
        {"HEADER3\r\nRFX:0.1.0 (build 1)\r\nA book\r\n", true},
        {"HEADER4\r\nHEADER3\r\n", true},
        {"HEADERS of a letter\r\n", false},
    };
    for (int i = 0; i < files.size(); ++i) {
        QFile f(dir + QString::number(i)); // no name suffix: the content alone says what it is
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(files[i].first);
        f.close();
        const QString type = QMimeDatabase().mimeTypeForFile(f.fileName()).name();
        QCOMPARE(type == Association::mimeType(), files[i].second);
    }
}

void TstAssociation::nothingToDoWhereThePackageIsInstalled()
{
    // An empty ramifex.desktop in the system folder set by init is enough for IsFileAssociated.
    // SetFileAssociation then succeeds without writing any of the three user files.
    const QString system = TestEnv::current().root() + "/system-data/applications/";
    QVERIFY(QDir().mkpath(system));
    QFile entry(system + "ramifex.desktop");
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.close();
    QVERIFY(IsFileAssociated());
    QVERIFY(SetFileAssociation(true, "/usr/bin/ramifex"));
    QVERIFY(!QFile::exists(Association::desktopFile()));
    QVERIFY(!QFile::exists(Association::mimePackageFile()));
    QVERIFY(!QFile::exists(Association::mimeappsFile()));
    // Removed so that the entry cannot make later tests start out registered.
    QVERIFY(entry.remove());
}

void TstAssociation::startUpCheck_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("expectRegistered");
    QTest::addColumn<bool>("expectSetting");
    // Each row gives the state found, the stored setting, then what both must be afterwards. A
    // registration that is found switches the setting on, and an off setting with nothing found
    // stays off.
    QTest::newRow("found turns the setting on") << true << false << true << true;
    QTest::newRow("wanted and missing is registered") << false << true << true << true;
    QTest::newRow("removed by the user stays removed") << false << false << false << false;
}

void TstAssociation::startUpCheck()
{
    QFETCH(bool, registered);
    QFETCH(bool, setting);
    QFETCH(bool, expectRegistered);
    QFETCH(bool, expectSetting);
    if (registered)
        QVERIFY(SetFileAssociation(true, "/usr/bin/ramifex"));
    TConfig config;
    config.association = setting;
    // CheckFileAssociation may change config.association as well as the files, which is why both
    // are compared after each call.
    CheckFileAssociation(config, "/usr/bin/ramifex");
    QCOMPARE(IsFileAssociated(), expectRegistered);
    QCOMPARE(config.association, expectSetting);
    // a second start changes nothing more
    CheckFileAssociation(config, "/usr/bin/ramifex");
    QCOMPARE(IsFileAssociated(), expectRegistered);
    QCOMPARE(config.association, expectSetting);
}

RAMIFEX_TEST_MAIN(TstAssociation)
#include "tst_association.moc"
