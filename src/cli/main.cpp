// ramifex-cli: reads, checks and converts book files without a display, for authors' scripts.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/i18n/trmsg.h"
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
    const char *synopsis;
    /** What the command does, in Italian: the message catalogue translates it. */
    const char *summary;
};

// Each command lives in its own cmd_<name>.cpp.
const Command commands[] = {
    {"dump", runDump, "dump BOOK [--symbols XY] [--keep-going]", "stampa il libro in JSON (UTF-8)"},
    {"save", runSave, "save BOOK -o OUT [--no-backup] [--symbols XY] [--keep-going]",
     "scrive il libro nel formato attuale"},
    {"check", runCheck,
     "check BOOK [--json] [--strict] [--symbols XY] [--spelling [--language it|en|es]]\n"
     "      [--path-to N]",
     "segnala i paragrafi con link rotti, irraggiungibili e senza uscita (con --spelling, le "
     "parole sconosciute) e i numeri del libro"},
    {"shuffle", runShuffle,
     "shuffle BOOK -o OUT [--seed N] [--fix N[,N...]] [--no-backup] [--symbols XY]",
     "rinumera il libro a caso, riscrivendo ogni link; BOOK resta com'è"},
    {"import", runImport,
     "import TEXT -o OUT.rfx --phrases LIST.lst [--window N] [--join-lines] [--no-backup]\n"
     "      [--symbols XY]",
     "crea un libro da un librogame in testo semplice; links.txt viene scritto accanto a OUT"},
    {"export", runExport,
     "export html|html-pages|txt|rtf|dot|epub|play|twee|pdf BOOK [-o OUT] [--no-br]\n"
     "      [--symbols XY] [--keep-going] [--titles] [--keep-formatting] [--block] [--size X,Y]\n"
     "      [--render] [--language TAG] [--identifier ID] [--cover PICTURE]\n"
     "      [--page-size A5|A4|A6|B5|B6|Letter|Legal|Executive] [--margin MM]\n"
     "      [--escape-markup] [--game-marks hide|notes] [--locked-choices disable|hide]",
     "scrive un'esportazione accanto a BOOK, o in OUT (una cartella per html-pages e dot)"},
    {"import-twee", runImportTwee,
     "import-twee STORY.twee -o BOOK.rfx [--no-backup] [--symbols XY]",
     "crea un libro da una storia Twee 3"},
    {"map", runMap,
     "map BOOK -o OUT.svg|OUT.png [--engine auto|dot|sfdp] [--symbols XY] [--keep-going]",
     "disegna la mappa del libro con Graphviz (auto: dot, poi sfdp oltre il tempo massimo)"},
    {"replace", runReplace,
     "replace BOOK --find TEXT --with TEXT -o OUT [--ignore-case] [--words] [--regex]\n"
     "      [--titles] [--links] [--dry-run] [--no-backup] [--symbols XY]",
     "sostituisce un testo in ogni paragrafo, formattazione compresa; i numeri dentro i link "
     "restano com'erano senza --links"},
};

/** `text` in lines of at most 79 columns, each after `indent` blanks but the first. */
QString wrapped(const QString &text, int indent)
{
    QString out;
    int column = indent;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (column > indent && column + 1 + word.size() > 79) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

/**
 * Every command's usage line; `described` adds what each does and the shared options, in the
 * user's language, as --help prints them. Without, as wrong usage prints it: English, as the
 * reason before it.
 */
QString usageText(bool described)
{
    QString text = (described ? TrMsg(QStringLiteral("Uso:")) : QStringLiteral("Usage:")) +
                   QStringLiteral("\n  ramifex-cli --version\n  ramifex-cli --help\n"
                                  "  ramifex-cli COMMAND --help\n");
    for (const Command &c : commands) {
        text +=
            QStringLiteral("  ramifex-cli ") + QString::fromUtf8(c.synopsis) + QLatin1Char('\n');
        if (described)
            text += QStringLiteral("      ") + wrapped(TrMsg(QString::fromUtf8(c.summary)), 6) +
                    QLatin1Char('\n');
    }
    if (!described)
        return text;
    // The options several commands share; each command's --help lists its own.
    const QList<QPair<const char *, const char *>> options{
        {"--symbols XY",
         "i simboli dei link in uso (predefiniti <>; per export, quelli delle impostazioni)"},
        {"--keep-going", "prosegue dopo un paragrafo i cui link non si possono leggere"},
        {"--json", "(check) un solo oggetto JSON invece delle righe"},
        {"--strict", "(check) esce con 1 per gli avvisi oltre che per gli errori"},
        {"--spelling", "(check) anche le parole che mancano al dizionario, nella lingua del libro"},
        {"--path-to N", "(check) il percorso più breve fino al paragrafo N che il gioco lascia "
                        "passare, con la scheda lungo la via"},
        {"--seed N", "(shuffle) la stessa rinumerazione a ogni esecuzione e su ogni macchina"},
        {"--dry-run", "(replace) elenca le modifiche senza scrivere nulla"},
        {"--no-backup",
         "(save, shuffle, import, import-twee) sostituisce OUT senza tenerlo come OUT.bak; senza, "
         "una copia di sicurezza che non si può fare ferma il comando"},
        {"-o OUT", "mai un file che il comando legge, per nessun percorso (stato 2)"},
        {"-", "(BOOK, TEXT, STORY) l'ingresso standard; (-o) l'uscita standard"},
    };
    text += QLatin1Char('\n');
    for (const auto &option : options)
        text += QStringLiteral("  ") + QString::fromUtf8(option.first).leftJustified(14) +
                wrapped(TrMsg(QString::fromUtf8(option.second)), 16) + QLatin1Char('\n');
    return text;
}

int usage(const QString &reason)
{
    cli::print(stderr,
               QStringLiteral("ramifex-cli: ") + reason + QLatin1Char('\n') + usageText(false));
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
    return cli::fail(cli::streamName(true) + QStringLiteral(": ") + qt_error_string(error));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);
    // Every message, the option descriptions included, in the user's language; loaded before any
    // command builds its options, else each description would be noted as untranslated.
    cli::loadLanguage();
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
        cli::print(stdout, usageText(true));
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
