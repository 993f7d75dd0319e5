/*
 * Shared helpers for the ramifex-cli commands: output, messages, argument parsing, reading input,
 * and loading and saving books. Writes to standard output go through writeOut, which keeps the
 * first write error for outputError to report. Messages go to standard error, and inform and warn
 * heed the verbose and quiet flags that parseArguments sets. A path of "-" (StandardStreamName)
 * means a standard stream, and readablePath copies standard input into a temporary file for
 * loaders that need a file name. loadBook, openBook and the two saveBook overloads turn a failed
 * load or save into one "ramifex-cli:" line and return false.
 */
#include "cli/clicommon.h"

#include "core/document/bookdocument.h"
#include "core/i18n/translator.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/model/buildinfo.h"
#include "core/model/filewrite.h"
#include "core/model/samefile.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"
#include "core/settings/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>

namespace cli {

namespace {
// errno of the first failed write to standard output; later failures do not replace it, so the
// first cause is the one reported. Zero means no write has failed.
int firstOutputError = 0;
} // namespace

void writeOut(const char *data, size_t size)
{
    // Cleared first so that a short write that sets no errno is reported as EIO rather than as a
    // stale errno from an earlier call.
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) != size && firstOutputError == 0)
        firstOutputError = errno ? errno : EIO;
}

int outputError()
{
    return firstOutputError;
}

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // Only standard output goes through writeOut, so only its failures are recorded; writes to any
    // other stream are not checked.
    if (to == stdout)
        writeOut(bytes.constData(), size_t(bytes.size()));
    else
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

namespace {
// Both flags start false and are set only by a successful parseArguments. They are independent:
// with both set, inform prints and warn stays silent.
bool verboseRun = false;
bool quietRun = false;
} // namespace

bool verbose()
{
    return verboseRun;
}

bool quiet()
{
    return quietRun;
}

void inform(const QString &line)
{
    if (verboseRun)
        print(stderr, line + QLatin1Char('\n'));
}

void warn(const QString &line)
{
    if (!quietRun)
        print(stderr, line + QLatin1Char('\n'));
}

int fail(const QString &message)
{
    print(stderr, QStringLiteral("ramifex-cli: ") + message + QLatin1Char('\n'));
    return Failed;
}

QString streamName(bool output)
{
    return output ? TrMsg(QStringLiteral("uscita standard"))
                  : TrMsg(QStringLiteral("ingresso standard"));
}

QString shownPath(const QString &path, bool output)
{
    return path == StandardStreamName() ? streamName(output) : path;
}

namespace {

/** The command's name: the word after the program's in its usage line. */
QString commandOf(const QString &usage)
{
    // Takes the second space-separated word. For example, a usage of "ramifex-cli export -o OUT
    // BOOK" gives "export".
    return usage.section(QLatin1Char(' '), 1, 1);
}

/** An option as it is typed: "-o", "--symbols". */
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

/** The command's help: its usage line, then the options and arguments as the parser lists them. */
QString helpText(const QCommandLineParser &parser, const QString &usage)
{
    // Qt's own first lines name the program file and "[options]": our usage line says more.
    const QString qtHelp = parser.helpText();
    // Everything up to Qt's first blank line is dropped. mid(body + 1) keeps one newline, so the
    // "\nOptions:\n" and "\nArguments:\n" replacements still find their leading newline. With no
    // blank line at all, only our usage line is printed.
    const qsizetype body = qtHelp.indexOf(QStringLiteral("\n\n"));
    QString text = body >= 0 ? qtHelp.mid(body + 1) : QString();
    // Qt's headings in the language of the descriptions under them.
    text.replace(QStringLiteral("\nOptions:\n"),
                 QLatin1Char('\n') + TrMsg(QStringLiteral("Opzioni:")) + QLatin1Char('\n'));
    text.replace(QStringLiteral("\nArguments:\n"),
                 QLatin1Char('\n') + TrMsg(QStringLiteral("Argomenti:")) + QLatin1Char('\n'));
    return TrMsg(QStringLiteral("Uso:")) + QLatin1Char(' ') + usage + QLatin1Char('\n') + text;
}

} // namespace

void addCommonOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        TrMsg(QStringLiteral("mostra questo aiuto ed esce"))));
    parser.addOption(
        QCommandLineOption(QStringLiteral("version"),
                           TrMsg(QStringLiteral("mostra la versione del programma ed esce"))));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("verbose")},
                                        TrMsg(QStringLiteral("dice che cosa ha scritto e come"))));
    parser.addOption(QCommandLineOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                        TrMsg(QStringLiteral("nessun avviso, solo gli errori"))));
}

bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage)
{
    // The parser's default reading: "-oFILE" is -o FILE and "-qv" is -q -v, as getopt reads
    // them; long options take two dashes.
    addCommonOptions(parser);
    // parse() wants the program name first; the command name takes its place.
    if (!parser.parse(args)) {
        // An unknown option is reported in its typed form, for example "unknown option --foo",
        // instead of Qt's text. Only the first unknown option is named.
        const QStringList unknown = parser.unknownOptionNames();
        QString reason = parser.errorText();
        if (!unknown.isEmpty())
            reason = QStringLiteral("unknown option ") + dashed(unknown.first());
        usageError(usage, reason);
        return false;
    }
    // The flags are set before --help and --version are handled, but they have no effect on those
    // two, which print to standard output.
    verboseRun = parser.isSet(QStringLiteral("verbose"));
    quietRun = parser.isSet(QStringLiteral("quiet"));
    // --help and --version flush standard output and exit the process with Ok, so a caller never
    // sees true for them. When both are given, help wins.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText(parser, usage));
        std::fflush(stdout);
        std::exit(Ok);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout,
              QStringLiteral("Ramifex ") + GetBuild(TBuildInfo::biFull) + QLatin1Char('\n'));
        std::fflush(stdout);
        std::exit(Ok);
    }
    return true;
}

int usageError(const QString &usage, const QString &reason)
{
    QString text;
    // With an empty reason only the "Usage:" line is printed. The Usage value returned lets a
    // caller pass it straight on as the exit code.
    if (!reason.isEmpty())
        text = QStringLiteral("ramifex-cli ") + commandOf(usage) + QStringLiteral(": ") + reason +
               QLatin1Char('\n');
    print(stderr, text + QStringLiteral("Usage: ") + usage + QLatin1Char('\n'));
    return Usage;
}

bool expectPositional(const QCommandLineParser &parser, const QStringList &names,
                      const QString &usage)
{
    const QStringList given = parser.positionalArguments();
    // Only the first missing name is reported. For example, with names {"BOOK", "OUT"} and one
    // argument given, missing is "OUT", which starts with a vowel, giving "export needs an OUT".
    // Each name must be non-empty, because its first character is read.
    if (given.size() < names.size()) {
        const QString &missing = names.at(given.size());
        const bool vowel = QStringLiteral("AEIOU").contains(missing.at(0));
        usageError(usage, commandOf(usage) + QStringLiteral(" needs ") +
                              (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + missing);
        return false;
    }
    if (given.size() > names.size()) {
        // When there are too many arguments, only the first extra one is named.
        usageError(usage, QStringLiteral("one argument too many: ") + given.at(names.size()));
        return false;
    }
    return true;
}

bool expectOption(const QCommandLineParser &parser, const QString &name, const QString &valueName,
                  const QString &usage)
{
    // An option given with an empty value counts as missing, the same as one never given.
    if (!parser.value(name).isEmpty())
        return true;
    usageError(usage, commandOf(usage) + QStringLiteral(" needs ") + dashed(name) +
                          QLatin1Char(' ') + valueName);
    return false;
}

Settings loadSettings()
{
    // Under C or POSIX (containers, ssh sessions, scripts) a command line speaks English.
    return LoadConfig(AppPaths::configFile(), SystemLanguage(1));
}

QCommandLineOption symbolsOption()
{
    return QCommandLineOption(QStringLiteral("symbols"),
                              TrMsg(QStringLiteral("i simboli dei link in uso (predefiniti <>)")),
                              QStringLiteral("XY"));
}

bool readSymbols(const QCommandLineParser &parser, LinkSymbols &symbols, const QString &usage)
{
    // When the option is absent, `symbols` keeps whatever the caller put in it.
    if (!parser.isSet(QStringLiteral("symbols")))
        return true;
    const QString value = parser.value(QStringLiteral("symbols"));
    // The value must be exactly two UTF-16 units: "<>" sets in to '<' and out to '>', while "<" or
    // "<<>" is a usage error and leaves `symbols` unchanged.
    if (value.size() != 2) {
        usageError(usage, QStringLiteral("--symbols takes two characters, as <>"));
        return false;
    }
    symbols.in = value.at(0);
    symbols.out = value.at(1);
    return true;
}

QCommandLineOption keepGoingOption()
{
    return QCommandLineOption(
        QStringLiteral("keep-going"),
        TrMsg(QStringLiteral("prosegue dopo un paragrafo i cui link non si possono leggere")));
}

void loadLanguage()
{
    // The static flag makes every call after the first do nothing, so settings, log level and
    // language are read once per run. A language error is printed, but the run goes on.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const Settings settings = loadSettings();
    DiagnosticLog::setLevel(settings.config.debug_level);
    Translator &translator = Translator::instance();
    translator.setLangDir(AppPaths::resourceDir() + QStringLiteral("/languages"));
    translator.setLanguage(settings.config.language);
    const QString languageError = translator.LoadLanguage(QString(), PropertySetter());
    if (!languageError.isEmpty())
        print(stderr, TrMsg(QStringLiteral(
                          "Errore nel caricare i file delle lingue. Reinstallare il programma")) +
                          QStringLiteral(" [ ") + languageError + QStringLiteral(" ]\n"));
}

namespace {

/** Why `path` cannot be read, in the system's words; empty when it can. */
QString unreadableReason(const QString &path)
{
    // A folder is checked before opening, because a folder can open and then read as nothing. An
    // empty result means the file opens for reading.
    if (QFileInfo(path).isDir())
        return qt_error_string(EISDIR);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QString();
}

/** "Error opening the file PATH: REASON". */
QString openFailure(const QString &path, const QString &reason)
{
    return TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') + path +
           QStringLiteral(": ") + reason;
}

/**
 * The loader's message, with the system's reason when the file could not be opened; `readable`
 * is the file read for `path` (the copy of standard input for "-").
 */
void printLoadFailure(const LoadResult &loaded, const QString &path, const QString &readable)
{
    QString message = loaded.message;
    // For "-" the loader saw the temporary copy's name, so that name is replaced in its message
    // with the words for standard input.
    if (path == StandardStreamName())
        message.replace(readable, streamName(false));
    const QString reason = unreadableReason(readable);
    // A folder opens on some systems and then reads as nothing: say what it is.
    if (!reason.isEmpty())
        message = openFailure(path, reason);
    fail(message);
}

std::function<bool(const QString &)> linkErrorAnswer(bool keepGoing, bool echo)
{
    // Every question gets the same answer, keepGoing. With echo, the question and the answer go to
    // standard error unless the run is quiet.
    return [keepGoing, echo](const QString &question) {
        if (echo)
            warn(question + (keepGoing ? QStringLiteral(" yes") : QStringLiteral(" no")));
        return keepGoing;
    };
}
} // namespace

QString readablePath(const QString &path)
{
    if (path != StandardStreamName())
        return path;
    // Static, so standard input is read only once per run, and every later call for "-" returns
    // the same temporary file with the same bytes. The copy lives until the program ends.
    static std::unique_ptr<QTemporaryFile> copy;
    if (copy)
        return copy->fileName();
    copy = std::make_unique<QTemporaryFile>();
    QFile in;
    if (!copy->open() || !in.open(stdin, QIODevice::ReadOnly) || copy->write(in.readAll()) < 0 ||
        !copy->flush()) {
        fail(streamName(false) + QStringLiteral(": ") +
             (copy->error() != QFileDevice::NoError ? copy->errorString() : in.errorString()));
        // On failure the copy is dropped and an empty path is returned; callers take empty as
        // "already reported".
        copy.reset();
        return QString();
    }
    return copy->fileName();
}

bool readInput(const QString &path, QByteArray &bytes)
{
    QFile file;
    // Unlike readablePath, this reads standard input straight into memory, without a temporary
    // file.
    if (path == StandardStreamName()) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            fail(streamName(false) + QStringLiteral(": ") + file.errorString());
            return false;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            fail(streamName(false) + QStringLiteral(": ") + file.errorString());
            return false;
        }
        return true;
    }
    if (QFileInfo(path).isDir()) {
        fail(openFailure(path, qt_error_string(EISDIR)));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(openFailure(path, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        // Here the open succeeded, so the message is the path and the read error, without the
        // "Error opening" wording.
        fail(path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

bool loadBook(Book &book, const QString &path, const LinkSymbols &symbols, bool keepGoing,
              LoadResult *result, bool echo, bool rtf)
{
    LoadOptions options;
    options.symbols = symbols;
    options.rtf = rtf;
    options.askContinue = linkErrorAnswer(keepGoing, echo);
    const QString readable = readablePath(path);
    if (readable.isEmpty())
        return false;
    const LoadResult loaded = CaricaLibro(book, readable, options);
    // The result is copied out before the check, so a caller sees the loader's message on failure
    // too.
    if (result)
        *result = loaded;
    if (!loaded.ok()) {
        printLoadFailure(loaded, path, readable);
        return false;
    }
    return true;
}

BookDocument &runDocument()
{
    // The document is created on the heap and returned by reference, so it outlives this call.
    auto *document = new BookDocument;
    // A command runs once and undoes nothing: no step is kept, so no paragraph is copied.
    document->setHistoryLimit(0);
    return *document;
}

bool openBook(BookDocument &document, const QString &path, bool keepGoing)
{
    const QString readable = readablePath(path);
    if (readable.isEmpty())
        return false;
    // Link-error questions are always echoed here, while loadBook leaves echoing to its caller.
    const LoadResult loaded = document.open(readable, linkErrorAnswer(keepGoing, true));
    if (!loaded.ok())
        printLoadFailure(loaded, path, readable);
    return loaded.ok();
}

bool writesOverInput(const QString &usage, const QStringList &outputs, const QList<Input> &inputs)
{
    // Standard streams, pipes and devices have no identity to compare: a pipe is not the book.
    QStringList paths;
    // An input read from standard input becomes an empty string, which keeps `paths` in step with
    // `inputs`, so paths.indexOf(clash.input) finds the matching Input below. Outputs that are
    // streams are left out of the comparison.
    for (const Input &input : inputs)
        paths << (input.path == StandardStreamName() ? QString() : input.path);
    QStringList files;
    for (const QString &output : outputs) {
        if (!IsStreamTarget(output))
            files << output;
    }
    const OverwriteClash clash = FindOverwrite(files, paths);
    if (!clash.found())
        return false;
    const Input &input = inputs.at(paths.indexOf(clash.input));
    // For example: "/tmp/b.rfx is BOOK itself (b.rfx): choose another -o". True means a clash was
    // found and reported, and the command should stop.
    usageError(usage, QDir::cleanPath(QFileInfo(clash.output).absoluteFilePath()) +
                          QStringLiteral(" is ") + input.name + QStringLiteral(" itself (") +
                          input.path + QStringLiteral("): choose another -o"));
    return true;
}

QCommandLineOption noBackupOption()
{
    return QCommandLineOption(
        QStringLiteral("no-backup"),
        TrMsg(QStringLiteral("sostituisce OUT senza tenere il vecchio file come OUT.bak")));
}

QCommandLineOption outputOption()
{
    return QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                              TrMsg(QStringLiteral("il file da scrivere")), QStringLiteral("OUT"));
}

QString backupFailure(const QString &reason)
{
    return TrMsg(QStringLiteral("Impossibile creare la copia di sicurezza del libro:")) +
           QLatin1Char(' ') + reason + QStringLiteral(" (--no-backup)");
}

bool saveBook(BookDocument &document, const QString &path, bool backup)
{
    const SaveOutcome saved =
        document.saveAs(path, BookDocument::EmptyBook::Write,
                        backup ? BookDocument::Backups::Rotate : BookDocument::Backups::Skip);
    // A failed backup gets the hint "(--no-backup)", naming the option that skips the backup.
    if (saved.status == SaveOutcome::Status::BackupFailed) {
        fail(saved.message + QStringLiteral(" (--no-backup)"));
    } else if (!saved.ok()) {
        // "-: reason" names standard output as the other messages do.
        const QString dash = StandardStreamName() + QStringLiteral(": ");
        // Messages about "-" begin with "-: ". mid(1) drops only the dash, so "-: No space left"
        // becomes the words for standard output followed by ": No space left".
        fail(path == StandardStreamName() && saved.message.startsWith(dash)
                 ? streamName(true) + saved.message.mid(1)
                 : saved.message);
    }
    return saved.ok();
}

bool saveBook(Book &book, const QString &path, const LinkSymbols &symbols, bool backup)
{
    SaveOptions save;
    save.backup = backup;
    save.symbols = symbols;
    // The file is stamped with the full build string of this program.
    save.version = GetBuild(TBuildInfo::biFull);
    const SaveResult saved = SalvaLibro(book, path, save);
    // A backup failure is reported instead of the general error, and neither message is printed
    // when the save succeeds.
    if (saved.backupFailed)
        fail(backupFailure(saved.error));
    else if (!saved.ok)
        fail(shownPath(path, true) + QStringLiteral(": ") + saved.error);
    return saved.ok;
}

} // namespace cli
