// ramifex-cli: reads, checks and converts book files without a display, for authors' scripts.

#include "clicommon.h"
#include "commands.h"
#include "model/buildinfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <memory>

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
     "save BOOK -o OUT [--symbols XY] [--keep-going]    write the book in the current layout"},
    {"check", runCheck,
     "check BOOK [--json] [--strict] [--symbols XY] [--spelling [--language it|en|es]]\n"
     "      report broken, unreachable and dead-end paragraphs (with --spelling, unknown words)\n"
     "      and the book's figures"},
    {"shuffle", runShuffle,
     "shuffle BOOK -o OUT [--seed N] [--symbols XY]    renumber the book at random, rewriting "
     "every link; BOOK is left as it is"},
    {"import", runImport,
     "import TEXT -o OUT.rfx --phrases LIST.lst [--window N] [--join-lines] [--symbols XY]\n"
     "      build a book from a plain-text gamebook; links.txt is written beside OUT"},
    {"export", runExport,
     "export html|html-pages|txt|rtf|dot|epub|play|pdf BOOK [--no-br] [--symbols XY]\n"
     "      [--keep-going] [-o OUT] [--titles] [--keep-formatting] [--block] [--size X,Y]\n"
     "      [--render] [--language TAG] [--identifier ID] [--cover PICTURE]\n"
     "      [--page-size A5|A4|A6|B5|B6|Letter|Legal|Executive] [--margin MM]\n"
     "      write an export beside BOOK (rtf, epub, play, pdf: or to OUT)"},
};

int usage()
{
    QString text = QStringLiteral("Usage:\n  ramifex-cli --version\n");
    for (const Command &c : commands)
        text += QStringLiteral("  ramifex-cli ") + QString::fromUtf8(c.summary) + QLatin1Char('\n');
    text += QStringLiteral(
        "\n  --symbols XY  the link symbols in use (default <>; for export, the settings')\n"
        "  --keep-going  go on after a paragraph whose links cannot be read\n"
        "  --json        (check) one JSON object instead of lines\n"
        "  --strict      (check) exit 1 on warnings as well as errors\n"
        "  --spelling    (check) also the words the dictionary lacks, in the book's language\n"
        "  --seed N      (shuffle) the same renumbering on every run and machine\n");
    cli::print(stderr, text);
    return cli::Usage;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Only the PDF lays text out with QtGui; every other command runs on QtCore alone.
    const bool gui = args.value(0) == QLatin1String("export") && exportNeedsGui(args);
    if (gui && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        cli::print(stdout,
                   QStringLiteral("Ramifex ") + GetBuild(TBuildInfo::biFull) + QLatin1Char('\n'));
        return cli::Ok;
    }
    if (args.isEmpty())
        return usage();
    for (const Command &c : commands) {
        if (args.first() == QLatin1String(c.name))
            return c.run(args);
    }
    return usage();
}
