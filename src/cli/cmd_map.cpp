// ramifex-cli map: the book's map as a picture, drawn by Graphviz itself, for books kept under
// version control.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/export/dotrunner.h"
#include "core/i18n/trmsg.h"
#include "core/map/mapgraph.h"
#include "core/map/maplayouter.h"
#include "core/model/book.h"
#include "core/model/filewrite.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Shared by every usage error in runMap.
const QString kUsage =
    QStringLiteral("ramifex-cli map BOOK -o OUT.svg|OUT.png [--engine auto|dot|sfdp] [--symbols XY]"
                   " [--keep-going]");

// 120000 ms is two minutes. This fixed timeout applies only to --engine dot; auto and sfdp derive
// theirs from the configured layout budget.
constexpr int kDotOnlyTimeoutMs = 120000;

} // namespace

// Validates arguments, loads the book, writes its MapGraph as a temporary DOT file, and runs
// Graphviz on it, with one sfdp retry under auto. It writes the picture only after a successful
// run. Returns Usage, Failed or Ok.
int runMap(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::keepGoingOption());
    parser.addOption(QCommandLineOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        TrMsg(QStringLiteral("l'immagine da scrivere (.svg o .png)")), QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(QStringLiteral("engine"),
                                        TrMsg(QStringLiteral("auto (dot, poi sfdp), dot o sfdp")),
                                        QStringLiteral("ENGINE"), QStringLiteral("auto")));
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    if (!cli::parseArguments(parser, args, kUsage))
        return cli::Usage;
    const QStringList positional = parser.positionalArguments();
    const QString out = parser.value(QStringLiteral("o"));
    // Standard output, or a pipe or device named without a suffix, gets SVG, the text one.
    QString format = QFileInfo(out).suffix().toLower();
    // If -o is missing, out is empty and the format stays empty. expectOption then reports the
    // missing option before the format test runs.
    if (out == StandardStreamName() || (format.isEmpty() && IsStreamTarget(out)))
        format = QStringLiteral("svg");
    const QString engine = parser.value(QStringLiteral("engine"));
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, kUsage) ||
        !cli::expectOption(parser, QStringLiteral("o"), QStringLiteral("OUT"), kUsage))
        return cli::Usage;
    // For example "map.pdf" fails here, as does a plain file named "map".
    if (format != QLatin1String("svg") && format != QLatin1String("png"))
        return cli::usageError(kUsage,
                               QStringLiteral("map writes .svg or .png (or SVG to -), not ") + out);
    if (!QStringList{QStringLiteral("auto"), QStringLiteral("dot"), QStringLiteral("sfdp")}
             .contains(engine))
        return cli::usageError(kUsage, QStringLiteral("--engine takes auto, dot or sfdp"));
    // Checked before the book is loaded, so a clashing -o writes nothing.
    if (cli::writesOverInput(kUsage, {out}, {{QStringLiteral("BOOK"), positional.first()}}))
        return cli::Usage;

    // The same settings supply the default link symbols (overridden by --symbols), the Graphviz
    // directory and the layout budget.
    const Settings settings = LoadConfig(AppPaths::configFile());
    LinkSymbols symbols{settings.config.link_in, settings.config.link_out};
    if (!cli::readSymbols(parser, symbols, kUsage))
        return cli::Usage;
    cli::loadLanguage();
    Book book;
    if (!cli::loadBook(book, positional.first(), symbols,
                       parser.isSet(QStringLiteral("keep-going"))))
        return cli::Failed;

    // Looks in the configured Graphviz directory and beside the program. The relative fallback is
    // tried only when that search finds nothing.
    QString dot = LocateGraphvizDot(settings.config.graphvizdir, AppPaths::programDir());
    if (dot.isEmpty())
        dot = GraphvizRelativeFallback();
    if (dot.isEmpty()) {
        return cli::fail(TrMsg(QStringLiteral("Configurare il collegamento a GraphViz")));
    }

    // The graph is built from the paragraph list with the same symbols used to load the book.
    const MapGraph graph = MapGraph::build(book.listaParagrafi, symbols);
    // QTemporaryFile replaces XXXXXX with unique characters and removes the file when dotFile is
    // destroyed at the end of runMap.
    QTemporaryFile dotFile(QDir::tempPath() + QStringLiteral("/map-XXXXXX.dot"));
    // write returns -1 on failure. flush makes sure the DOT text is on disk before Graphviz reads
    // the file.
    if (!dotFile.open() || dotFile.write(graph.toDot(MapGraph::DotOptions()).toUtf8()) < 0 ||
        !dotFile.flush()) {
        return cli::fail(dotFile.fileName() + QStringLiteral(": ") + dotFile.errorString());
    }
    // Closing keeps the file and its name, so the DOT program can open it while dotFile still
    // exists.
    dotFile.close();

    // At least one second: a map_layout_seconds of 0 or less gives 1000 ms, and 30 gives 30000 ms.
    const int budget = qMax(1, settings.config.map_layout_seconds) * 1000;
    DotJob job;
    job.program = dot;
    job.dotFile = dotFile.fileName();
    job.format = format;
    // Kept in memory and written at the end: a failed run leaves an older picture whole.
    job.layout = engine == QLatin1String("sfdp") ? DotRunner::fallbackLayout() : QString();
    // auto first runs dot within the whole budget, dot alone gets the fixed two minutes, and sfdp
    // gets MapLayouter's fallback share of the budget.
    job.timeoutMs = engine == QLatin1String("auto")  ? budget
                    : engine == QLatin1String("dot") ? kDotOnlyTimeoutMs
                                                     : MapLayouter::fallbackBudgetMs(budget);
    DotRunner::Result r = DotRunner::run(job);
    QString note;
    // Only auto retries. The second run switches the same job to the sfdp layout and its budget,
    // and the note records the switch for the warning below.
    if (engine == QLatin1String("auto") && r.offerFallback()) {
        note = TrMsg(QStringLiteral("dot ha superato il tempo massimo: mappa disposta con sfdp"));
        job.layout = DotRunner::fallbackLayout();
        job.timeoutMs = MapLayouter::fallbackBudgetMs(budget);
        r = DotRunner::run(job);
    }
    if (!r.ok) {
        return cli::fail(cli::shownPath(out, true) + QStringLiteral(": ") + r.detail);
    }
    // Written only after a successful run, and as a whole, so a failure above leaves any existing
    // picture untouched.
    const QString error = WriteWhole(out, r.output);
    if (!error.isEmpty()) {
        return cli::fail(cli::shownPath(out, true) + QStringLiteral(": ") + error);
    }
    // A slow layout that fell back is worth a warning; the usual engine only when asked.
    if (!note.isEmpty())
        cli::warn(note);
    else
        cli::inform(TrMsg(QStringLiteral("Mappa disposta con")) + QLatin1Char(' ') +
                    (job.layout.isEmpty() ? QStringLiteral("dot") : job.layout));
    // Printed after either the warning or the engine message.
    cli::inform(TrMsg(QStringLiteral("Esportazione completata sul file")) + QLatin1Char(' ') +
                cli::shownPath(out, true));
    return cli::Ok;
}
