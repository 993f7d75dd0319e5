// ramifex-cli check: the book check for scripts and version-control hooks.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "cli/jsonwriter.h"
#include "core/check/bookcheck.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"
#include "core/spelling/spellchecker.h"

#include <memory>

namespace {

void number(JsonWriter &json, const QString &name, qint64 value)
{
    json.key(name);
    json.value(value);
}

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
        if (f.kind == CheckKind::Spelling) {
            json.key(QStringLiteral("words"));
            json.beginArray();
            for (const QString &word : f.words)
                json.value(word);
            json.endArray();
        }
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
    json.key(QStringLiteral("shortest_ending_path"));
    if (s.shortestEndingPath >= 0)
        json.value(qint64(s.shortestEndingPath));
    else
        json.null();
    json.key(QStringLiteral("per_paragraph"));
    json.beginArray();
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
    json.endObject();
    json.finish();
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

int runCheck(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "ramifex-cli check BOOK [--json] [--strict] [--symbols XY] [--spelling [--language L]]");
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
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage))
        return cli::Usage;
    SpellLanguage chosen = SpellLanguage::Italian;
    const bool languageGiven = parser.isSet(QStringLiteral("language"));
    if (languageGiven &&
        !SpellDictionaries::fromCode(parser.value(QStringLiteral("language")), &chosen)) {
        return cli::usageError(usage, QStringLiteral("--language takes it, en or es"));
    }
    cli::loadLanguage();
    const QString path = parser.positionalArguments().first();
    Book book;
    // Unreadable links are findings of the check, never a reason to refuse the book.
    if (!cli::loadBook(book, path, symbols, true, nullptr, false, false))
        return cli::Failed;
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
    const CheckResult result = CheckBook(book.listaParagrafi, symbols, speller.get());
    if (parser.isSet(QStringLiteral("json")))
        writeJson(result);
    else
        writeLines(path, result);
    if (result.count(CheckSeverity::Error) > 0)
        return cli::Failed;
    if (parser.isSet(QStringLiteral("strict")) && result.count(CheckSeverity::Warning) > 0)
        return cli::Failed;
    return cli::Ok;
}
