// ramifex-cli replace: finds a text in every paragraph and replaces it, keeping the formatting.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/replace/replace.h"

#include <QSet>

namespace {

/** "BOOK:N: before -> after", one line for each change. */
QString changeLine(const QString &book, const replace::Match &m)
{
    // Uses the match's paragraph number and its context text before and after the change.
    return book + QLatin1Char(':') + QString::number(m.numero) + QStringLiteral(": ") + m.context +
           QStringLiteral(" -> ") + m.contextAfter;
}

// Total changes and the number of distinct paragraphs, each after its translated label.
QString countLine(qsizetype changes, qsizetype paragraphs)
{
    return TrMsg(QStringLiteral("Sostituzioni:")) + QLatin1Char(' ') + QString::number(changes) +
           QStringLiteral(", ") + TrMsg(QStringLiteral("paragrafi:")) + QLatin1Char(' ') +
           QString::number(paragraphs);
}

} // namespace

// Finds every match, rewrites the affected paragraphs in the shared document and saves the result
// to -o. With --dry-run it only lists the matches and writes nothing. Returns Usage, Failed or Ok.
int runReplace(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "ramifex-cli replace BOOK --find TEXT --with TEXT -o OUT [--ignore-case] [--words]\n"
        "      [--regex] [--titles] [--links] [--dry-run] [--no-backup] [--symbols XY]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::noBackupOption());
    parser.addOption(cli::outputOption());
    parser.addOption(QCommandLineOption(QStringLiteral("find"),
                                        TrMsg(QStringLiteral("il testo da cercare")),
                                        QStringLiteral("TEXT")));
    parser.addOption(QCommandLineOption(QStringLiteral("with"),
                                        TrMsg(QStringLiteral("il testo che prende il suo posto")),
                                        QStringLiteral("TEXT")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("ignore-case"),
        TrMsg(QStringLiteral("maiuscole e minuscole sono uguali (ß trova anche SS)"))));
    parser.addOption(
        QCommandLineOption(QStringLiteral("words"), TrMsg(QStringLiteral("solo parole intere"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("regex"),
        TrMsg(QStringLiteral("TEXT è un'espressione regolare; \\1...\\9 in --with sono i suoi "
                             "gruppi, \\0 tutto il testo trovato"))));
    parser.addOption(QCommandLineOption(QStringLiteral("titles"),
                                        TrMsg(QStringLiteral("anche nei titoli dei paragrafi"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("links"),
        TrMsg(QStringLiteral("anche dentro i link: cambia a quali paragrafi portano"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("dry-run"),
        TrMsg(QStringLiteral("non scrive nulla: elenca ogni modifica sull'uscita standard"))));
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    // A dry run makes -o optional, because nothing is saved.
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const QString output = parser.value(QStringLiteral("o"));
    // An empty --with passes, because isSet is true. Only when --with is absent does expectOption
    // run and report it.
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage) ||
        !cli::expectOption(parser, QStringLiteral("find"), QStringLiteral("TEXT"), usage) ||
        // An empty --with deletes what is found; a missing one is a mistake.
        (!parser.isSet(QStringLiteral("with")) &&
         !cli::expectOption(parser, QStringLiteral("with"), QStringLiteral("TEXT"), usage)) ||
        (!dryRun && !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT"), usage)))
        return cli::Usage;
    replace::Options options;
    options.find = parser.value(QStringLiteral("find"));
    options.with = parser.value(QStringLiteral("with"));
    options.ignoreCase = parser.isSet(QStringLiteral("ignore-case"));
    options.words = parser.isSet(QStringLiteral("words"));
    options.regex = parser.isSet(QStringLiteral("regex"));
    options.titles = parser.isSet(QStringLiteral("titles"));
    options.links = parser.isSet(QStringLiteral("links"));
    // replace::problem vets the combined options, for example the --find pattern under --regex.
    // Any message it returns becomes a usage error.
    const QString problem = replace::problem(options);
    if (!problem.isEmpty())
        return cli::usageError(usage, QStringLiteral("--find: ") + problem);
    const QString input = parser.positionalArguments().first();
    // The book itself is never written.
    if (!output.isEmpty() &&
        cli::writesOverInput(usage, {output}, {{QStringLiteral("BOOK"), input}}))
        return cli::Usage;
    cli::loadLanguage();
    // The document comes from the shared runDocument. Its link symbols are set before openBook, so
    // they are in place while the book is opened.
    BookDocument &document = cli::runDocument();
    document.setLinkSymbols(symbols);
    if (!cli::openBook(document, input, false))
        return cli::Failed;

    // Matches come from every paragraph, and only a real run rewrites them. rewrite fills skipped
    // with paragraphs whose formatted text did not line up; on a dry run skipped stays empty.
    const QList<replace::Match> matches = replace::findAll(document.book(), options, symbols);
    QList<qint32> skipped;
    const QList<replace::ParagraphEdit> edits =
        dryRun ? QList<replace::ParagraphEdit>()
               : replace::rewrite(document.book(), matches, options, symbols, &skipped);
    // Listed before anything is written: a failed write still shows what it would have done.
    if (dryRun || cli::verbose()) {
        const QString book = cli::shownPath(input, false);
        QSet<qint32> paragraphs;
        QString list;
        // Matches in skipped paragraphs are left out. For example, matches in paragraphs 2, 2, 7,
        // 9 and 9, with 9 skipped, give three lines and "3, 2", since the set counts paragraphs 2
        // and 7 once each.
        for (const replace::Match &m : matches) {
            if (skipped.contains(m.numero))
                continue;
            list += changeLine(book, m) + QLatin1Char('\n');
            paragraphs.insert(m.numero);
        }
        // The change count subtracts every match that falls in a skipped paragraph, so it agrees
        // with the lines listed above.
        list += countLine(matches.size() - std::count_if(matches.cbegin(), matches.cend(),
                                                         [&](const replace::Match &m) {
                                                             return skipped.contains(m.numero);
                                                         }),
                          paragraphs.size()) +
                QLatin1Char('\n');
        // With a real run the book may go to standard output: the list goes beside it.
        cli::print(dryRun ? stdout : stderr, list);
    }
    if (dryRun)
        return cli::Ok;
    // Each skipped paragraph gets a warning, and its text stays as it was.
    for (const qint32 numero : std::as_const(skipped))
        cli::warn(TrMsg(QStringLiteral("Paragrafo lasciato com'era: il testo formattato non "
                                       "corrisponde al testo semplice:")) +
                  QLatin1Char(' ') + QString::number(numero));
    // The edits change only the in-memory document. BOOK itself is never written, because
    // writesOverInput has already rejected an -o naming it.
    document.replaceAll(edits);
    return cli::saveBook(document, output, !parser.isSet(QStringLiteral("no-backup")))
               ? cli::Ok
               : cli::Failed;
}
