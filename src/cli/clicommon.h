#pragma once

#include "core/model/bookfile.h"
#include "core/settings/config.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>

class Book;
class BookDocument;

namespace cli {

/** Exit status of a command: 0 done, 1 refused or failed, 2 wrong usage. */
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

/** Writes text to a stream in the local encoding. */
void print(FILE *to, const QString &text);

/**
 * Writes bytes to standard output; the first failure's reason is kept for the end of the run,
 * when stdio may no longer know it.
 */
void writeOut(const char *data, size_t size);

/** The errno of the first failed write to standard output, 0 when none failed. */
int outputError();

/**
 * Parses `args` (the command name first) with `parser`; on a wrong argument prints what was wrong
 * and the command's usage line on standard error and returns false. Every command takes `--help`
 * and `--version`: they print on standard output and end the program with status 0, as command-line
 * tools do.
 */
bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage);

/** Adds the options every command takes: --help, --version, --verbose, --quiet. */
void addCommonOptions(QCommandLineParser &parser);

/** `-v`/`--verbose` was given: say what was written and how. */
bool verbose();

/** `-q`/`--quiet` was given: not even warnings. */
bool quiet();

/** Prints a line on standard error with `--verbose` only: a command says nothing on success. */
void inform(const QString &line);

/** Prints a warning line on standard error, unless `--quiet`. */
void warn(const QString &line);

/**
 * Prints "ramifex-cli: MESSAGE" on standard error, MESSAGE being "WHAT: REASON" (a path and the
 * system's reason); returns Exit::Failed.
 */
int fail(const QString &message);

/** "standard input" or "standard output" in the user's language, for `-` in messages. */
QString streamName(bool output);

/** `path` as a message names it: `-` is standard output (`output`) or standard input. */
QString shownPath(const QString &path, bool output);

/**
 * Reads the whole file `path`, "-" being standard input. On failure prints "ramifex-cli: Error
 * opening the file PATH: REASON" and returns false.
 */
bool readInput(const QString &path, QByteArray &bytes);

/**
 * Prints "ramifex-cli COMMAND: reason" (when there is one) and the command's usage line on standard
 * error; returns Exit::Usage.
 */
int usageError(const QString &usage, const QString &reason = QString());

/**
 * Checks that the positional arguments are exactly `names` (e.g. {"BOOK"}); otherwise prints what
 * is missing or too many ("export needs a BOOK") and the usage, and returns false.
 */
bool expectPositional(const QCommandLineParser &parser, const QStringList &names,
                      const QString &usage);

/** Checks that option `name` has a value; otherwise prints "COMMAND needs -name VALUE". */
bool expectOption(const QCommandLineParser &parser, const QString &name, const QString &valueName,
                  const QString &usage);

/** The user's settings; when they name no language, the system's language (LANG and the rest). */
Settings loadSettings();

/** The `--symbols XY` option shared by every command that reads a book. */
QCommandLineOption symbolsOption();

/** Reads `--symbols`; false (with a message) when it is not exactly two characters. */
bool readSymbols(const QCommandLineParser &parser, LinkSymbols &symbols, const QString &usage);

/** The `--keep-going` option: go on after a paragraph whose links cannot be read. */
QCommandLineOption keepGoingOption();

/**
 * Loads the settings and the language of the editor, so messages speak the user's language; once
 * a run, before any command builds its options, whose descriptions are translated.
 */
void loadLanguage();

/**
 * The file to read for `path`: "-" is standard input, copied whole to a temporary file that lasts
 * until the program ends; empty (with the reason printed) when that copy fails.
 */
QString readablePath(const QString &path);

/**
 * Reads a book for a command. The link-error question is answered from `keepGoing` and, when
 * `echo`, echoed on standard error; without `rtf` the paragraphs' RTF is left unread. On failure
 * prints the editor's message and returns false.
 */
bool loadBook(Book &book, const QString &path, const LinkSymbols &symbols, bool keepGoing,
              LoadResult *result = nullptr, bool echo = true, bool rtf = true);

/**
 * The document of this run's book. It is never freed: the process ends right after the
 * command, and handing a large book's memory back piece by piece would only delay that.
 */
BookDocument &runDocument();

/** Opens a book for a command that changes it; as loadBook, with the document's symbols. */
bool openBook(BookDocument &document, const QString &path, bool keepGoing);

/** A file a command reads, named as its usage line names it (BOOK, TEXT, LIST...). */
struct Input
{
    QString name;
    QString path;
};

/**
 * Refuses a command that would write any of `outputs` (the paths it will really write, suffixes
 * and folders included) over one of its `inputs`: the same file by any path, `..`, a symbolic or
 * a hard link. Prints the reason and the usage and returns true; the command ends with
 * Exit::Usage, having written nothing.
 */
bool writesOverInput(const QString &usage, const QStringList &outputs, const QList<Input> &inputs);

/**
 * `--no-backup`: replace OUT without keeping the old file as its newest backup copy. Without it
 * the commands that write books keep that copy, and fail when it cannot be made.
 */
QCommandLineOption noBackupOption();
/** `-o OUT`, `--output OUT`: the file a command that writes a book writes. */
QCommandLineOption outputOption();

/** The message for a backup copy that cannot be made, with the option that goes without it. */
QString backupFailure(const QString &reason);

/**
 * Writes the book as the editor's "Save as" does (the version of this program in the header);
 * with `backup` a file already at `path` becomes its newest backup copy. On failure prints why
 * ("OUT: reason") and returns false.
 */
bool saveBook(BookDocument &document, const QString &path, bool backup);

/**
 * Writes a book as the editor saves it (the version of this program in the header); on failure
 * prints "OUT: reason" and returns false. With `backup` a file already there is kept as the
 * newest backup copy.
 */
bool saveBook(Book &book, const QString &path, const LinkSymbols &symbols, bool backup = false);

} // namespace cli
