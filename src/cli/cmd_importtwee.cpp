// ramifex-cli import-twee: builds a book file from a Twee 3 story.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/i18n/trmsg.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"

#include <QFile>

int runImportTwee(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "ramifex-cli import-twee STORY.twee -o BOOK.rfx [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                        QStringLiteral("the book to write (an old one is kept "
                                                       "as its .bak copy)"),
                                        QStringLiteral("BOOK.rfx")));
    parser.addPositionalArgument(QStringLiteral("STORY"), QStringLiteral("the Twee 3 file"));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("STORY")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("BOOK.rfx"), usage))
        return cli::Usage;
    const QString input = parser.positionalArguments().first();
    const QString output = parser.value(QStringLiteral("o"));
    if (cli::writesOverInput(usage, {output}, {{QStringLiteral("STORY"), input}}))
        return cli::Usage;
    cli::loadLanguage();

    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        cli::print(stderr, TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') +
                               input + QStringLiteral(" [ ") + file.errorString() +
                               QStringLiteral(" ]\n"));
        return cli::Failed;
    }
    Book book;
    const TweeImportResult result = ImportTwee(book, file.readAll(), symbols);
    if (!result.ok) {
        cli::print(stderr, input + QStringLiteral(": ") + result.error + QLatin1Char('\n'));
        return cli::Failed;
    }
    for (const QString &warning : result.warnings)
        cli::warn(input + QStringLiteral(": ") + warning);
    // A book already there is not lost: it becomes the newest backup copy.
    if (!cli::saveBook(book, output, symbols, !parser.isSet(QStringLiteral("no-backup"))))
        return cli::Failed;
    cli::inform(TrMsg(QStringLiteral("Passaggi importati:")) + QLatin1Char(' ') +
                QString::number(result.passages));
    return cli::Ok;
}
