// ramifex-cli import-twee: builds a book file from a Twee 3 story.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/i18n/trmsg.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"

// Reads STORY, fills an in-memory Book through ImportTwee, prints each warning, saves the book to
// -o and reports the passage count. It returns Usage, Failed or Ok.
int runImportTwee(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "ramifex-cli import-twee STORY.twee -o BOOK.rfx [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(QCommandLineOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        TrMsg(QStringLiteral("il libro da scrivere (uno già presente resta come copia .bak)")),
        QStringLiteral("BOOK.rfx")));
    parser.addPositionalArgument(QStringLiteral("STORY"), TrMsg(QStringLiteral("il file Twee 3")));
    // Default symbols, changed only by --symbols. Nothing is read from the configuration file
    // here.
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("STORY")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("BOOK.rfx"), usage))
        return cli::Usage;
    const QString input = parser.positionalArguments().first();
    const QString output = parser.value(QStringLiteral("o"));
    // Only -o is checked against STORY, since this import writes no results file beside the book.
    if (cli::writesOverInput(usage, {output}, {{QStringLiteral("STORY"), input}}))
        return cli::Usage;
    cli::loadLanguage();

    QByteArray story;
    if (!cli::readInput(input, story))
        return cli::Failed;
    // Computed once and used as the prefix for the error and for every warning.
    const QString shown = cli::shownPath(input, false);
    Book book;
    const TweeImportResult result = ImportTwee(book, story, symbols);
    if (!result.ok)
        return cli::fail(shown + QStringLiteral(": ") + result.error);
    // Warnings do not stop the import: the book is still saved after they are printed.
    for (const QString &warning : result.warnings)
        cli::warn(shown + QStringLiteral(": ") + warning);
    // A book already there is not lost: it becomes the newest backup copy.
    if (!cli::saveBook(book, output, symbols, !parser.isSet(QStringLiteral("no-backup"))))
        return cli::Failed;
    // passages is the count that ImportTwee reported in its result.
    cli::inform(TrMsg(QStringLiteral("Passaggi importati:")) + QLatin1Char(' ') +
                QString::number(result.passages));
    return cli::Ok;
}
