#include "clicommon.h"

#include "document/bookdocument.h"
#include "i18n/translator.h"
#include "i18n/trmsg.h"
#include "model/book.h"
#include "model/buildinfo.h"
#include "model/samefile.h"
#include "settings/apppaths.h"
#include "settings/config.h"
#include "settings/log.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <functional>

namespace cli {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

namespace {

/** The command's name: the word after the program's in its usage line. */
QString commandOf(const QString &usage)
{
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
    const qsizetype body = qtHelp.indexOf(QStringLiteral("\n\n"));
    return QStringLiteral("Usage: ") + usage + QLatin1Char('\n') +
           (body >= 0 ? qtHelp.mid(body + 1) : QString());
}

} // namespace

bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("show this help and stop")));
    parser.addOption(QCommandLineOption(QStringLiteral("version"),
                                        QStringLiteral("show the program's version and stop")));
    // parse() wants the program name first; the command name takes its place.
    if (!parser.parse(args)) {
        const QStringList unknown = parser.unknownOptionNames();
        QString reason = parser.errorText();
        if (!unknown.isEmpty())
            reason = QStringLiteral("unknown option ") + dashed(unknown.first());
        usageError(usage, reason);
        return false;
    }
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
    if (given.size() < names.size()) {
        const QString &missing = names.at(given.size());
        const bool vowel = QStringLiteral("AEIOU").contains(missing.at(0));
        usageError(usage, commandOf(usage) + QStringLiteral(" needs ") +
                              (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + missing);
        return false;
    }
    if (given.size() > names.size()) {
        usageError(usage, QStringLiteral("one argument too many: ") + given.at(names.size()));
        return false;
    }
    return true;
}

bool expectOption(const QCommandLineParser &parser, const QString &name, const QString &valueName,
                  const QString &usage)
{
    if (!parser.value(name).isEmpty())
        return true;
    usageError(usage, commandOf(usage) + QStringLiteral(" needs ") + dashed(name) +
                          QLatin1Char(' ') + valueName);
    return false;
}

Settings loadSettings()
{
    return LoadConfig(AppPaths::configFile(), SystemLanguage(0));
}

QCommandLineOption symbolsOption()
{
    return QCommandLineOption(QStringLiteral("symbols"),
                              QStringLiteral("the link symbols in use (default <>)"),
                              QStringLiteral("XY"));
}

bool readSymbols(const QCommandLineParser &parser, LinkSymbols &symbols, const QString &usage)
{
    if (!parser.isSet(QStringLiteral("symbols")))
        return true;
    const QString value = parser.value(QStringLiteral("symbols"));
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
    return QCommandLineOption(QStringLiteral("keep-going"),
                              QStringLiteral("go on after a paragraph whose links cannot be read"));
}

void loadLanguage()
{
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
std::function<bool(const QString &)> linkErrorAnswer(bool keepGoing, bool echo)
{
    return [keepGoing, echo](const QString &question) {
        if (echo)
            print(stderr,
                  question + (keepGoing ? QStringLiteral(" yes\n") : QStringLiteral(" no\n")));
        return keepGoing;
    };
}
} // namespace

bool loadBook(Book &book, const QString &path, const LinkSymbols &symbols, bool keepGoing,
              LoadResult *result, bool echo, bool rtf)
{
    LoadOptions options;
    options.symbols = symbols;
    options.rtf = rtf;
    options.askContinue = linkErrorAnswer(keepGoing, echo);
    const LoadResult loaded = CaricaLibro(book, path, options);
    if (result)
        *result = loaded;
    if (!loaded.ok()) {
        print(stderr, loaded.message + QLatin1Char('\n'));
        return false;
    }
    return true;
}

BookDocument &runDocument()
{
    return *new BookDocument;
}

bool openBook(BookDocument &document, const QString &path, bool keepGoing)
{
    const LoadResult loaded = document.open(path, linkErrorAnswer(keepGoing, true));
    if (!loaded.ok())
        print(stderr, loaded.message + QLatin1Char('\n'));
    return loaded.ok();
}

bool writesOverInput(const QString &usage, const QStringList &outputs, const QList<Input> &inputs)
{
    QStringList paths;
    for (const Input &input : inputs)
        paths << input.path;
    const OverwriteClash clash = FindOverwrite(outputs, paths);
    if (!clash.found())
        return false;
    const Input &input = inputs.at(paths.indexOf(clash.input));
    usageError(usage, QDir::cleanPath(QFileInfo(clash.output).absoluteFilePath()) +
                          QStringLiteral(" is ") + input.name + QStringLiteral(" itself (") +
                          input.path + QStringLiteral("): choose another -o"));
    return true;
}

QCommandLineOption noBackupOption()
{
    return QCommandLineOption(
        QStringLiteral("no-backup"),
        QStringLiteral("replace OUT without keeping the old file as OUT.bak"));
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
    if (saved.status == SaveOutcome::Status::BackupFailed)
        print(stderr, saved.message + QStringLiteral(" (--no-backup)\n"));
    else if (!saved.ok())
        print(stderr, saved.message + QLatin1Char('\n'));
    return saved.ok();
}

bool saveBook(Book &book, const QString &path, const LinkSymbols &symbols, bool backup)
{
    SaveOptions save;
    save.backup = backup;
    save.symbols = symbols;
    save.version = GetBuild(TBuildInfo::biFull);
    const SaveResult saved = SalvaLibro(book, path, save);
    if (saved.backupFailed)
        print(stderr, backupFailure(saved.error) + QLatin1Char('\n'));
    else if (!saved.ok)
        print(stderr, path + QStringLiteral(": ") + saved.error + QLatin1Char('\n'));
    return saved.ok;
}

} // namespace cli
