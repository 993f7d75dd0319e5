// ramifex-cli shuffle: renumbers a whole book at random and writes it to another file.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/shuffle/renumbering.h"

#include <QDateTime>
#include <QSet>

int runShuffle(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "ramifex-cli shuffle BOOK -o OUT [--seed N] [--fix N[,N...]] [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(cli::outputOption());
    parser.addOption(QCommandLineOption(
        QStringLiteral("seed"), TrMsg(QStringLiteral("la stessa rinumerazione a ogni esecuzione")),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("fix"), TrMsg(QStringLiteral("tiene al loro posto anche questi paragrafi")),
        QStringLiteral("N[,N...]")));
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    const QString output = parser.value(QStringLiteral("o"));
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT"), usage))
        return cli::Usage;
    // Without --seed, the time in milliseconds, cut to 32 bits, seeds the run. Two runs then give
    // different numberings.
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // Anything toUInt cannot read as an unsigned 32-bit number is refused, such as "abc" or
        // "4294967296".
        seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok) {
            return cli::usageError(
                usage, QStringLiteral("--seed takes a whole number from 0 to 4294967295"));
        }
    }
    QSet<qint32> fixed;
    // --fix may be repeated, and each use holds a comma list. "--fix 1, 12 --fix 40,12" gives {1,
    // 12, 40}: items are trimmed and repeats collapse in the set. An empty item, as in "1,,2",
    // fails toInt and is a usage error.
    for (const QString &list : parser.values(QStringLiteral("fix"))) {
        for (const QString &item : list.split(QLatin1Char(','))) {
            bool ok = false;
            const qint32 numero = item.trimmed().toInt(&ok);
            if (!ok) {
                return cli::usageError(
                    usage, QStringLiteral("--fix takes paragraph numbers separated by commas, "
                                          "as 1,12,40"));
            }
            fixed.insert(numero);
        }
    }
    // first() cannot hit an empty list, because expectPositional has already required BOOK.
    const QString input = parser.positionalArguments().first();
    // The book itself is never written.
    if (cli::writesOverInput(usage, {output}, {{QStringLiteral("BOOK"), input}}))
        return cli::Usage;
    cli::loadLanguage();
    BookDocument &document = cli::runDocument();
    document.setLinkSymbols(symbols);
    // Shuffle always opens strictly: keep-going is never passed, so a book with unreadable links
    // stops the command here.
    if (!cli::openBook(document, input, false))
        return cli::Failed;
    const Book &book = document.book();
    // Every fixed number must name a paragraph of the loaded book. The first one that does not
    // stops the command before anything is renumbered.
    for (const qint32 numero : std::as_const(fixed)) {
        if (book.listaParagrafi.find(numero) < 0) {
            return cli::fail(QStringLiteral("--fix: ") + cli::shownPath(input, false) +
                             QStringLiteral(" has no paragraph ") + QString::number(numero));
        }
    }
    // This is measured on the book as loaded, before renumber changes the document that `book`
    // refers to.
    const bool startMoves = shuffle::Renumbering::startMoves(book, fixed);
    RenumberRequest request;
    request.seed = seed;
    request.alsoFixed = fixed;
    request.keepUndo = false; // nothing is written beside BOOK
    request.workFiles = false;
    const RenumberOutcome outcome = document.renumber(request);
    // A refused renumbering reports the document's own message and writes nothing.
    if (!outcome.ok)
        return cli::fail(outcome.message);
    // The warning below comes only after OUT was written, so a failed save shows no warning.
    if (!cli::saveBook(document, output, !parser.isSet(QStringLiteral("no-backup"))))
        return cli::Failed;
    // Reading starts at 1: a book whose opening went elsewhere reads from the wrong place.
    if (startMoves)
        cli::warn(TrMsg(QStringLiteral("Attenzione: il paragrafo 1, dove comincia la "
                                       "lettura, non è fisso ed è diventato il")) +
                  QLatin1Char(' ') + QString::number(outcome.mapping.value(1, 1)) +
                  QStringLiteral(" (--fix 1)"));
    return cli::Ok;
}
