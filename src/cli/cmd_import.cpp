// ramifex-cli import: builds a book file from a plain-text gamebook, as the import dialog does.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/i18n/trmsg.h"
#include "core/import/textimport.h"
#include "core/model/filewrite.h"
#include "core/model/samefile.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"

// Returns cli::Usage for any bad argument, cli::Failed when reading, importing or saving fails,
// and cli::Ok after printing the results. Every argument check runs before the language is loaded
// and before either input is read.
int runImport(const QStringList &args)
{
    const QString usage =
        QStringLiteral("ramifex-cli import TEXT -o OUT.rfx --phrases LIST.lst "
                       "[--window N] [--join-lines] [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                        TrMsg(QStringLiteral("il libro da scrivere")),
                                        QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(QStringLiteral("phrases"),
                                        TrMsg(QStringLiteral("le frasi dei link, una per riga")),
                                        QStringLiteral("LIST")));
    // The default "3" means --window always has a value, so the toInt check further down only
    // fails on text the user typed.
    parser.addOption(QCommandLineOption(
        QStringLiteral("window"),
        TrMsg(QStringLiteral("caratteri dopo una frase in cui cercare il numero (predefinito 3)")),
        QStringLiteral("N"), QStringLiteral("3")));
    parser.addOption(QCommandLineOption(QStringLiteral("join-lines"),
                                        TrMsg(QStringLiteral("unisce le righe di un paragrafo"))));
    parser.addPositionalArgument(QStringLiteral("TEXT"), TrMsg(QStringLiteral("il file di testo")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    const QString output = parser.value(QStringLiteral("o"));
    const QString phrasesFile = parser.value(QStringLiteral("phrases"));
    bool windowOk = false;
    // toInt sets windowOk to false for text such as "abc". The check waits until after the
    // required arguments, so a missing TEXT, -o or --phrases is reported first.
    const int window = parser.value(QStringLiteral("window")).toInt(&windowOk);
    if (!cli::expectPositional(parser, {QStringLiteral("TEXT")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT.rfx"), usage) ||
        !cli::expectOption(parser, QStringLiteral("phrases"), QStringLiteral("LIST.lst"), usage))
        return cli::Usage;
    // Zero is accepted. A value such as "-2" parses with windowOk true and is rejected only by the
    // sign test.
    if (!windowOk || window < 0)
        return cli::usageError(usage, QStringLiteral("--window takes a whole number, 0 or more"));
    const QString textFile = parser.positionalArguments().first();
    // Each input is read whole from its source, and standard input can be consumed only once. So
    // at most one of TEXT and LIST may name the standard stream.
    if (textFile == StandardStreamName() && phrasesFile == StandardStreamName())
        return cli::usageError(usage, QStringLiteral("TEXT and LIST cannot both be -: there is one "
                                                     "standard input"));
    // links.txt goes beside the book, and the results to standard output: OUT is a file.
    if (IsStreamTarget(output))
        return cli::usageError(usage, QStringLiteral("import writes links.txt beside OUT: -o "
                                                     "takes a file, not ") +
                                          output);
    // importLogPath derives the links.txt path from OUT. SameFile also catches a differently
    // spelled path to that same file, which would otherwise be overwritten by the results after
    // the book is written.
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
    // The reads short-circuit: if TEXT cannot be read, LIST is never opened.
    if (!cli::readInput(textFile, text) || !cli::readInput(phrasesFile, list))
        return cli::Failed;

    ImportOptions options;
    options.phrases = TextImporter::readPhraseList(list);
    options.window = window;
    options.joinLines = parser.isSet(QStringLiteral("join-lines"));
    options.linkIn = symbols.in;
    options.linkOut = symbols.out;
    // The group separator follows the language in the saved settings; no command-line option
    // changes it.
    options.groupSeparator = importGroupSeparator(cli::loadSettings().config.language);
    TextImporter importer(options);
    const ImportResult result = importer.run(text);
    // The error is prefixed with TEXT as shownPath presents it. Nothing has been written at this
    // point.
    if (!result.ok)
        return cli::fail(cli::shownPath(textFile, false) + QStringLiteral(": ") + result.error);
    bool backupFailed = false;
    const QString error =
        saveImport(result, output, !parser.isSet(QStringLiteral("no-backup")), &backupFailed);
    if (!error.isEmpty())
        return cli::fail(backupFailed ? cli::backupFailure(error) : error);
    // The results, as the last lines of links.txt give them.
    const qsizetype results = result.log.size() - (options.phrases.size() + 5);
    // A newline is added because join puts none after the last line.
    cli::print(stdout, result.log.mid(results).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return cli::Ok;
}
