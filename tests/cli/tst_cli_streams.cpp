// ramifex-cli writes to standard output and devices as Unix tools do, and a write that fails
// (a full disk, a closed pipe) is a failure with the system's reason, never a success.

#include "clirun.h"
#include "testenv.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

/**
 * Runs ramifex-cli in `dir` with its standard output sent to `outFile` (a pipe when empty), in
 * English unless `lang` names another locale; `childSetup` runs in the child before the program.
 */
CliRun runIn(const QString &dir, const QStringList &args, const QString &outFile = QString(),
             const QString &inFile = QString(), const QString &lang = QStringLiteral("C"),
             const std::function<void()> &childSetup = {})
{
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed to let `lang` alone
    // pick the language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    // The modifier runs in the forked child before exec, so setrlimit and signal there affect only
    // the command, not the test.
    if (childSetup)
        p.setChildProcessModifier(childSetup);
    // An empty name leaves standard output on a pipe, which readAllStandardOutput reads after the
    // run.
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    if (!inFile.isEmpty())
        p.setStandardInputFile(inFile);
    p.start(QStringLiteral(RAMIFEX_CLI), args);
    // Waits at most 60 seconds. A crash gives code -1, which no expected code matches.
    p.waitForFinished(60000);
    return CliRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                  p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
}

/** What the commands read: a book, a Twee story, a plain-text gamebook and its phrase list. */
void writeInputs(const QString &dir)
{
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    writeBytes(dir + QStringLiteral("/story.twee"), ":: StoryTitle\nT\n\n:: 1\nuno [[2]]\n\n"
                                                    ":: 2\ndue\n");
    writeBytes(dir + QStringLiteral("/t.txt"), "1\r\nvai al 2\r\n2\r\nfine\r\n");
    writeBytes(dir + QStringLiteral("/p.lst"), "vai al\r\n");
}

/** A command that writes one file, OUT written as {out}. */
struct Writer
{
    const char *name;
    QStringList args;
    /** The file it reads, which "-" can stand for. */
    QString input = QStringLiteral("book.rfx");
    /** A name that OUT may take. */
    QString file = QStringLiteral("out.file");
    /**
     * Written the same, byte for byte, on every run; the PDF and the e-book hold the time they
     * were made, so only their kind and size are compared.
     */
    bool sameBytes = true;
};

// Rows that give only a name and args read book.rfx, write out.file and must produce the same
// bytes on every run.
QList<Writer> writers()
{
    // The same --identifier on every run, so twee, epub and play can be compared between two runs.
    const QString uuid = QStringLiteral("3B5F2A7C-6D1E-4F80-9A2B-0C3D4E5F6A7B");
    return {
        {"save", {"save", "book.rfx", "-o", "{out}"}},
        {"shuffle", {"shuffle", "book.rfx", "--seed", "7", "--fix", "1", "-o", "{out}"}},
        {"replace", {"replace", "book.rfx", "--find", "vai", "--with", "va", "-o", "{out}"}},
        {"export txt", {"export", "txt", "book.rfx", "-o", "{out}"}},
        {"export html", {"export", "html", "book.rfx", "-o", "{out}"}},
        {"export rtf", {"export", "rtf", "book.rfx", "-o", "{out}"}},
        {"export twee", {"export", "twee", "book.rfx", "--identifier", uuid, "-o", "{out}"}},
        {"export epub",
         {"export", "epub", "book.rfx", "--identifier", uuid, "-o", "{out}"},
         QStringLiteral("book.rfx"),
         QStringLiteral("out.file"),
         false},
        {"export play", {"export", "play", "book.rfx", "--identifier", uuid, "-o", "{out}"}},
        {"export pdf",
         {"export", "pdf", "book.rfx", "-o", "{out}"},
         QStringLiteral("book.rfx"),
         QStringLiteral("out.file"),
         false},
        {"map",
         {"map", "book.rfx", "-o", "{out}"},
         QStringLiteral("book.rfx"),
         QStringLiteral("out.svg")},
        {"import-twee", {"import-twee", "story.twee", "-o", "{out}"}, QStringLiteral("story.twee")},
    };
}

/** Graphviz draws the map: without it the map's rows have nothing to compare. */
bool lacksGraphviz(const QStringList &args)
{
    // Only map rows depend on Graphviz; every other row runs whether or not dot is on the PATH.
    return args.first() == QLatin1String("map") && QStandardPaths::findExecutable("dot").isEmpty();
}

// args is taken by value, so the caller's template keeps its {out}.
QStringList with(QStringList args, const QString &out)
{
    args.replaceInStrings(QStringLiteral("{out}"), out);
    return args;
}

} // namespace

class TstCliStreams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dashIsStandardOutput_data();
    void dashIsStandardOutput();
    void aFullDeviceIsAFailure_data();
    void aFullDeviceIsAFailure();
    void anUnreadableBookIsNamedWithItsReason_data();
    void anUnreadableBookIsNamedWithItsReason();
    void outputSpellings();
    void badValuesAreWrongUsage_data();
    void badValuesAreWrongUsage();
    void everyOptionIsDocumentedAndCompleted();
    void dashReadsStandardInput_data();
    void dashReadsStandardInput();
    void dashAsBookNeedsAnOutput();
    void aFolderTakesTheSameFilesFromStandardInput_data();
    void aFolderTakesTheSameFilesFromStandardInput();
    void aStreamWhereFilesAreNeededIsWrongUsage_data();
    void aStreamWhereFilesAreNeededIsWrongUsage();
    void everyCommandSpeaksTheUsersLanguage_data();
    void everyCommandSpeaksTheUsersLanguage();
};

void TstCliStreams::dashIsStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sameBytes");
    QTest::addColumn<QString>("out");
    // Two rows per writer: "-" and /dev/stdout, which must both mean standard output.
    for (const Writer &w : writers()) {
        QTest::addRow("%s, -", w.name) << w.args << w.file << w.sameBytes << QStringLiteral("-");
        QTest::addRow("%s, /dev/stdout", w.name)
            << w.args << w.file << w.sameBytes << QStringLiteral("/dev/stdout");
    }
}

void TstCliStreams::dashIsStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(bool, sameBytes);
    QFETCH(QString, out);
    if (lacksGraphviz(args))
        QSKIP("Graphviz is not installed");
    // Makes the data tag a folder name: "save, /dev/stdout" gives "save___dev_stdout".
    const QString dir =
        TestEnv::current().makeDir(QString::fromLatin1(QTest::currentDataTag())
                                       .replace(QLatin1Char('/'), QLatin1Char('_'))
                                       .replace(QLatin1Char(' '), QLatin1Char('_'))
                                       .replace(QLatin1Char(','), QLatin1Char('_')));
    writeInputs(dir);
    // First run: OUT is a plain file name, relative to dir, to give the reference bytes.
    const CliRun toFile = runIn(dir, with(args, file));
    // Quiet on success.
    QCOMPARE(toFile.err, QString());
    QCOMPARE(toFile.code, 0);
    QVERIFY(toFile.out.isEmpty());
    QString written = dir + QLatin1Char('/') + file;
    // A writer that adds its own suffix leaves out.file.rtf instead of out.file, so that name is
    // read.
    if (!QFile::exists(written))
        written += QStringLiteral(".rtf");
    const QByteArray expected = readBytes(written);
    // A non-empty reference, so the pipe comparison cannot pass with both sides empty.
    QVERIFY(!expected.isEmpty());
    // Listed after the file run, so the piped run must add no file of its own.
    const QStringList before = QDir(dir).entryList(QDir::Files);

    // Into a pipe: the same bytes, nothing on standard error, no file made for it.
    const CliRun piped = runIn(dir, with(args, out));
    QCOMPARE(piped.err, QString());
    QCOMPARE(piped.code, 0);
    if (sameBytes) {
        QCOMPARE(piped.out, expected);
    } else {
        // For PDF and EPUB the size and the first four bytes are compared, since their bytes
        // differ from run to run.
        QCOMPARE(piped.out.size(), expected.size());
        QCOMPARE(piped.out.left(4), expected.left(4));
    }
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    // /dev/stdout must not be taken as a name to add .rtf to.
    QVERIFY(!QFile::exists(QStringLiteral("/dev/stdout.rtf")));
}

void TstCliStreams::aFullDeviceIsAFailure_data()
{
    QTest::addColumn<QStringList>("args");
    // Where standard output goes; empty for a pipe.
    QTest::addColumn<QString>("stdoutTo");
    // The whole first line of standard error.
    QTest::addColumn<QString>("message");
    // The command may write no file past a few bytes (RLIMIT_FSIZE), a full disk without root.
    QTest::addColumn<bool>("sizeLimit");
    const QString full = QStringLiteral("No space left on device");
    // Two rows per writer: -o /dev/full, written directly, and -o - with standard output sent to
    // /dev/full. Every write to /dev/full fails with "No space left on device".
    for (const Writer &w : writers()) {
        QTest::addRow("%s -o /dev/full", w.name)
            << with(w.args, QStringLiteral("/dev/full")) << QString()
            << QStringLiteral("ramifex-cli: /dev/full: ") + full << false;
        QTest::addRow("%s -o - > /dev/full", w.name)
            << with(w.args, QStringLiteral("-")) << QStringLiteral("/dev/full")
            << QStringLiteral("ramifex-cli: standard output: ") + full << false;
    }
    // These commands print to standard output only. "check --json" is split into two words before
    // book.rfx is appended.
    for (const char *command : {"dump", "check", "check --json"})
        QTest::addRow("%s > /dev/full", command)
            << QString::fromLatin1(command).split(' ') + QStringList{"book.rfx"}
            << QStringLiteral("/dev/full")
            << QStringLiteral("ramifex-cli: standard output: ") + full << false;
    // Standard output takes the results: import writes files only.
    QTest::addRow("import, a full disk")
        << QStringList{"import", "t.txt", "-o", "out.rfx", "--phrases", "p.lst"} << QString()
        << QStringLiteral("ramifex-cli: out.rfx: File too large") << true;
}

void TstCliStreams::aFullDeviceIsAFailure()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stdoutTo);
    QFETCH(QString, message);
    QFETCH(bool, sizeLimit);
    if (lacksGraphviz(args))
        QSKIP("Graphviz is not installed");
    // Every row shares one folder; before holds the inputs already there.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("full"));
    writeInputs(dir);
    const QStringList before = QDir(dir).entryList(QDir::Files);
    std::function<void()> limit;
    if (sizeLimit) {
        limit = [] {
            // A 16-byte limit: out.rfx cannot be written in full, while the inputs are only read.
            const rlimit size{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        };
    }
    // An empty stdoutTo keeps standard output on a pipe, as the /dev/full -o rows need.
    const CliRun r = runIn(dir, args, stdoutTo, QString(), QStringLiteral("C"), limit);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), message);
    // Nothing left beside the inputs, the inputs as they were.
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    QCOMPARE(readBytes(dir + QStringLiteral("/book.rfx")), linkedBook());
}

void TstCliStreams::anUnreadableBookIsNamedWithItsReason_data()
{
    QTest::addColumn<QStringList>("args");
    // {in} becomes each unreadable input in turn. "export html-pages" names an output folder,
    // site, which must not appear either.
    const QList<QPair<const char *, QStringList>> commands{
        {"dump", {"dump", "{in}"}},
        {"check", {"check", "{in}"}},
        {"save", {"save", "{in}", "-o", "out.rfx"}},
        {"shuffle", {"shuffle", "{in}", "-o", "out.rfx"}},
        {"replace", {"replace", "{in}", "--find", "a", "--with", "b", "-o", "out.rfx"}},
        {"export txt", {"export", "txt", "{in}", "-o", "out.txt"}},
        {"export html-pages", {"export", "html-pages", "{in}", "-o", "site"}},
        {"export pdf", {"export", "pdf", "{in}", "-o", "out.pdf"}},
        {"map", {"map", "{in}", "-o", "out.svg"}},
        {"import, TEXT", {"import", "{in}", "-o", "out.rfx", "--phrases", "p.lst"}},
        {"import, LIST", {"import", "t.txt", "-o", "out.rfx", "--phrases", "{in}"}},
        {"import-twee", {"import-twee", "{in}", "-o", "out.rfx"}},
    };
    for (const auto &c : commands)
        QTest::addRow("%s", c.first) << c.second;
}

void TstCliStreams::anUnreadableBookIsNamedWithItsReason()
{
    QFETCH(QStringList, args);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("unreadable"));
    writeInputs(dir);
    // A directory named like a book, so opening it fails with "Is a directory".
    QDir(dir).mkpath(QStringLiteral("folder.rfx"));
    // AllEntries also lists folders, so a folder the command creates (such as site) shows in the
    // comparison.
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Each unreadable name, paired with the system's reason expected after it in the message.
    const QList<QPair<QString, QString>> inputs{
        {QStringLiteral("none.rfx"), QStringLiteral("No such file or directory")},
        {QStringLiteral("folder.rfx"), QStringLiteral("Is a directory")}};
    for (const auto &input : inputs) {
        QStringList run = args;
        run.replaceInStrings(QStringLiteral("{in}"), input.first);
        const CliRun r = runIn(dir, run);
        QCOMPARE(r.code, 1);
        // The whole of standard error: "ramifex-cli: Error opening the file none.rfx: No such file
        // or directory" and a newline.
        QCOMPARE(r.err, QStringLiteral("ramifex-cli: Error opening the file ") + input.first +
                            QStringLiteral(": ") + input.second + QLatin1Char('\n'));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

void TstCliStreams::outputSpellings()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("spellings"));
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    // Four spellings of the same option: attached short, separate long, long with "=", and -o
    // bundled last after -q and -v, taking the next word.
    const QList<QStringList> spellings{
        {"-oout.txt"}, {"--output", "out.txt"}, {"--output=out.txt"}, {"-qvo", "out.txt"}};
    for (const QStringList &spelling : spellings) {
        // Removed first, so each spelling has to create out.txt itself.
        QFile::remove(dir + QStringLiteral("/out.txt"));
        const CliRun r = runIn(dir, QStringList{"export", "txt", "book.rfx"} + spelling);
        QVERIFY2(r.code == 0, qPrintable(spelling.join(' ') + r.err));
        QVERIFY2(QFile::exists(dir + QStringLiteral("/out.txt")), qPrintable(spelling.join(' ')));
    }
}

void TstCliStreams::badValuesAreWrongUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("choices");
    // Each row pairs a bad value with text that must appear in the error, listing what the option
    // accepts.
    QTest::newRow("pdf --page-size A9")
        << QStringList{"export", "pdf", "book.rfx", "--page-size", "A9"}
        << "--page-size takes A5, A4, A6, B5, B6, Letter, Legal, Executive";
    for (const char *format : {"epub", "play", "html"})
        QTest::addRow("%s --language xx_YY!", format)
            << QStringList{"export", QString::fromLatin1(format), "book.rfx", "--language",
                           "xx_YY!"}
            << "--language takes a tag, as en or es-ES";
    QTest::newRow("check --language xx")
        << QStringList{"check", "book.rfx", "--language", "xx"} << "--language takes it, en or es";
    QTest::newRow("map --engine neato")
        << QStringList{"map", "book.rfx", "-o", "m.svg", "--engine", "neato"}
        << "--engine takes auto, dot or sfdp";
    QTest::newRow("map -o x.gif") << QStringList{"map", "book.rfx", "-o", "x.gif"}
                                  << "map writes .svg or .png";
    QTest::newRow("dump --symbols <") << QStringList{"dump", "book.rfx", "--symbols", "<"}
                                      << "--symbols takes two characters, as <>";
    QTest::newRow("save --symbols <<>")
        << QStringList{"save", "book.rfx", "-o", "out.rfx", "--symbols", "<<>"}
        << "--symbols takes two characters, as <>";
    QTest::newRow("shuffle --seed -1")
        << QStringList{"shuffle", "book.rfx", "-o", "out.rfx", "--seed", "-1"}
        << "--seed takes a whole number from 0 to 4294967295";
    QTest::newRow("shuffle --fix 1,a")
        << QStringList{"shuffle", "book.rfx", "-o", "out.rfx", "--fix", "1,a"}
        << "--fix takes paragraph numbers separated by commas";
    QTest::newRow("import --window x")
        << QStringList{"import", "t.txt", "-o", "out.rfx", "--phrases", "p.lst", "--window", "x"}
        << "--window takes a whole number, 0 or more";
    QTest::newRow("import-twee --symbols x")
        << QStringList{"import-twee", "story.twee", "-o", "out.rfx", "--symbols", "x"}
        << "--symbols takes two characters, as <>";
    QTest::newRow("dot --size 40") << QStringList{"export", "dot", "book.rfx", "--size", "40"}
                                   << "--size takes two whole numbers, as 40,40";
    QTest::newRow("pdf --margin x") << QStringList{"export", "pdf", "book.rfx", "--margin", "x"}
                                    << "--margin takes a whole number of millimetres";
}

void TstCliStreams::badValuesAreWrongUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, choices);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("values"));
    writeInputs(dir);
    const QStringList before = QDir(dir).entryList(QDir::Files);
    const CliRun r = runIn(dir, args);
    // Code 2, with the message beginning "ramifex-cli " followed by the command, and no output
    // file made.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("ramifex-cli ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(choices), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
}

void TstCliStreams::everyOptionIsDocumentedAndCompleted()
{
    // The parser's own list, as each command's --help prints it, against the manual page and the
    // bash completion: an option added to one and not the others fails here.
    const QString manual =
        QString::fromUtf8(readBytes(QStringLiteral(RAMIFEX_SOURCE "/docs/man/ramifex-cli.1.md")));
    const QString bash = QString::fromUtf8(
        readBytes(QStringLiteral(RAMIFEX_SOURCE "/resources/completion/ramifex-cli")));
    const QString zsh = QString::fromUtf8(
        readBytes(QStringLiteral(RAMIFEX_SOURCE "/resources/completion/zsh/_ramifex-cli")));
    const QString fish = QString::fromUtf8(
        readBytes(QStringLiteral(RAMIFEX_SOURCE "/resources/completion/fish/ramifex-cli.fish")));
    QVERIFY(!manual.isEmpty() && !bash.isEmpty() && !zsh.isEmpty() && !fish.isEmpty());
    // Matches help lines that start with two spaces and a dash, capturing up to the next two
    // spaces: "  -o, --output FILE  …" captures "-o, --output FILE".
    const QRegularExpression optionLine(QStringLiteral("^  (-.*?)(?:  |$)"),
                                        QRegularExpression::MultilineOption);
    // Takes each dashed lowercase word from the capture: "-o" and "--output", but not FILE.
    const QRegularExpression name(QStringLiteral("--?[a-z][a-z-]*"));
    for (const char *command : {"dump", "save", "check", "shuffle", "import", "import-twee",
                                "export", "map", "replace"}) {
        // Runs in the temporary folder, since --help reads no file.
        const CliRun r = runIn(QDir::tempPath(), {QString::fromLatin1(command), "--help"});
        QCOMPARE(r.code, 0);
        QStringList options;
        for (auto line = optionLine.globalMatch(QString::fromUtf8(r.out)); line.hasNext();) {
            const QString spelled = line.next().captured(1);
            for (auto n = name.globalMatch(spelled); n.hasNext();)
                options << n.next().captured();
        }
        // More than four options, so a help text that the regular expression fails to parse cannot
        // pass with an empty list.
        QVERIFY2(options.size() > 4, command);
        for (const QString &option : std::as_const(options)) {
            const QString where = QString::fromLatin1(command) + QLatin1Char(' ') + option;
            // The manual page must show each option in bold, as **--output**.
            QVERIFY2(manual.contains(QStringLiteral("**") + option + QStringLiteral("**")),
                     qPrintable(where + QStringLiteral(" is not in the manual page")));
            // In the bash script each option is followed by a space, a double quote, "|" or ")".
            QVERIFY2(bash.contains(QRegularExpression(QRegularExpression::escape(option) +
                                                      QStringLiteral("[ \"|)]"))),
                     qPrintable(where + QStringLiteral(" is not in the bash completion")));
            // In the zsh script each option is followed by "[", ",", "}", "+" or "=".
            QVERIFY2(zsh.contains(QRegularExpression(QRegularExpression::escape(option) +
                                                     QStringLiteral("[\\[,}+=]"))),
                     qPrintable(where + QStringLiteral(" is not in the zsh completion")));
            // Fish names options without dashes: "--output" becomes "-l output", "-o" becomes "-s
            // o". The \b below keeps "-l out" from matching "-l output".
            const QString fishName = option.startsWith(QLatin1String("--"))
                                         ? QStringLiteral("-l ") + option.mid(2)
                                         : QStringLiteral("-s ") + option.mid(1);
            QVERIFY2(fish.contains(QRegularExpression(QRegularExpression::escape(fishName) +
                                                      QStringLiteral("\\b"))),
                     qPrintable(where + QStringLiteral(" is not in the fish completion")));
        }
    }
}

void TstCliStreams::dashReadsStandardInput_data()
{
    QTest::addColumn<QStringList>("args");
    // The file "-" stands for.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("sameBytes");
    const QString book = QStringLiteral("book.rfx");
    // dump and check write only to standard output, so "-" as input must give the same text.
    QTest::newRow("dump") << QStringList{"dump", "book.rfx"} << book << true;
    QTest::newRow("check") << QStringList{"check", "--json", "book.rfx"} << book << true;
    // Every writer row also sends its result to standard output, so both runs can be compared
    // there.
    for (const Writer &w : writers())
        QTest::addRow("%s", w.name) << with(w.args, QStringLiteral("-")) << w.input << w.sameBytes;
    // The book goes to a file, the results to standard output.
    const QStringList import{"import", "t.txt", "-o", "out.rfx", "--phrases", "p.lst"};
    // import writes out.rfx and its results; each row feeds one of its two inputs through standard
    // input.
    QTest::newRow("import, TEXT") << import << QStringLiteral("t.txt") << true;
    QTest::newRow("import, LIST") << import << QStringLiteral("p.lst") << true;
}

void TstCliStreams::dashReadsStandardInput()
{
    // The same bytes whether the input is named or comes down a pipe.
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(bool, sameBytes);
    if (lacksGraphviz(args))
        QSKIP("Graphviz is not installed");
    const QString dir = TestEnv::current().makeDir(QStringLiteral("stdin"));
    writeInputs(dir);
    QStringList piped = args;
    // Only an argument that equals `input` exactly becomes "-": for "import, LIST" p.lst is
    // replaced and t.txt stays.
    piped.replaceInStrings(QRegularExpression(QStringLiteral("^") +
                                              QRegularExpression::escape(input) +
                                              QStringLiteral("$")),
                           QStringLiteral("-"));
    // Fails a row whose input does not appear among its arguments, since then nothing would come
    // down the pipe.
    QVERIFY(piped != args);
    const CliRun fromFile = runIn(dir, args);
    // Only the import rows write out.rfx. It is removed so the piped run must write it again for
    // the last comparison.
    const QByteArray written = readBytes(dir + QStringLiteral("/out.rfx"));
    QFile::remove(dir + QStringLiteral("/out.rfx"));
    // The input file is fed to standard input.
    const CliRun fromPipe = runIn(dir, piped, QString(), dir + QLatin1Char('/') + input);
    QCOMPARE(fromPipe.err, fromFile.err);
    QCOMPARE(fromPipe.code, fromFile.code);
    QVERIFY(!fromPipe.out.isEmpty());
    if (sameBytes)
        QCOMPARE(fromPipe.out, fromFile.out);
    else
        QCOMPARE(fromPipe.out.size(), fromFile.out.size());
    // The first four bytes are compared on every row, including those compared only by size.
    QCOMPARE(fromPipe.out.left(4), fromFile.out.left(4));
    QCOMPARE(readBytes(dir + QStringLiteral("/out.rfx")), written);
}

void TstCliStreams::dashAsBookNeedsAnOutput()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("stdin-export"));
    const QString book = writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    // The book comes on standard input, but export txt has no -o, so the command is refused with
    // code 2.
    const CliRun r = runIn(dir, {"export", "txt", "-"}, QString(), book);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("needs -o OUT")), qPrintable(r.err));
    // html-pages writes several files, so -o - is refused even with a named book.
    const CliRun pages = runIn(dir, {"export", "html-pages", "book.rfx", "-o", "-"});
    QCOMPARE(pages.code, 2);
    QVERIFY2(pages.err.contains(QStringLiteral("-o takes a folder")), qPrintable(pages.err));
}

void TstCliStreams::aFolderTakesTheSameFilesFromStandardInput_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("html-pages") << "html-pages";
    QTest::newRow("dot") << "dot";
}

void TstCliStreams::aFolderTakesTheSameFilesFromStandardInput()
{
    // Named after book.rfx: standard input has no name of its own to give them.
    QFETCH(QString, format);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("folder-") + format);
    writeInputs(dir);
    // The folder named after -o is the output; named and piped each get their own.
    const CliRun named = runIn(dir, {"export", format, "book.rfx", "-o", "named"});
    QCOMPARE(named.code, 0);
    const CliRun piped = runIn(dir, {"export", format, "-", "-o", "piped"}, QString(),
                               dir + QStringLiteral("/book.rfx"));
    QCOMPARE(piped.err, QString());
    QCOMPARE(piped.code, 0);
    const QStringList files = QDir(dir + QStringLiteral("/named")).entryList(QDir::Files);
    // At least two files, so the comparison covers more than a single page.
    QVERIFY(files.size() >= 2);
    // Same names and same bytes, whether the book was named or came down standard input.
    QCOMPARE(QDir(dir + QStringLiteral("/piped")).entryList(QDir::Files), files);
    for (const QString &file : files)
        QCOMPARE(readBytes(dir + QStringLiteral("/piped/") + file),
                 readBytes(dir + QStringLiteral("/named/") + file));
}

void TstCliStreams::aStreamWhereFilesAreNeededIsWrongUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    // dot writes several files, so standard output cannot hold them.
    QTest::newRow("dot -o -") << QStringList{"export", "dot", "book.rfx", "-o", "-"}
                              << "ramifex-cli export: dot writes several files: -o takes a folder";
    // links.txt goes beside the book, the results to standard output.
    for (const char *out : {"-", "/dev/full"})
        QTest::addRow("import -o %s", out)
            << QStringList{"import", "t.txt", "-o", QString::fromLatin1(out), "--phrases", "p.lst"}
            << "ramifex-cli import: import writes links.txt beside OUT: -o takes a file";
    // Only one of TEXT and LIST can use standard input.
    QTest::newRow("import - --phrases -")
        << QStringList{"import", "-", "-o", "out.rfx", "--phrases", "-"}
        << "ramifex-cli import: TEXT and LIST cannot both be -";
    // Standard input has no place to write beside.
    QTest::newRow("import - without -o") << QStringList{"import", "-", "--phrases", "p.lst"}
                                         << "ramifex-cli import: import needs -o OUT.rfx";
    QTest::newRow("import-twee - without -o")
        << QStringList{"import-twee", "-"}
        << "ramifex-cli import-twee: import-twee needs -o BOOK.rfx";
    QTest::newRow("export html-pages - without -o")
        << QStringList{"export", "html-pages", "-"}
        << "ramifex-cli export: a BOOK read from - needs -o OUT";
}

void TstCliStreams::aStreamWhereFilesAreNeededIsWrongUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("refused"));
    writeInputs(dir);
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Standard input is t.txt for every row, so any "-" has something to read and the refusal
    // comes from the arguments alone.
    const CliRun r = runIn(dir, args, QString(), dir + QStringLiteral("/t.txt"));
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.section(QLatin1Char('\n'), 0, 0).startsWith(reason), qPrintable(r.err));
    // The second line of standard error begins the usage summary.
    QVERIFY(r.err.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("Usage: ")));
    QVERIFY(r.out.isEmpty());
    // AllEntries: no file or folder may appear.
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TstCliStreams::everyCommandSpeaksTheUsersLanguage_data()
{
    // Its help (the usage heading, the options' descriptions) and its failures, in the language
    // the locale names; C means English.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("help");
    QTest::addColumn<QString>("failure");
    // "none" does not exist, so each command fails opening it, in the language under test.
    const QList<QPair<const char *, QStringList>> commands{
        {"dump", {"dump", "none"}},
        {"check", {"check", "none"}},
        {"save", {"save", "none", "-o", "out.rfx"}},
        {"shuffle", {"shuffle", "none", "-o", "out.rfx"}},
        {"import", {"import", "none", "-o", "out.rfx", "--phrases", "p.lst"}},
        {"import-twee", {"import-twee", "none", "-o", "out.rfx"}},
        {"export txt", {"export", "txt", "none", "-o", "out.txt"}},
        {"export pdf", {"export", "pdf", "none", "-o", "out.pdf"}},
        {"map", {"map", "none", "-o", "out.svg"}},
    };
    // Each language's usage heading, options heading, the --help description and the start of the
    // open-failure message.
    const struct
    {
        const char *name;
        const char *lang;
        QStringList help;
        const char *failure;
    } languages[] = {
        {"English",
         "C",
         {"Usage: ", "Options:", "show this help and stop"},
         "Error opening the file"},
        {"Spanish",
         "es_ES.UTF-8",
         {"Uso: ", "Opciones:", "muestra esta ayuda y termina"},
         "Error al abrir el archivo"},
        {"Italian",
         "it_IT.UTF-8",
         {"Uso: ", "Opzioni:", "mostra questo aiuto ed esce"},
         "Errore nell'aprire il file"},
    };
    // Nine commands times three languages make 27 rows, each tagged "command, language".
    for (const auto &c : commands) {
        for (const auto &l : languages)
            QTest::addRow("%s, %s", c.first, l.name)
                << c.second << QString::fromLatin1(l.lang) << l.help
                << QStringLiteral("ramifex-cli: ") + QString::fromUtf8(l.failure) +
                       QStringLiteral(" none: ");
    }
}

void TstCliStreams::everyCommandSpeaksTheUsersLanguage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, lang);
    QFETCH(QStringList, help);
    QFETCH(QString, failure);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("language"));
    writeInputs(dir);
    // The command's words before the arguments: "export pdf --help" is the PDF writer's.
    const QStringList words =
        args.first() == QLatin1String("export") ? args.mid(0, 2) : args.mid(0, 1);
    const CliRun shown = runIn(dir, words + QStringList{"--help"}, QString(), QString(), lang);
    QCOMPARE(shown.code, 0);
    const QString text = QString::fromUtf8(shown.out);
    // Help starts with the heading and the command: "Usage: ramifex-cli export" for export pdf in
    // English.
    QVERIFY2(text.startsWith(help.first() + QStringLiteral("ramifex-cli ") + args.first()),
             qPrintable(text));
    for (const QString &expected : help.mid(1))
        QVERIFY2(text.contains(expected), qPrintable(text));
    QCOMPARE(shown.err, QString());

    // The same command with its missing book, in the same locale: code 1 and the translated
    // message.
    const CliRun failed = runIn(dir, args, QString(), QString(), lang);
    QCOMPARE(failed.code, 1);
    QVERIFY2(failed.err.startsWith(failure), qPrintable(failed.err));
    QVERIFY(failed.out.isEmpty());
    // Every text it looked up has its translation.
    const QString missing = TestEnv::current().home() + QStringLiteral("/Missing.log");
    // A Missing.log in the test home fails the row, and its contents are printed as the failure
    // message.
    QVERIFY2(!QFile::exists(missing), readBytes(missing).constData());
}

RAMIFEX_TEST_MAIN(TstCliStreams)
#include "tst_cli_streams.moc"
