// ramifex-cli import: builds a book file from a plain-text gamebook, as the import dialog does.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/i18n/trmsg.h"
#include "core/import/textimport.h"
#include "core/model/samefile.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"

#include <QFile>

namespace {

bool readWhole(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cli::print(stderr, TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') +
                               path + QStringLiteral(" [ ") + file.errorString() +
                               QStringLiteral(" ]\n"));
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

int runImport(const QStringList &args)
{
    const QString usage =
        QStringLiteral("ramifex-cli import TEXT -o OUT.rfx --phrases LIST.lst "
                       "[--window N] [--join-lines] [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                        QStringLiteral("the book to write"),
                                        QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(QStringLiteral("phrases"),
                                        QStringLiteral("the link phrases, one a line"),
                                        QStringLiteral("LIST")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("window"),
        QStringLiteral("characters after a phrase searched for the number (default 3)"),
        QStringLiteral("N"), QStringLiteral("3")));
    parser.addOption(QCommandLineOption(QStringLiteral("join-lines"),
                                        QStringLiteral("join the lines of a paragraph")));
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("the text file"));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    const QString output = parser.value(QStringLiteral("o"));
    const QString phrasesFile = parser.value(QStringLiteral("phrases"));
    bool windowOk = false;
    const int window = parser.value(QStringLiteral("window")).toInt(&windowOk);
    if (!cli::expectPositional(parser, {QStringLiteral("TEXT")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT.rfx"), usage) ||
        !cli::expectOption(parser, QStringLiteral("phrases"), QStringLiteral("LIST.lst"), usage))
        return cli::Usage;
    if (!windowOk || window < 0)
        return cli::usageError(usage, QStringLiteral("--window takes a whole number, 0 or more"));
    const QString textFile = parser.positionalArguments().first();
    if (SameFile(output, importLogPath(output)))
        return cli::usageError(usage,
                               QStringLiteral("OUT cannot be links.txt: the results go there"));
    // The book and the results beside it.
    if (cli::writesOverInput(
            usage, {output, importLogPath(output)},
            {{QStringLiteral("TEXT"), textFile}, {QStringLiteral("LIST"), phrasesFile}}))
        return cli::Usage;
    cli::loadLanguage();

    QByteArray text;
    QByteArray list;
    if (!readWhole(textFile, text) || !readWhole(phrasesFile, list))
        return cli::Failed;

    ImportOptions options;
    options.phrases = TextImporter::readPhraseList(list);
    options.window = window;
    options.joinLines = parser.isSet(QStringLiteral("join-lines"));
    options.linkIn = symbols.in;
    options.linkOut = symbols.out;
    options.groupSeparator = importGroupSeparator(cli::loadSettings().config.language);
    TextImporter importer(options);
    const ImportResult result = importer.run(text);
    if (!result.ok) {
        cli::print(stderr, result.error + QLatin1Char('\n'));
        return cli::Failed;
    }
    bool backupFailed = false;
    const QString error =
        saveImport(result, output, !parser.isSet(QStringLiteral("no-backup")), &backupFailed);
    if (!error.isEmpty()) {
        cli::print(stderr, (backupFailed ? cli::backupFailure(error) : error) + QLatin1Char('\n'));
        return cli::Failed;
    }
    // The results, as the last lines of links.txt give them.
    const qsizetype results = result.log.size() - (options.phrases.size() + 5);
    cli::print(stdout, result.log.mid(results).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return cli::Ok;
}
