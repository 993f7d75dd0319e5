// ramifex-cli save: rewrites a book in the current layout.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"

// The usage string goes to every check below, so any rejected argument prints it and the command
// returns cli::Usage.
int runSave(const QStringList &args)
{
    const QString usage =
        QStringLiteral("ramifex-cli save BOOK -o OUT [--no-backup] [--symbols XY] [--keep-going]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::keepGoingOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(cli::outputOption());
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    // The symbols are read only after parsing succeeds. Either failure ends the command before any
    // file is opened.
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    // This is read before expectOption confirms -o was given. If -o is absent, expectOption
    // returns cli::Usage and the empty value is never used.
    const QString output = parser.value(QStringLiteral("o"));
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT"), usage))
        return cli::Usage;
    const QString input = parser.positionalArguments().first();
    // An output that names the input file is refused here, before the book is loaded.
    if (cli::writesOverInput(usage, {output}, {{QStringLiteral("BOOK"), input}}))
        return cli::Usage;
    cli::loadLanguage();
    BookDocument &document = cli::runDocument();
    document.setLinkSymbols(symbols);
    // --keep-going is passed to openBook. Without it, the command presumably stops on a paragraph
    // whose links cannot be read.
    if (!cli::openBook(document, input, parser.isSet(QStringLiteral("keep-going"))))
        return cli::Failed;
    // A backup of OUT is requested unless --no-backup is set. A failed save maps to cli::Failed.
    return cli::saveBook(document, output, !parser.isSet(QStringLiteral("no-backup")))
               ? cli::Ok
               : cli::Failed;
}
