// ramifex-cli shuffle: renumbers a whole book at random and writes it to another file.

#include "clicommon.h"
#include "commands.h"
#include "document/bookdocument.h"

#include <QDateTime>
#include <QFileInfo>

int runShuffle(const QStringList &args)
{
    const QString usage =
        QStringLiteral("ramifex-cli shuffle BOOK -o OUT [--seed N] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(QCommandLineOption(QStringLiteral("o"), QStringLiteral("the file to write"),
                                        QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(QStringLiteral("seed"),
                                        QStringLiteral("the same renumbering on every run"),
                                        QStringLiteral("N")));
    parser.addPositionalArgument(QStringLiteral("BOOK"), QStringLiteral("the book file"));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    const QString output = parser.value(QStringLiteral("o"));
    if (parser.positionalArguments().size() != 1 || output.isEmpty())
        return cli::usageError(usage);
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok) {
            cli::print(stderr, QStringLiteral("--seed takes a whole number from 0 to 4294967295\n"
                                              "Usage: ") +
                                   usage + QLatin1Char('\n'));
            return cli::Usage;
        }
    }
    const QString input = parser.positionalArguments().first();
    // The book itself is never written.
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath() ||
        (QFileInfo::exists(output) &&
         QFileInfo(output).canonicalFilePath() == QFileInfo(input).canonicalFilePath())) {
        cli::print(stderr, QStringLiteral("OUT must be another file than BOOK\nUsage: ") + usage +
                               QLatin1Char('\n'));
        return cli::Usage;
    }
    cli::loadLanguage();
    BookDocument document;
    document.setLinkSymbols(symbols);
    if (!cli::openBook(document, input, false))
        return cli::Failed;
    RenumberRequest request;
    request.seed = seed;
    request.keepUndo = false; // nothing is written beside BOOK
    request.workFiles = false;
    const RenumberOutcome outcome = document.renumber(request);
    if (!outcome.ok) {
        cli::print(stderr, outcome.message + QLatin1Char('\n'));
        return cli::Failed;
    }
    return cli::saveBook(document, output) ? cli::Ok : cli::Failed;
}
