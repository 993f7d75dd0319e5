// ramifex-cli never writes over what it reads, by any path, and keeps the file it replaces as a
// backup copy, or fails saying why (a full disk included).

#include "clirun.h"
#include "testenv.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Run = CliRun;

// The Italian text that opens the message ramifex-cli prints when it cannot make the backup copy;
// aFullDiskKeepsEveryBackup adds the .bak path, the system's reason and the --no-backup hint after
// it, and compares the whole message.
const QString kBackupFailed = QStringLiteral("Impossibile creare la copia di sicurezza del libro:");

/** Every file under `dir` (links followed) and its bytes: what a refused command must leave. */
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to `dir`, and QMap keeps them sorted, so two snapshots of the same
    // folder compare equal only when the same names hold the same bytes.
    QMap<QString, QByteArray> files;
    // Hidden and System entries are listed too, so a dot-file or special entry the command leaves
    // behind changes the map; Subdirectories brings in sub and out and anything made under them.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A symlink or hard link reads as its target's bytes, so a write through either one
        // changes two entries of the map at once.
        files.insert(QDir(dir).relativeFilePath(path), readBytes(path));
    }
    return files;
}

/** The fixtures every command reads: books under several names, a story, a text, a list. */
void writeInputs(const QString &dir)
{
    // One book under three names: export rtf reads story.rtf and map reads book.svg, so each of
    // those commands has an input whose name already ends in the suffix it writes.
    for (const char *name : {"book.rfx", "story.rtf", "book.svg"})
        writeBytes(dir + QLatin1Char('/') + QLatin1String(name), linkedBook());
    writeBytes(dir + QStringLiteral("/story.twee"), ":: StoryTitle\nT\n\n:: 1\nuno [[2]]\n\n"
                                                    ":: 2\ndue\n");
    // t.txt and p.lst are the text and phrase list that import reads; both use CRLF line ends.
    writeBytes(dir + QStringLiteral("/t.txt"), "1\r\nvai al 2\r\n2\r\nfine\r\n");
    writeBytes(dir + QStringLiteral("/p.lst"), "vai al\r\n");
    // Holds the same text as t.txt, so importing links.txt as TEXT is valid input; the only thing
    // to refuse in that row is the links.txt that import writes beside its output.
    writeBytes(dir + QStringLiteral("/links.txt"), "1\r\nvai al 2\r\n2\r\nfine\r\n");
    // Its bytes are not a picture, yet the epub row that aims -o at it expects code 2 and "PICTURE
    // itself", a refusal of the path and not a failure to read the file.
    writeBytes(dir + QStringLiteral("/cover.png"), "not really a picture");
    // sub lets the ".." rows climb back to {dir}; out is the folder that the html-pages and dot
    // rows export into, with a link already made there.
    QDir(dir).mkpath(QStringLiteral("sub"));
    QDir(dir).mkpath(QStringLiteral("out"));
}

/** A tmpfs of its own, unmounted at the end. */
struct TmpfsMount
{
    // Stays empty until the mount succeeds, so a row that skips or never mounts has nothing
    // unmounted.
    QString dir;
    ~TmpfsMount()
    {
        // MNT_DETACH detaches the mount even while something inside it is still busy, so the
        // destructor does not fail on a file left open.
        if (!dir.isEmpty())
            ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
    }
};

} // namespace

class TstCliOverwrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noCommandWritesOverWhatItReads_data();
    void noCommandWritesOverWhatItReads();
    void theReplacedBookBecomesItsBackup_data();
    void theReplacedBookBecomesItsBackup();
    void aFullDiskKeepsEveryBackup_data();
    void aFullDiskKeepsEveryBackup();
};

void TstCliOverwrite::noCommandWritesOverWhatItReads_data()
{
    // {dir} is the row's folder, {in} the input aimed at, {out} a path that leads to it.
    QTest::addColumn<QStringList>("args");
    // "symlink NAME TARGET" or "hardlink NAME TARGET", made before the run.
    QTest::addColumn<QStringList>("links");
    // The text that the first line of standard error must contain: "itself" when OUT is the input,
    // or the input's role (PICTURE, TEXT) or a file name.
    QTest::addColumn<QString>("reason");
    // args keeps {in} and {out} as placeholders; input is the fixture file in {dir} that {in}
    // becomes.
    struct Command
    {
        const char *name;
        QStringList args;
        QString input;
    };
    const QString book = QStringLiteral("book.rfx");
    const QList<Command> commands{
        {"save", {"save", "{in}", "-o", "{out}"}, book},
        {"shuffle", {"shuffle", "{in}", "-o", "{out}"}, book},
        {"replace", {"replace", "{in}", "--find", "a", "--with", "b", "-o", "{out}"}, book},
        {"export html", {"export", "html", "{in}", "-o", "{out}"}, book},
        {"export txt", {"export", "txt", "{in}", "-o", "{out}"}, book},
        {"export epub", {"export", "epub", "{in}", "-o", "{out}"}, book},
        {"export play", {"export", "play", "{in}", "-o", "{out}"}, book},
        {"export twee", {"export", "twee", "{in}", "-o", "{out}"}, book},
        {"export pdf", {"export", "pdf", "{in}", "-o", "{out}"}, book},
        {"export rtf", {"export", "rtf", "{in}", "-o", "{out}"}, QStringLiteral("story.rtf")},
        {"map", {"map", "{in}", "-o", "{out}"}, QStringLiteral("book.svg")},
        {"import-twee", {"import-twee", "{in}", "-o", "{out}"}, QStringLiteral("story.twee")},
        {"import onto its text",
         {"import", "{in}", "-o", "{out}", "--phrases", "{dir}/p.lst"},
         QStringLiteral("t.txt")},
        {"import onto its list",
         {"import", "{dir}/t.txt", "-o", "{out}", "--phrases", "{in}"},
         QStringLiteral("p.lst")},
    };
    // Each command gives four rows, one for each way of naming its input again: the same string, a
    // path through sub/.., a symlink and a hard link. Fourteen commands make 56 rows before the
    // special ones below.
    for (const Command &c : commands) {
        // {dir} is left in place because the row's folder is named after the data tag and is made
        // only when the test runs.
        const QString in = QStringLiteral("{dir}/") + c.input;
        // Copies c.args for every row, so the placeholders of one row never carry over into the
        // next.
        const auto row = [&](const char *way, const QString &out, const QStringList &links) {
            QStringList args = c.args;
            args.replaceInStrings(QStringLiteral("{in}"), in);
            args.replaceInStrings(QStringLiteral("{out}"), out);
            QTest::addRow("%s, %s", c.name, way) << args << links << "itself";
        };
        row("same path", in, {});
        // For save this gives {dir}/sub/../book.rfx, which is the input spelled another way.
        row("..", QStringLiteral("{dir}/sub/../") + c.input, {});
        // The link target is relative: "symlink link-book.rfx book.rfx" makes {dir}/link-book.rfx
        // point to book.rfx in the same folder.
        row("symlink", QStringLiteral("{dir}/link-") + c.input,
            {QStringLiteral("symlink link-") + c.input + QLatin1Char(' ') + c.input});
        // A hard link shares the input's inode under a different name, so no comparison of path
        // strings can show that OUT is the input.
        row("hard link", QStringLiteral("{dir}/hard-") + c.input,
            {QStringLiteral("hardlink hard-") + c.input + QLatin1Char(' ') + c.input});
    }
    // The path really written, suffix added or folder joined, is the one compared.
    QTest::newRow("export rtf beside a book named .rtf")
        << QStringList{"export", "rtf", "{dir}/story.rtf"} << QStringList() << "itself";
    // For example, {dir}/story becomes {dir}/story.rtf once the suffix is added, and that path is
    // the input.
    QTest::newRow("export rtf, OUT without its suffix")
        << QStringList{"export", "rtf", "{dir}/story.rtf", "-o", "{dir}/story"} << QStringList()
        << "itself";
    // The symlink takes a page name inside out ahead of the run and points it at ../book.rfx, so
    // writing that page would write into the book.
    QTest::newRow("export html-pages onto a page linked to the book")
        << QStringList{"export", "html-pages", "{dir}/book.rfx", "-o", "{dir}/out"}
        << QStringList{"symlink out/book.rfx_002.html ../book.rfx"} << "itself";
    // Here the name inside out is a hard link to book.rfx, which the command cannot detect from
    // the path alone.
    QTest::newRow("export dot onto a graph linked to the book")
        << QStringList{"export", "dot", "{dir}/book.rfx", "-o", "{dir}/out"}
        << QStringList{"hardlink out/book.rfx_block.dot book.rfx"} << "itself";
    // The output is the same file that --cover reads, so the reason names the PICTURE role.
    QTest::newRow("export epub onto its cover")
        << QStringList{"export",          "epub", "{dir}/book.rfx", "--cover",
                       "{dir}/cover.png", "-o",   "{dir}/cover.png"}
        << QStringList() << "PICTURE itself";
    QTest::newRow("import whose links.txt is its text")
        << QStringList{"import",        "{dir}/links.txt", "-o",
                       "{dir}/new.rfx", "--phrases",       "{dir}/p.lst"}
        << QStringList() << "TEXT itself";
    // import writes OUT and also a links.txt beside OUT; here OUT is itself {dir}/links.txt, so
    // the two outputs collide.
    QTest::newRow("import whose OUT is its own links.txt")
        << QStringList{"import", "{dir}/t.txt", "-o", "{dir}/links.txt", "--phrases", "{dir}/p.lst"}
        << QStringList() << "links.txt";
}

void TstCliOverwrite::noCommandWritesOverWhatItReads()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, links);
    QFETCH(QString, reason);
    // Turns each run of characters other than ASCII letters and digits into one "-": "save, same
    // path" gives the folder "save-same-path".
    const QString dir = TestEnv::current().makeDir(
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-")));
    writeInputs(dir);
    for (const QString &link : links) {
        // Split on single spaces, so NAME and TARGET must not contain spaces.
        const QStringList parts = link.split(QLatin1Char(' '));
        const QByteArray name = QFile::encodeName(dir + QLatin1Char('/') + parts.at(1));
        // The symlink target is stored as written, relative to the link's folder. The hard link's
        // target is built as an absolute path because link() resolves relative paths from the
        // test's own working directory.
        const QByteArray target = QFile::encodeName(parts.at(2));
        if (parts.at(0) == QLatin1String("symlink"))
            QCOMPARE(::symlink(target.constData(), name.constData()), 0);
        else
            QCOMPARE(::link(QFile::encodeName(dir + QLatin1Char('/') + parts.at(2)).constData(),
                            name.constData()),
                     0);
    }
    args.replaceInStrings(QStringLiteral("{dir}"), dir);
    // Taken after the links are made, so the links themselves must survive the run as well.
    const QMap<QString, QByteArray> before = snapshot(dir);

    const Run r = runCli(args);
    // Code 2 is the wrong-usage exit; a refusal must come before any work, not as a failure part
    // way through.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.section(QLatin1Char('\n'), 0, 0).contains(reason), qPrintable(r.err));
    QVERIFY(r.err.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("Usage:")));
    // Every name and every byte as before: nothing added, removed or written through a link.
    QCOMPARE(snapshot(dir), before);
}

void TstCliOverwrite::theReplacedBookBecomesItsBackup_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("save") << QStringList{"save", "{dir}/book.rfx", "-o", "{out}"};
    QTest::newRow("shuffle") << QStringList{"shuffle", "{dir}/book.rfx", "-o", "{out}"};
    QTest::newRow("replace") << QStringList{
        "replace", "{dir}/book.rfx", "--find", "a", "--with", "b", "-o", "{out}"};
    QTest::newRow("import") << QStringList{"import", "{dir}/t.txt", "-o",
                                           "{out}",  "--phrases",   "{dir}/p.lst"};
    QTest::newRow("import-twee") << QStringList{"import-twee", "{dir}/story.twee", "-o", "{out}"};
}

void TstCliOverwrite::theReplacedBookBecomesItsBackup()
{
    QFETCH(QStringList, args);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("backup-") +
                                                   QString::fromLatin1(QTest::currentDataTag()));
    writeInputs(dir);
    // OUT lies in sub, away from the inputs, and already holds a book with one older copy beside
    // it.
    const QString out = dir + QStringLiteral("/sub/old.rfx");
    args.replaceInStrings(QStringLiteral("{dir}"), dir);
    args.replaceInStrings(QStringLiteral("{out}"), out);
    // The old book and its copy hold different texts, so the checks can tell which one moved
    // where.
    writeBytes(out, "the old book\r\n");
    writeBytes(out + QStringLiteral(".bak"), "the one before\r\n");

    Run r = runCli(args);
    QCOMPARE(r.code, 0);
    const QByteArray written = readBytes(out);
    // Only the prefix is checked; the written bytes come from the command.
    QVERIFY(written.startsWith("HEADER"));
    // The copies rotate: the replaced book becomes .bak, and the old .bak becomes .bak1.
    QCOMPARE(readBytes(out + QStringLiteral(".bak")), QByteArray("the old book\r\n"));
    QCOMPARE(readBytes(out + QStringLiteral(".bak1")), QByteArray("the one before\r\n"));

    // Told so, the command replaces the book and leaves the copies alone.
    writeBytes(out, "the old book\r\n");
    // --no-backup is added at the end, after -o and the other options.
    r = runCli(args + QStringList{QStringLiteral("--no-backup")});
    QCOMPARE(r.code, 0);
    QVERIFY(readBytes(out).startsWith("HEADER"));
    QCOMPARE(readBytes(out + QStringLiteral(".bak")), QByteArray("the old book\r\n"));
    QCOMPARE(readBytes(out + QStringLiteral(".bak1")), QByteArray("the one before\r\n"));
    // No .bak2 exists, so this run neither rotated the copies nor made a new one.
    QVERIFY(!QFile::exists(out + QStringLiteral(".bak2")));
}

void TstCliOverwrite::aFullDiskKeepsEveryBackup_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<QString>("reason");
    // No privileges needed: the command may write no file past 16 KB (RLIMIT_FSIZE).
    QTest::newRow("file size limit") << false << "File too large";
    // A real small file system filled up to 16 KB free, where the test may mount one.
    QTest::newRow("full tmpfs") << true << "No space left on device";
}

void TstCliOverwrite::aFullDiskKeepsEveryBackup()
{
    QFETCH(bool, tmpfs);
    QFETCH(QString, reason);
    // 16384 bytes is both the file-size limit of one row and the free space left on the tmpfs of
    // the other.
    constexpr qint64 kRoom = 16 * 1024;
    const QString dir =
        TestEnv::current().makeDir(tmpfs ? QStringLiteral("tmpfs") : QStringLiteral("limit"));
    // Declared before the QSKIP, so its destructor runs on every way out of the test once dir is
    // set.
    TmpfsMount mount;
    // Stays empty on the tmpfs row; on the other row it sets the size limit in the command's own
    // process.
    std::function<void()> limit;
    if (tmpfs) {
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("mounting a tmpfs needs the right to mount (root in CI)");
        mount.dir = dir;
    } else {
        limit = [] {
            // Soft and hard limits are both 16384 bytes; a write that would grow a file past that
            // fails with "File too large".
            const rlimit size{kRoom, kRoom};
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        };
    }
    // The new book is small; the one it replaces is too large for the room left.
    const QString book =
        writeBytes(TestEnv::current().makeDir(QStringLiteral("new")) + QStringLiteral("/new.rfx"),
                   linkedBook());
    // The old book is 3 × 16384 = 49152 bytes, so a copy of it cannot fit in the 16384 bytes of
    // room under either row.
    const QString out = dir + QStringLiteral("/old.rfx");
    writeBytes(out, QByteArray(3 * kRoom, 'o'));
    // Five older copies, each with its own text, so any rename or loss among them changes the
    // snapshot.
    for (const char *suffix : {".bak", ".bak1", ".bak2", ".bak3", ".bak4"})
        writeBytes(out + QLatin1String(suffix), QByteArray("generation ") + suffix);
    if (tmpfs) {
        // Fills the tmpfs with free − 16384 bytes; the QVERIFY confirms that at most 16 KB is left
        // once the filler's blocks are counted.
        const qint64 free = QStorageInfo(dir).bytesAvailable();
        writeBytes(dir + QStringLiteral("/filler"), QByteArray(free - kRoom, 'f'));
        QStorageInfo filled(dir);
        QVERIFY(filled.bytesAvailable() <= kRoom);
    }
    // Taken after the filler is written, so the filler is part of what must stay unchanged.
    const QMap<QString, QByteArray> before = snapshot(dir);

    Run r = runCli({QStringLiteral("save"), book, QStringLiteral("-o"), out}, {}, limit);
    // Code 1 means a failure while running, as opposed to the code 2 that the usage refusals
    // expect.
    QCOMPARE(r.code, 1);
    // The whole of standard error, for example "ramifex-cli: <kBackupFailed> DIR/old.rfx.bak: File
    // too large (--no-backup)" followed by one newline.
    QCOMPARE(r.err, QStringLiteral("ramifex-cli: ") + kBackupFailed + QLatin1Char(' ') + out +
                        QStringLiteral(".bak: ") + reason + QStringLiteral(" (--no-backup)\n"));
    // Nothing changed: the old book is not replaced, and all five copies are kept as they were.
    QCOMPARE(snapshot(dir), before);

    // On the author's word the book is written without its copy; every older copy stays.
    r = runCli(
        {QStringLiteral("save"), book, QStringLiteral("-o"), out, QStringLiteral("--no-backup")},
        {}, limit);
    QCOMPARE(r.code, 0);
    QMap<QString, QByteArray> after = snapshot(dir);
    // take() removes old.rfx from `after`, so the comparison below covers only the copies and the
    // filler.
    QVERIFY(after.take(QStringLiteral("old.rfx")).startsWith("HEADER3"));
    QMap<QString, QByteArray> expected = before;
    expected.remove(QStringLiteral("old.rfx"));
    // After differs from before only by the new old.rfx: no copy was made, rotated or lost.
    QCOMPARE(after, expected);
}

RAMIFEX_TEST_MAIN(TstCliOverwrite)
#include "tst_cli_overwrite.moc"
