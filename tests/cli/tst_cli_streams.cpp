// ramifex-cli writes to standard output and devices as Unix tools do, and a write that fails
// (a full disk, a closed pipe) is a failure with the system's reason, never a success.

#include "clirun.h"
#include "testenv.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

QByteArray linkedBook()
{
    QByteArray bytes = "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n";
    for (const int k : {1, 2, 3}) {
        const QByteArray n = QByteArray::number(k);
        const QByteArray next = QByteArray::number(k % 3 + 1);
        bytes += n + "\r\nT" + n + "\r\n" + next + "*\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <" +
                 next + ">\r\nEND\r\nBEGIN_STREAM\r\n{\\rtf1\\ansi\\pard vai al <" + next +
                 ">\\par}\r\nEND_STREAM\r\n";
    }
    return bytes;
}

/** Runs ramifex-cli in `dir` with its standard output sent to `outFile` (a pipe when empty). */
CliRun runIn(const QString &dir, const QStringList &args, const QString &outFile = QString(),
             const QString &inFile = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    if (!inFile.isEmpty())
        p.setStandardInputFile(inFile);
    p.start(QStringLiteral(RAMIFEX_CLI), args);
    p.waitForFinished(60000);
    return CliRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                  p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
}

/** The writing commands, OUT written as {out}. */
QList<QPair<const char *, QStringList>> writers()
{
    return {
        {"save", {"save", "book.rfx", "-o", "{out}"}},
        {"shuffle", {"shuffle", "book.rfx", "--seed", "7", "--fix", "1", "-o", "{out}"}},
        {"export txt", {"export", "txt", "book.rfx", "-o", "{out}"}},
        {"export html", {"export", "html", "book.rfx", "-o", "{out}"}},
        {"export rtf", {"export", "rtf", "book.rfx", "-o", "{out}"}},
        {"export twee",
         {"export", "twee", "book.rfx", "--identifier", "3B5F2A7C-6D1E-4F80-9A2B-0C3D4E5F6A7B",
          "-o", "{out}"}},
    };
}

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
};

void TstCliStreams::dashIsStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    for (const auto &w : writers()) {
        QTest::addRow("%s, -", w.first) << w.second << QStringLiteral("-");
        QTest::addRow("%s, /dev/stdout", w.first) << w.second << QStringLiteral("/dev/stdout");
    }
}

void TstCliStreams::dashIsStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const QString dir =
        TestEnv::current().makeDir(QString::fromLatin1(QTest::currentDataTag())
                                       .replace(QLatin1Char('/'), QLatin1Char('_'))
                                       .replace(QLatin1Char(' '), QLatin1Char('_'))
                                       .replace(QLatin1Char(','), QLatin1Char('_')));
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    const CliRun file = runIn(dir, with(args, QStringLiteral("out.file")));
    // Quiet on success.
    QCOMPARE(file.code, 0);
    QCOMPARE(file.err, QString());
    QVERIFY(file.out.isEmpty());
    QString written = dir + QStringLiteral("/out.file");
    if (!QFile::exists(written))
        written += QStringLiteral(".rtf");
    const QByteArray expected = readBytes(written);
    QVERIFY(!expected.isEmpty());
    const QStringList before = QDir(dir).entryList(QDir::Files);

    // Into a pipe: the same bytes, nothing on standard error, no file made for it.
    const CliRun piped = runIn(dir, with(args, out));
    QCOMPARE(piped.err, QString());
    QCOMPARE(piped.code, 0);
    QCOMPARE(piped.out, expected);
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    QVERIFY(!QFile::exists(QStringLiteral("/dev/stdout.rtf")));
}

void TstCliStreams::aFullDeviceIsAFailure_data()
{
    QTest::addColumn<QStringList>("args");
    // Where standard output goes; empty for a pipe.
    QTest::addColumn<QString>("stdoutTo");
    QTest::addColumn<QString>("named");
    for (const auto &w : writers()) {
        QTest::addRow("%s -o /dev/full", w.first) << with(w.second, QStringLiteral("/dev/full"))
                                                  << QString() << QStringLiteral("/dev/full");
        QTest::addRow("%s -o - > /dev/full", w.first)
            << with(w.second, QStringLiteral("-")) << QStringLiteral("/dev/full")
            << QStringLiteral("-");
    }
    QTest::addRow("dump > /dev/full")
        << QStringList{"dump", "book.rfx"} << QStringLiteral("/dev/full")
        << QStringLiteral("standard output");
    QTest::addRow("check --json > /dev/full")
        << QStringList{"check", "--json", "book.rfx"} << QStringLiteral("/dev/full")
        << QStringLiteral("standard output");
    QTest::addRow("check > /dev/full")
        << QStringList{"check", "book.rfx"} << QStringLiteral("/dev/full")
        << QStringLiteral("standard output");
}

void TstCliStreams::aFullDeviceIsAFailure()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stdoutTo);
    QFETCH(QString, named);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("full"));
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    const QStringList before = QDir(dir).entryList(QDir::Files);
    const CliRun r = runIn(dir, args, stdoutTo);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("No space left on device")), qPrintable(r.err));
    QVERIFY2(r.err.contains(named), qPrintable(r.err));
    // Nothing left beside the book, the book as it was.
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    QCOMPARE(readBytes(dir + QStringLiteral("/book.rfx")), linkedBook());
}

void TstCliStreams::anUnreadableBookIsNamedWithItsReason_data()
{
    QTest::addColumn<QStringList>("args");
    const QList<QPair<const char *, QStringList>> commands{
        {"dump", {"dump", "{in}"}},
        {"check", {"check", "{in}"}},
        {"save", {"save", "{in}", "-o", "out.rfx"}},
        {"shuffle", {"shuffle", "{in}", "-o", "out.rfx"}},
        {"export txt", {"export", "txt", "{in}", "-o", "out.txt"}},
        {"map", {"map", "{in}", "-o", "out.svg"}},
    };
    for (const auto &c : commands)
        QTest::addRow("%s", c.first) << c.second;
}

void TstCliStreams::anUnreadableBookIsNamedWithItsReason()
{
    QFETCH(QStringList, args);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("unreadable"));
    QDir(dir).mkpath(QStringLiteral("folder.rfx"));
    const QList<QPair<QString, QString>> inputs{
        {QStringLiteral("none.rfx"), QStringLiteral("No such file or directory")},
        {QStringLiteral("folder.rfx"), QStringLiteral("Is a directory")}};
    for (const auto &input : inputs) {
        QStringList run = args;
        run.replaceInStrings(QStringLiteral("{in}"), input.first);
        const CliRun r = runIn(dir, run);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("ramifex-cli: Error opening the file ") + input.first +
                            QStringLiteral(": ") + input.second + QLatin1Char('\n'));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(dir + QStringLiteral("/out.rfx")));
    }
}

void TstCliStreams::outputSpellings()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("spellings"));
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    const QList<QStringList> spellings{
        {"-oout.txt"}, {"--output", "out.txt"}, {"--output=out.txt"}, {"-qvo", "out.txt"}};
    for (const QStringList &spelling : spellings) {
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
}

void TstCliStreams::badValuesAreWrongUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, choices);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("values"));
    writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    const QStringList before = QDir(dir).entryList(QDir::Files);
    const CliRun r = runIn(dir, args);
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
    const QRegularExpression optionLine(QStringLiteral("^  (-.*?)(?:  |$)"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpression name(QStringLiteral("--?[a-z][a-z-]*"));
    for (const char *command :
         {"dump", "save", "check", "shuffle", "import", "import-twee", "export", "map"}) {
        const CliRun r = runIn(QDir::tempPath(), {QString::fromLatin1(command), "--help"});
        QCOMPARE(r.code, 0);
        QStringList options;
        for (auto line = optionLine.globalMatch(QString::fromUtf8(r.out)); line.hasNext();) {
            const QString spelled = line.next().captured(1);
            for (auto n = name.globalMatch(spelled); n.hasNext();)
                options << n.next().captured();
        }
        QVERIFY2(options.size() > 4, command);
        for (const QString &option : std::as_const(options)) {
            const QString where = QString::fromLatin1(command) + QLatin1Char(' ') + option;
            QVERIFY2(manual.contains(QStringLiteral("**") + option + QStringLiteral("**")),
                     qPrintable(where + QStringLiteral(" is not in the manual page")));
            QVERIFY2(bash.contains(QRegularExpression(QRegularExpression::escape(option) +
                                                      QStringLiteral("[ \"|)]"))),
                     qPrintable(where + QStringLiteral(" is not in the bash completion")));
            QVERIFY2(zsh.contains(QRegularExpression(QRegularExpression::escape(option) +
                                                     QStringLiteral("[\\[,}+=]"))),
                     qPrintable(where + QStringLiteral(" is not in the zsh completion")));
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
    QTest::newRow("dump") << QStringList{"dump", "{in}"};
    QTest::newRow("check") << QStringList{"check", "--json", "{in}"};
    for (const auto &w : writers())
        QTest::addRow("%s", w.first) << with(w.second, QStringLiteral("-"));
}

void TstCliStreams::dashReadsStandardInput()
{
    // The same bytes whether the book is named or comes down a pipe.
    QFETCH(QStringList, args);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("stdin"));
    const QString book = writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    QStringList named = args;
    named.replaceInStrings(QStringLiteral("{in}"), QStringLiteral("book.rfx"));
    QStringList piped = args;
    piped.replaceInStrings(QStringLiteral("{in}"), QStringLiteral("-"));
    piped.replaceInStrings(QStringLiteral("book.rfx"), QStringLiteral("-"));
    const CliRun fromFile = runIn(dir, named);
    const CliRun fromPipe = runIn(dir, piped, QString(), book);
    QCOMPARE(fromPipe.err, fromFile.err);
    QCOMPARE(fromPipe.code, fromFile.code);
    QVERIFY(!fromPipe.out.isEmpty());
    QCOMPARE(fromPipe.out, fromFile.out);
}

void TstCliStreams::dashAsBookNeedsAnOutput()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("stdin-export"));
    const QString book = writeBytes(dir + QStringLiteral("/book.rfx"), linkedBook());
    const CliRun r = runIn(dir, {"export", "txt", "-"}, QString(), book);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("needs -o OUT")), qPrintable(r.err));
    const CliRun pages = runIn(dir, {"export", "html-pages", "book.rfx", "-o", "-"});
    QCOMPARE(pages.code, 2);
    QVERIFY2(pages.err.contains(QStringLiteral("-o takes a folder")), qPrintable(pages.err));
}

RAMIFEX_TEST_MAIN(TstCliStreams)
#include "tst_cli_streams.moc"
