// ramifex-cli check: the book check for scripts and version-control hooks.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "cli/jsonwriter.h"
#include "core/check/bookcheck.h"
#include "core/game/gamecheck.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"
#include "core/spelling/spellchecker.h"
#include "core/text/numbers.h"

#include <memory>

namespace {

// Writes `name` as a key and then every number as an array element, each widened to qint64 for the
// writer. An empty list still gives the key with an empty array, so readers can rely on the key
// being there.
void numbers(JsonWriter &json, const QString &name, const QList<qint32> &list)
{
    json.key(name);
    json.beginArray();
    for (const qint32 n : list)
        json.value(qint64(n));
    json.endArray();
}

// Writes `name` as a key and then the texts as an array of JSON strings. An empty list gives an
// empty array, never a missing key.
void strings(JsonWriter &json, const QString &name, const QStringList &list)
{
    json.key(name);
    json.beginArray();
    for (const QString &text : list)
        json.value(text);
    json.endArray();
}

// Gives the JSON word for a name's kind. A value outside the three handled kinds falls out of the
// switch and is written as an empty string.
QString nameKindName(game::NameKind kind)
{
    switch (kind) {
    case game::NameKind::Item:
        return QStringLiteral("item");
    case game::NameKind::Codeword:
        return QStringLiteral("codeword");
    case game::NameKind::Score:
        return QStringLiteral("score");
    }
    return QString();
}

/** The game's figures, for a book with marks only: a book without keeps its object as it was. */
void writeGame(JsonWriter &json, const GameStatistics &game)
{
    json.key(QStringLiteral("game"));
    json.beginObject();
    json.key(QStringLiteral("states"));
    json.value(game.states);
    json.key(QStringLiteral("all_states"));
    json.value(game.allStates);
    json.key(QStringLiteral("approximate"));
    json.value(game.approximate);
    json.key(QStringLiteral("names"));
    json.beginArray();
    for (const game::GameName &name : game.names) {
        json.beginObject();
        json.key(QStringLiteral("name"));
        json.value(name.name);
        json.key(QStringLiteral("kind"));
        json.value(nameKindName(name.kind));
        numbers(json, QStringLiteral("gained"), name.gainedIn);
        numbers(json, QStringLiteral("lost"), name.lostIn);
        numbers(json, QStringLiteral("tested"), name.testedIn);
        // Only scores carry a starting value. Items and codewords get no "start" key at all, so a
        // reader must test for the key and not for null.
        if (name.kind == game::NameKind::Score) {
            json.key(QStringLiteral("start"));
            json.value(qint64(name.startValue));
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void number(JsonWriter &json, const QString &name, qint64 value)
{
    json.key(name);
    json.value(value);
}

// Builds one JSON object on standard output: a "findings" array, a "statistics" object and, only
// for a book whose game was searched, a "game" object. In each finding, "paragraph" and "target"
// are always present and may be null. "words", "name", "link" and "path" appear only when they
// apply, so a script has to test for those keys.
void writeJson(const CheckResult &result)
{
    JsonWriter json(stdout);
    json.beginObject();
    json.key(QStringLiteral("findings"));
    json.beginArray();
    for (const CheckFinding &f : result.findings) {
        json.beginObject();
        json.key(QStringLiteral("kind"));
        json.value(checkKindName(f.kind));
        json.key(QStringLiteral("severity"));
        json.value(checkSeverityName(f.severity));
        // The key is written in every case and its value is null when the finding belongs to no
        // paragraph, so each finding object has the same first keys.
        json.key(QStringLiteral("paragraph"));
        if (f.hasParagraph)
            json.value(qint64(f.paragraph));
        else
            json.null();
        json.key(QStringLiteral("target"));
        if (f.hasTarget)
            json.value(qint64(f.target));
        else
            json.null();
        json.key(QStringLiteral("message"));
        json.value(f.message);
        if (f.kind == CheckKind::Spelling)
            strings(json, QStringLiteral("words"), f.words);
        if (!f.name.isEmpty()) {
            json.key(QStringLiteral("name"));
            json.value(f.name);
        }
        // A negative link means the finding names no link. The key is then left out rather than
        // written as null.
        if (f.link >= 0) {
            json.key(QStringLiteral("link"));
            json.value(qint64(f.link));
        }
        if (!f.path.isEmpty())
            numbers(json, QStringLiteral("path"), f.path);
        json.endObject();
    }
    json.endArray();

    const CheckStatistics &s = result.statistics;
    json.key(QStringLiteral("statistics"));
    json.beginObject();
    number(json, QStringLiteral("paragraphs"), s.paragraphs);
    number(json, QStringLiteral("words"), s.words);
    number(json, QStringLiteral("links"), s.links);
    number(json, QStringLiteral("endings"), s.endings);
    number(json, QStringLiteral("deaths"), s.deaths);
    number(json, QStringLiteral("dead_ends"), s.deadEnds);
    number(json, QStringLiteral("unreachable"), s.unreachable);
    // A negative shortest path is written as null, never as a number.
    json.key(QStringLiteral("shortest_ending_path"));
    if (s.shortestEndingPath >= 0)
        json.value(qint64(s.shortestEndingPath));
    else
        json.null();
    json.key(QStringLiteral("per_paragraph"));
    json.beginArray();
    // One object per entry of perParagraph, in the order the check result holds them.
    for (const ParagraphFigures &p : s.perParagraph) {
        json.beginObject();
        number(json, QStringLiteral("paragraph"), p.numero);
        number(json, QStringLiteral("words"), p.words);
        number(json, QStringLiteral("links_out"), p.linksOut);
        number(json, QStringLiteral("links_in"), p.linksIn);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    // Without a searched game the key is left out entirely. Compare writeGame, which only runs for
    // a searched game.
    if (result.game.searched)
        writeGame(json, result.game);
    json.endObject();
    json.finish();
}

/** Every mark's text. */
QStringList markTexts(const QList<game::Mark> &marks)
{
    QStringList out;
    for (const game::Mark &m : marks)
        out << game::markText(m);
    return out;
}

/**
 * --path-to: the fewest links from the start to paragraph `target` that the game lets pass,
 * one paragraph a line with the sheet after its marks.
 */
int writePath(const Book &book, const LinkSymbols &symbols, qint32 target, bool asJson)
{
    // Reads the game marks of every paragraph once, for the path search below.
    const game::BookMarks marks = game::readBookMarks(book.listaParagrafi, symbols);
    // find returns a negative index for a number the book does not have. The command then fails
    // with status 1 before any search starts.
    if (book.listaParagrafi.find(target) < 0)
        return cli::fail(TrMsg(QStringLiteral("Il libro non ha il paragrafo")) + QLatin1Char(' ') +
                         QString::number(target));
    const game::GamePath path = game::findPath(book.listaParagrafi, symbols, marks, target);
    // JSON is printed whether or not a path was found, so a script always gets an object with
    // "found". Plain text is printed only for a found path. In both forms the exit status follows
    // `found`.
    if (asJson) {
        JsonWriter json(stdout);
        json.beginObject();
        json.key(QStringLiteral("target"));
        json.value(qint64(target));
        json.key(QStringLiteral("found"));
        json.value(path.found);
        json.key(QStringLiteral("approximate"));
        json.value(path.approximate);
        json.key(QStringLiteral("states"));
        json.value(path.states);
        json.key(QStringLiteral("path"));
        json.beginArray();
        for (const game::PathStep &step : path.steps) {
            json.beginObject();
            json.key(QStringLiteral("paragraph"));
            json.value(qint64(step.numero));
            strings(json, QStringLiteral("marks"), markTexts(step.effects));
            strings(json, QStringLiteral("items"), step.sheet.items);
            strings(json, QStringLiteral("codewords"), step.sheet.codewords);
            json.key(QStringLiteral("scores"));
            json.beginObject();
            // Each score on the sheet becomes a key of the "scores" object, with its value.
            for (const auto &[name, value] : step.sheet.scores) {
                json.key(name);
                json.value(value);
            }
            json.endObject();
            json.endObject();
        }
        json.endArray();
        json.endObject();
        json.finish();
    } else if (path.found) {
        QString out;
        for (const game::PathStep &step : path.steps) {
            out += QString::number(step.numero) + QStringLiteral(": ") + step.sheet.text();
            if (!step.effects.isEmpty())
                out += QStringLiteral(" (") + markTexts(step.effects).join(QLatin1Char(' ')) +
                       QLatin1Char(')');
            out += QLatin1Char('\n');
        }
        cli::print(stdout, out);
    }
    // A missing path is a failure (status 1). When `approximate` is set the search stopped at its
    // state limit, and the message adds that a path may still exist.
    if (path.found)
        return cli::Ok;
    QString reason = TrMsg(QStringLiteral("Nessun percorso porta al paragrafo")) +
                     QLatin1Char(' ') + QString::number(target);
    if (path.approximate)
        reason += QStringLiteral(" (") +
                  TrMsg(QStringLiteral("limite di stati raggiunto, potrebbe essercene uno")) +
                  QLatin1Char(')');
    return cli::fail(reason);
}

/** One line per finding in the form compilers use, so editors can jump to it; then a summary. */
void writeLines(const QString &path, const CheckResult &result)
{
    QString out;
    for (const CheckFinding &f : result.findings) {
        out += path + QLatin1Char(':');
        if (f.hasParagraph)
            out += QString::number(f.paragraph) + QLatin1Char(':');
        out += QLatin1Char(' ') + checkSeverityName(f.severity) + QStringLiteral(": ") + f.message +
               QStringLiteral(" [") + checkKindName(f.kind) + QStringLiteral("]\n");
    }
    out += result.summary() + QLatin1Char('\n');
    cli::print(stdout, out);
}

} // namespace

// Checks the arguments in order: parse, symbols, one BOOK, --language, --path-to. Any wrong one
// ends with status 2 before the book is read. With --path-to it prints a path and nothing else.
// Otherwise it runs the check, which fails with status 1 on any error, or on any warning when
// --strict is given.
int runCheck(const QStringList &args)
{
    const QString usage =
        QStringLiteral("ramifex-cli check BOOK [--json] [--strict] [--symbols XY] [--spelling "
                       "[--language L]] [--path-to N]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(QCommandLineOption(QStringLiteral("json"),
                                        TrMsg(QStringLiteral("stampa un solo oggetto JSON"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("strict"),
        TrMsg(QStringLiteral("fallisce per gli avvisi oltre che per gli errori"))));
    parser.addOption(
        QCommandLineOption(QStringLiteral("spelling"),
                           TrMsg(QStringLiteral("elenca le parole che mancano al dizionario"))));
    parser.addOption(QCommandLineOption(QStringLiteral("language"),
                                        TrMsg(QStringLiteral("la lingua del libro: it, en o es")),
                                        QStringLiteral("L")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("path-to"),
        TrMsg(QStringLiteral("stampa invece il percorso più breve fino al paragrafo N che il gioco "
                             "lascia passare, con la scheda dopo ogni paragrafo")),
        QStringLiteral("N")));
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage))
        return cli::Usage;
    SpellLanguage chosen = SpellLanguage::Italian;
    const bool languageGiven = parser.isSet(QStringLiteral("language"));
    // An unknown language code is wrong usage even when --spelling is not given.
    if (languageGiven &&
        !SpellDictionaries::fromCode(parser.value(QStringLiteral("language")), &chosen)) {
        return cli::usageError(usage, QStringLiteral("--language takes it, en or es"));
    }
    const bool pathWanted = parser.isSet(QStringLiteral("path-to"));
    qint32 target = 0;
    if (pathWanted) {
        // ConvertiNumero must accept the value as a paragraph number; anything else is wrong
        // usage.
        if (!ConvertiNumero(parser.value(QStringLiteral("path-to")), &target))
            return cli::usageError(usage, QStringLiteral("--path-to takes a paragraph number"));
        // --json can go with --path-to, but the check-only options cannot.
        if (parser.isSet(QStringLiteral("spelling")) || parser.isSet(QStringLiteral("strict")))
            return cli::usageError(
                usage, QStringLiteral("--path-to prints a path: --spelling and --strict do not "
                                      "apply"));
    }
    cli::loadLanguage();
    const QString path = parser.positionalArguments().first();
    Book book;
    // Unreadable links are findings of the check, never a reason to refuse the book.
    if (!cli::loadBook(book, path, symbols, true, nullptr, false, false))
        return cli::Failed;
    if (pathWanted)
        return writePath(book, symbols, target, parser.isSet(QStringLiteral("json")));
    // Stays null without --spelling. CheckBook is then given a null speller.
    std::unique_ptr<SpellChecker> speller;
    if (parser.isSet(QStringLiteral("spelling"))) {
        speller = std::make_unique<SpellChecker>();
        if (!languageGiven) {
            // The language of the book's text, else the interface language.
            const int setting = LoadConfig(AppPaths::configFile()).config.language;
            chosen = speller->detectLanguage(book.listaParagrafi,
                                             SpellDictionaries::fromSetting(setting));
        }
        // Without the dictionary the rest of the check still runs: say what to install.
        if (!speller->setLanguage(chosen))
            cli::warn(speller->missingDictionaryMessage());
    }
    // Findings and figures come from the paragraph list and the symbols the book was read with.
    const CheckResult result = CheckBook(book.listaParagrafi, symbols, speller.get());
    if (parser.isSet(QStringLiteral("json")))
        writeJson(result);
    else
        writeLines(path, result);
    // Errors always fail the command. Warnings fail it only under --strict.
    if (result.count(CheckSeverity::Error) > 0)
        return cli::Failed;
    if (parser.isSet(QStringLiteral("strict")) && result.count(CheckSeverity::Warning) > 0)
        return cli::Failed;
    return cli::Ok;
}
