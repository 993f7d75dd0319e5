#include "clicommon.h"

#include "document/bookdocument.h"
#include "i18n/translator.h"
#include "i18n/trmsg.h"
#include "model/book.h"
#include "model/buildinfo.h"
#include "settings/apppaths.h"
#include "settings/config.h"
#include "settings/log.h"

#include <functional>

namespace cli {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

bool parseArguments(QCommandLineParser &parser, const QStringList &args, const QString &usage)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse() wants the program name first; the command name takes its place.
    if (!parser.parse(args)) {
        print(stderr, parser.errorText() + QStringLiteral("\nUsage: ") + usage + QLatin1Char('\n'));
        return false;
    }
    return true;
}

int usageError(const QString &usage)
{
    print(stderr, QStringLiteral("Usage: ") + usage + QLatin1Char('\n'));
    return Usage;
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
        print(stderr, QStringLiteral("--symbols takes two characters\nUsage: ") + usage +
                          QLatin1Char('\n'));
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
    const Settings settings = LoadConfig(AppPaths::configFile());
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

bool openBook(BookDocument &document, const QString &path, bool keepGoing)
{
    const LoadResult loaded = document.open(path, linkErrorAnswer(keepGoing, true));
    if (!loaded.ok())
        print(stderr, loaded.message + QLatin1Char('\n'));
    return loaded.ok();
}

bool saveBook(BookDocument &document, const QString &path)
{
    const SaveOutcome saved = document.saveAs(path, BookDocument::EmptyBook::Write);
    if (!saved.ok())
        print(stderr, saved.message + QLatin1Char('\n'));
    return saved.ok();
}

} // namespace cli
