/*
 * Tests the program's INI settings: first-run defaults, keys written by hand, lenient reading of
 * values, logging when a save fails, the search for Graphviz's dot, and choosing a language from
 * locale variables. Files sit in the test environment's root; tests write them with writeBytes and
 * inspect them with readBytes or IniFile. Tests that change PATH, the working directory or locale
 * variables set them back at the end.
 */
#include "testenv.h"

#include "core/settings/config.h"
#include "core/settings/inifile.h"
#include "core/settings/log.h"

#include <QtTest>

namespace {
// Puts a settings file directly in the test environment's root; each test uses its own file name.
QString iniPath(const QString &name)
{
    return TestEnv::current().root() + QLatin1Char('/') + name;
}

// Creates the parent directories, then a small shell script that only its owner can execute,
// enough for the dot search to find it as a program.
void makeExecutable(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeBytes(path, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TstConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunDefaultsAndTheSeventeenKeys();
    void handWrittenKeysSurvive();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void unwritableFileIsLoggedAndSurvived();
    void graphvizSearch();
    void languageOfTheEnvironment_data();
    void languageOfTheEnvironment();
};

void TstConfig::firstRunDefaultsAndTheSeventeenKeys()
{
    const QString path = iniPath("first.ini");
    // The second and third arguments give the language and the remembered font used when no file
    // exists; no file exists here.
    Settings s = LoadConfig(path, 1, FontStyle{"Arial", 10});
    const TConfig &c = s.config;
    QCOMPARE(c.language, 1); // the first-run choice
    QVERIFY(s.useSplash && c.isbackground && c.autostartrtf && c.autostartjpg && c.autostarthtml);
    QVERIFY(c.converti_br && c.bSoundEnabled && c.winxpmode);
    QVERIFY(!c.association && !c.isresizable);
    QCOMPARE(c.debug_level, 1);
    QCOMPARE(c.graph_type, 0);
    QCOMPARE(c.graphxdim, 40);
    QCOMPARE(c.graphydim, 40);
    QCOMPARE(c.link_in, QChar('<'));
    QCOMPARE(c.link_out, QChar('>'));
    QVERIFY(s.m_filename.isEmpty());
    QCOMPARE(s.LastFontStyle.name, QStringLiteral("Arial"));
    QCOMPARE(s.LastFontStyle.size, 10);
    QCOMPARE(c.autosave_seconds, 60);
    QVERIFY(c.spellcheck);
    QVERIFY(!c.search_ignore_case && !c.search_titles);
    QCOMPARE(c.map_layout_seconds, 3);
    QCOMPARE(c.pdf_page_size, QStringLiteral("A5"));
    QCOMPARE(c.pdf_margin_mm, 15);
    QVERIFY(!QFile::exists(path)); // reading creates nothing

    // Clears the dot path found on this machine, so the saved GRAPHVIZ value is the same
    // everywhere.
    s.config.graphvizdir.clear();
    QVERIFY(SaveConfig(path, s));
    IniFile ini;
    QVERIFY(ini.load(path));
    // The keys must come out in exactly this order, so a first save always writes the same layout;
    // the blank lines only group the list.
    QCOMPARE(ini.keys("General"), (QStringList{"AUTOSTART_RTF",
                                               "AUTOSTART_JPG",
                                               "AUTOSTART_HTML",
                                               "WINXPMODE",
                                               "FILE_ASSOCIATION",
                                               "CONVERSIONE_TAG_BR",
                                               "SOUND_EFFECTS",
                                               "language",
                                               "GRAPHVIZ",
                                               "GRAPHVIZ_X_DIM",
                                               "GRAPHVIZ_Y_DIM",
                                               "GRAPHVIZ_TYPE",
                                               "link_in",
                                               "link_out",
                                               "lastfile",
                                               "DefaultFontName",
                                               "DefaultFontSize",
                                               "AUTOSAVE_SECONDS",
                                               "LASTDIR",
                                               "RTF_TITLES",
                                               "RTF_KEEP_FORMATTING",
                                               "RTF_SAVE_FONTS",
                                               "PUBLISH_FORMAT",
                                               "SPELLCHECK",
                                               "SEARCH_IGNORE_CASE",
                                               "SEARCH_TITLES",
                                               "MAP_LAYOUT_SECONDS",
                                               "MAP_VISIBLE",
                                               "MAP_WIDTH",
                                               "PDF_PAGE_SIZE",
                                               "PDF_MARGIN_MM",
                                               "HTML_ESCAPE_MARKUP",

                                               "UTF8_NOTE_SHOWN",
                                               "PALETTE",
                                               "WINDOW_FONT",

                                               "GAME_MARKS_NOTES",
                                               "PLAY_HIDE_LOCKED"}));
    // Booleans are written as 1.
    QCOMPARE(ini.readString("General", "WINXPMODE"), QStringLiteral("1"));
    QCOMPARE(ini.readString("General", "language"), QStringLiteral("1"));
    QCOMPARE(ini.readString("General", "GRAPHVIZ"), QString());

    s.config.spellcheck = false;
    QVERIFY(SaveConfig(path, s));
    // Each value is checked by reloading the file, so it must survive a save and a load.
    QVERIFY(!LoadConfig(path).config.spellcheck);
    // The search options come back as the author left them.
    s.config.search_ignore_case = true;
    s.config.search_titles = true;
    QVERIFY(SaveConfig(path, s));
    s.config.pdf_page_size = QStringLiteral("Letter");
    s.config.pdf_margin_mm = 20;
    QVERIFY(SaveConfig(path, s));
    const Settings again = LoadConfig(path);
    QVERIFY(again.config.search_ignore_case && again.config.search_titles);
    QCOMPARE(again.config.pdf_page_size, QStringLiteral("Letter"));
    QCOMPARE(again.config.pdf_margin_mm, 20);
}

void TstConfig::handWrittenKeysSurvive()
{
    const QString path = iniPath("hand.ini");
    // A hand-written file: upper-case section name, CRLF line ends, a key the program does not
    // know, and LANGUAGE in capitals.
    writeBytes(path, "[GENERAL]\r\nUSE_SPLASH=0\r\nDEBUGLEVEL=3\r\nLANGUAGE=2\r\nmy_own=x\r\n");
    // Three rounds of loading and saving; none may duplicate the language key or drop my_own.
    for (int round = 0; round < 3; ++round) {
        Settings s = LoadConfig(path);
        QVERIFY(!s.useSplash);
        QCOMPARE(s.config.debug_level, 3);
        QCOMPARE(s.config.language, 2); // upper-case LANGUAGE and written language are one key
        QVERIFY(SaveConfig(path, s));
    }
    const QByteArray bytes = readBytes(path);
    // The hand-written lines stay first and in order. Only LANGUAGE is respelled as language, and
    // anything the program adds comes after them.
    QVERIFY(bytes.startsWith(
        "[GENERAL]\r\nUSE_SPLASH=0\r\nDEBUGLEVEL=3\r\nlanguage=2\r\nmy_own=x\r\n"));
    QCOMPARE(bytes.count("language="), 1);
}

void TstConfig::valuesAsWritten_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<int>("xdim");
    QTest::addColumn<bool>("sound");
    // Each row writes raw lines, then checks the link symbols, the x dimension and the sound flag
    // read back; values not written keep their defaults of 40 and true.
    QTest::newRow("section sign pair")
        << QByteArray("link_in=\xa7\r\nlink_out=\xa7\r\n") << "§§" << 40 << true;
    // Only the first character of each value counts: "[[" gives [ and "]x" gives ].
    QTest::newRow("first character counts")
        << QByteArray("link_in=[[\r\nlink_out=]x\r\n") << "[]" << 40 << true;
    // Empty and blank values leave the default pair in place.
    QTest::newRow("empty symbols keep the default")
        << QByteArray("link_in=\r\nlink_out=  \r\n") << "<>" << 40 << true;
    // 0x20 is read as hexadecimal, giving 32. "no" is not a number, so sound keeps its default of
    // true.
    QTest::newRow("hex and bad numbers")
        << QByteArray("GRAPHVIZ_X_DIM=0x20\r\nSOUND_EFFECTS=no\r\n") << "<>" << 32 << true;
    // Only 0 turns sound off. An unreadable x dimension keeps 40.
    QTest::newRow("any non-zero is true")
        << QByteArray("SOUND_EFFECTS=0\r\nGRAPHVIZ_X_DIM=x\r\n") << "<>" << 40 << false;
}

void TstConfig::valuesAsWritten()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, symbols);
    QFETCH(int, xdim);
    QFETCH(bool, sound);
    const QString path = iniPath("values.ini");
    writeBytes(path, "[General]\r\n" + lines);
    Settings s = LoadConfig(path);
    // Joins the two symbol characters so they compare with the expected pair.
    QCOMPARE(QString(s.config.link_in) + s.config.link_out, symbols);
    QCOMPARE(s.config.graphxdim, xdim);
    QCOMPARE(s.config.bSoundEnabled, sound);
    QVERIFY(SaveConfig(path, s));
    Settings again = LoadConfig(path);
    QCOMPARE(QString(again.config.link_in) + again.config.link_out, symbols);
    // The expected byte is the symbol's code cut to one char, so the saved file must hold each
    // symbol as a single byte followed by CRLF.
    QVERIFY(readBytes(path).contains("link_in=" + QByteArray(1, char(symbols.at(0).unicode())) +
                                     "\r\n"));
}

void TstConfig::unwritableFileIsLoggedAndSurvived()
{
    // Level 1 is set so the failure reaches the diagnostic log.
    DiagnosticLog::setLevel(1);
    // The save must fail rather than create the missing directories.
    const QString path = iniPath("no/such/dir/config.ini");
    QVERIFY(!SaveConfig(path, Settings()));
    QFile log(DiagnosticLog::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log entry names the function that failed.
    QVERIFY(log.readAll().contains("SaveConfig"));
}

void TstConfig::graphvizSearch()
{
    const QString root = TestEnv::current().makeDir("gv");
    const QString configured = root + "/custom/dot";
    const QString bundled = root + "/prog/graphviz/bin/dot";
    const QString onPath = root + "/path/dot";
    makeExecutable(configured);
    makeExecutable(bundled);
    makeExecutable(onPath);
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds only the directory of the third script, so no real dot on the machine can be
    // found.
    qputenv("PATH", (root + "/path").toLocal8Bit());

    // A configured path that exists wins over both the bundled copy and PATH.
    QCOMPARE(LocateGraphvizDot(configured, root + "/prog"), configured);
    // A configured path that is gone falls back to graphviz/bin/dot under the directory given
    // second.
    QCOMPARE(LocateGraphvizDot(root + "/gone/dot", root + "/prog"), bundled);
    // With nothing configured and no bundled copy, PATH is searched.
    QCOMPARE(LocateGraphvizDot(QString(), root + "/elsewhere"), onPath);
    qputenv("PATH", (root + "/none").toLocal8Bit());
    // When all three places fail, the result is empty.
    QCOMPARE(LocateGraphvizDot(root + "/gone/dot", root + "/elsewhere"), QString());

    // The relative fallback is looked for in the working directory.
    const QString cwd = QDir::currentPath();
    // The relative fallback is returned as written, ./graphviz/bin/dot, not as an absolute path.
    QDir::setCurrent(root + "/prog");
    QCOMPARE(GraphvizRelativeFallback(), QStringLiteral("./graphviz/bin/dot"));
    QDir::setCurrent(root);
    QCOMPARE(GraphvizRelativeFallback(), QString());
    // Restores the working directory so later tests resolve paths as before.
    QDir::setCurrent(cwd);

    // With nothing found, the next save writes an empty GRAPHVIZ.
    const QString path = iniPath("gv.ini");
    writeBytes(path, "[General]\r\nGRAPHVIZ=" + (root + "/gone/dot").toLocal8Bit() + "\r\n");
    // The fourth argument is the directory searched for a bundled copy, here one without any.
    Settings s = LoadConfig(path, 0, FontStyle(), root + "/elsewhere");
    QVERIFY(s.config.graphvizdir.isEmpty());
    QVERIFY(SaveConfig(path, s));
    QVERIFY(readBytes(path).contains("GRAPHVIZ=\r\n"));
    // PATH is put back only here, at the end.
    qputenv("PATH", oldPath);
}

void TstConfig::languageOfTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<int>("language");
    // Each row gives LC_ALL, LC_MESSAGES and LANG, with a null QByteArray meaning unset. The
    // expected numbers follow the row names: 0 Italian, 1 English, 2 Spanish.
    QTest::newRow("Italian") << QByteArray() << QByteArray() << QByteArray("it_IT.UTF-8") << 0;
    QTest::newRow("English") << QByteArray() << QByteArray() << QByteArray("en_GB.UTF-8") << 1;
    QTest::newRow("Spanish, with modifier")
        << QByteArray() << QByteArray() << QByteArray("es_ES@euro") << 2;
    QTest::newRow("language only") << QByteArray() << QByteArray() << QByteArray("es") << 2;
    // Any other language maps to English.
    QTest::newRow("another language: English")
        << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << 1;
    // The C and POSIX locales, like an empty environment, give back the default passed to
    // SystemLanguage.
    QTest::newRow("C keeps the default")
        << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << 0;
    QTest::newRow("POSIX keeps the default")
        << QByteArray() << QByteArray() << QByteArray("POSIX") << 0;
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << 0;
    QTest::newRow("LC_MESSAGES before LANG")
        << QByteArray() << QByteArray("es_MX.UTF-8") << QByteArray("en_US.UTF-8") << 2;
    QTest::newRow("LC_ALL before both")
        << QByteArray("it_CH") << QByteArray("es_MX.UTF-8") << QByteArray("en_US.UTF-8") << 0;
    // A set but empty LC_ALL is skipped, so LANG decides.
    QTest::newRow("an empty LC_ALL is no choice")
        << QByteArray("") << QByteArray() << QByteArray("en_US.UTF-8") << 1;
}

void TstConfig::languageOfTheEnvironment()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(int, language);
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const QByteArray values[] = {lcAll, lcMessages, lang};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(names[i]);
        // isNull, not isEmpty, separates unset from set-to-empty; the last row needs that
        // difference.
        if (values[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], values[i]);
    }
    // 0 is the default returned when no variable names a language.
    const int got = SystemLanguage(0);
    // The saved values are put back before the comparison, so a failed check still leaves the
    // environment as it was found.
    for (int i = 0; i < 3; ++i)
        qputenv(names[i], saved[i]);
    QCOMPARE(got, language);
}

RAMIFEX_TEST_MAIN(TstConfig)
#include "tst_config.moc"
