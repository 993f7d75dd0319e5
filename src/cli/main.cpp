// ramifex-cli: reads, checks and converts book files without a display, for authors' scripts.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/model/buildinfo.h"

#include "core/settings/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

struct Command
{
    const char *name;
    int (*run)(const QStringList &args);
    const char *summary;
};

// Each command lives in its own cmd_<name>.cpp.
const Command commands[] = {
    {"dump", runDump, "dump BOOK [--symbols XY] [--keep-going]    print the book as JSON (UTF-8)"},
    {"save", runSave,
     "save BOOK -o OUT [--no-backup] [--symbols XY] [--keep-going]    write the book in the "
     "current "
     "layout"},
    {"check", runCheck,
     "check BOOK [--json] [--strict] [--symbols XY] [--spelling [--language it|en|es]]\n"
     "      report broken, unreachable and dead-end paragraphs (with --spelling, unknown words)\n"
     "      and the book's figures"},
    {"shuffle", runShuffle,
     "shuffle BOOK -o OUT [--seed N] [--fix N[,N...]] [--no-backup] [--symbols XY]    renumber "
     "the book at random, rewriting every link; BOOK is left as it is"},
    {"import", runImport,
     "import TEXT -o OUT.rfx --phrases LIST.lst [--window N] [--join-lines] [--no-backup]\n"
     "      [--symbols XY]\n"
     "      build a book from a plain-text gamebook; links.txt is written beside OUT"},
    {"export", runExport,
     "export html|html-pages|txt|rtf|dot|epub|play|twee|pdf BOOK [-o OUT] [--no-br]\n"
     "      [--symbols XY] [--keep-going] [--titles] [--keep-formatting] [--block] [--size X,Y]\n"
     "      [--render] [--language TAG] [--identifier ID] [--cover PICTURE]\n"
     "      [--page-size A5|A4|A6|B5|B6|Letter|Legal|Executive] [--margin MM]\n"
     "      write an export beside BOOK, or to OUT (a folder for html-pages and dot)"},
    {"import-twee", runImportTwee,
     "import-twee STORY.twee -o BOOK.rfx [--no-backup] [--symbols XY]    build a book from a "
     "Twee 3 story"},
    {"map", runMap,
     "map BOOK -o OUT.svg|OUT.png [--engine auto|dot|sfdp] [--symbols XY] [--keep-going]\n"
     "      draw the book's map with Graphviz (auto: dot, then sfdp past the time limit)"},
};

QString usageText()
{
    QString text = QStringLiteral("Usage:\n  ramifex-cli --version\n  ramifex-cli --help\n"
                                  "  ramifex-cli COMMAND --help\n");
    for (const Command &c : commands)
        text += QStringLiteral("  ramifex-cli ") + QString::fromUtf8(c.summary) + QLatin1Char('\n');
    text += QStringLiteral(
        "\n  --symbols XY  the link symbols in use (default <>; for export, the settings')\n"
        "  --keep-going  go on after a paragraph whose links cannot be read\n"
        "  --json        (check) one JSON object instead of lines\n"
        "  --strict      (check) exit 1 on warnings as well as errors\n"
        "  --spelling    (check) also the words the dictionary lacks, in the book's language\n"
        "  --seed N      (shuffle) the same renumbering on every run and machine\n"
        "  --no-backup   (save, shuffle, import, import-twee) replace OUT without keeping it as\n"
        "                OUT.bak; without it, a backup that cannot be made stops the command\n"
        "  -o OUT        never a file the command reads, by any path (status 2)\n");
    return text;
}

int usage(const QString &reason)
{
    cli::print(stderr, QStringLiteral("ramifex-cli: ") + reason + QLatin1Char('\n') + usageText());
    return cli::Usage;
}

/** Replaces this process with ramifex-cli-pdf: beside this program, else where it is installed. */
int runPdfProgram(char *argv[])
{
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList places{here,
                             QDir::cleanPath(here + QStringLiteral("/" RAMIFEX_PDF_PROGRAM_DIR))};
    // It finds the languages and settings as this program does, wherever it lies.
    if (qEnvironmentVariableIsEmpty("RAMIFEX_RESOURCES"))
        qputenv("RAMIFEX_RESOURCES", AppPaths::resourceDir().toLocal8Bit());
    for (const QString &dir : places) {
        const QString program = dir + QStringLiteral("/ramifex-cli-pdf");
        if (!QFileInfo(program).isExecutable())
            continue;
        const QByteArray path = program.toLocal8Bit();
        argv[0] = const_cast<char *>(path.constData());
        ::execv(path.constData(), argv);
        cli::print(stderr, QStringLiteral("ramifex-cli: ") + program + QStringLiteral(": ") +
                               qt_error_string(errno) + QLatin1Char('\n'));
        return cli::Failed;
    }
    cli::print(stderr, QStringLiteral("ramifex-cli: the PDF writer ramifex-cli-pdf is missing (") +
                           places.join(QStringLiteral(", ")) + QStringLiteral(")\n"));
    return cli::Failed;
}

/**
 * A command's data on standard output counts only once it is all out: a full disk or a closed
 * pipe turns the run into a failure, with the system's reason.
 */
int flushedOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (flushed && !std::ferror(stdout) && cli::outputError() == 0)
        return status;
    const int error = cli::outputError() ? cli::outputError() : flushError ? flushError : EIO;
    cli::print(stderr, QStringLiteral("ramifex-cli: ") + QStringLiteral("standard output: ") +
                           qt_error_string(error) + QLatin1Char('\n'));
    return cli::Failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);
    // Only the PDF lays text out with QtGui, and loading it would slow every other command:
    // "export pdf" is handed to the PDF writer's own program, with the same arguments.
    if (args.value(0) == QLatin1String("export") && exportNeedsGui(args))
        return runPdfProgram(argv);
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        cli::print(stdout,
                   QStringLiteral("Ramifex ") + GetBuild(TBuildInfo::biFull) + QLatin1Char('\n'));
        return cli::Ok;
    }
    if (args.size() == 1 &&
        (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
         args.first() == QLatin1String("help"))) {
        cli::print(stdout, usageText());
        return cli::Ok;
    }
    if (args.isEmpty())
        return usage(QStringLiteral("a command is needed"));
    for (const Command &c : commands) {
        if (args.first() == QLatin1String(c.name))
            return flushedOutput(c.run(args));
    }
    if (args.first().startsWith(QLatin1Char('-')))
        return usage(QStringLiteral("unknown option ") + args.first());
    return usage(QStringLiteral("unknown command ") + args.first());
}
