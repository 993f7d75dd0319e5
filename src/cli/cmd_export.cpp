// ramifex-cli export: writes the exports the editor writes, named and made as it makes them.

#include "clicommon.h"
#include "commands.h"
#include "export/dotexporter.h"
#include "export/dotrunner.h"
#include "export/epubexporter.h"
#include "export/htmlexporter.h"
#include "export/playexporter.h"
#include "export/rtfexporter.h"
#include "export/txtexporter.h"
#include "i18n/trmsg.h"
#include "model/book.h"
#include "model/buildinfo.h"
#include "settings/apppaths.h"
#include "settings/config.h"

namespace {

const QString kUsage = QStringLiteral(
    "ramifex-cli export html|html-pages|txt|rtf|dot|epub|play BOOK [--no-br] [--symbols XY]"
    " [--keep-going] [-o OUT] [--titles] [--keep-formatting] [--block] [--size X,Y] [--render]"
    " [--language TAG] [--identifier ID] [--cover PICTURE]");

constexpr int kDotTimeoutMs = 120000;

int finish(const ExportResult &result, const QString &shownPath)
{
    if (!result.ok) {
        cli::print(stderr, result.message() + QLatin1Char('\n'));
        return cli::Failed;
    }
    QString message = TrMsg(QStringLiteral("Esportazione completata sul file"));
    if (!shownPath.isEmpty())
        message += QLatin1Char(' ') + shownPath;
    cli::print(stdout, message + QLatin1Char('\n'));
    return cli::Ok;
}

/** Reads `--size X,Y` into x and y; false when it is not two whole numbers. */
bool readSize(const QCommandLineParser &parser, int &x, int &y)
{
    if (!parser.isSet(QStringLiteral("size")))
        return true;
    const QStringList parts = parser.value(QStringLiteral("size")).split(QLatin1Char(','));
    bool okX = false, okY = false;
    if (parts.size() == 2) {
        x = parts.at(0).trimmed().toInt(&okX);
        y = parts.at(1).trimmed().toInt(&okY);
    }
    return okX && okY;
}

int exportDot(const Book &book, const Settings &settings, const QCommandLineParser &parser, int x,
              int y)
{
    const int graphType = parser.isSet(QStringLiteral("block")) ? 1 : 0;
    const DotGraphs graphs = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, DotExporter::Kind::Book, QStringList(), x, y);
    bool utf8 = false;
    const ExportResult written = DotExporter::write(book.m_filename, graphs, graphType, &utf8);
    if (!written.ok || !parser.isSet(QStringLiteral("render")))
        return finish(written, DotExporter::dotPath(book.m_filename));

    QString dot = LocateGraphvizDot(settings.config.graphvizdir, AppPaths::programDir());
    if (dot.isEmpty())
        dot = GraphvizRelativeFallback();
    if (dot.isEmpty()) {
        cli::print(stderr, TrMsg(QStringLiteral("Configurare il collegamento a GraphViz")) +
                               QLatin1Char('\n'));
        return cli::Failed;
    }
    DotJob job;
    job.program = dot;
    job.dotFile = DotExporter::dotPath(book.m_filename);
    job.outFile = DotExporter::jpgPath(book.m_filename);
    job.latin1 = !utf8;
    job.timeoutMs = kDotTimeoutMs;
    const DotRunner::Result r = DotRunner::run(job);
    if (!r.ok) {
        cli::print(stderr,
                   TrMsg(QStringLiteral("Impossibile completare il processo di esportazione!")) +
                       QLatin1Char('\n') + r.detail + QLatin1Char('\n'));
        return cli::Failed;
    }
    return finish(ExportResult(), job.outFile);
}

} // namespace

int runExport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::keepGoingOption());
    parser.addOption(QCommandLineOption(QStringLiteral("no-br"),
                                        QStringLiteral("keep line breaks instead of <br>")));
    parser.addOption(QCommandLineOption(QStringLiteral("o"),
                                        QStringLiteral("rtf, epub, play: the file to write"),
                                        QStringLiteral("OUT")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("titles"), QStringLiteral("RTF: include the titles")));
    parser.addOption(QCommandLineOption(QStringLiteral("keep-formatting"),
                                        QStringLiteral("RTF: keep each paragraph's formatting")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("block"), QStringLiteral("dot: the block diagram only")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("size"), QStringLiteral("dot: the graph's size"), QStringLiteral("X,Y")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("render"), QStringLiteral("dot: make the JPEG picture")));
    parser.addOption(QCommandLineOption(QStringLiteral("language"),
                                        QStringLiteral("epub, play: the book's language (it)"),
                                        QStringLiteral("TAG")));
    parser.addOption(QCommandLineOption(QStringLiteral("identifier"),
                                        QStringLiteral("epub, play: the book's identity (UUID)"),
                                        QStringLiteral("ID")));
    parser.addOption(QCommandLineOption(QStringLiteral("cover"),
                                        QStringLiteral("epub: a JPEG, PNG or GIF cover"),
                                        QStringLiteral("PICTURE")));
    parser.addPositionalArgument(QStringLiteral("FORMAT"), QStringLiteral("the export"));
    parser.addPositionalArgument(QStringLiteral("BOOK"), QStringLiteral("the book file"));
    if (!cli::parseArguments(parser, args, kUsage))
        return cli::Usage;

    const Settings settings = LoadConfig(AppPaths::configFile());
    LinkSymbols symbols{settings.config.link_in, settings.config.link_out};
    if (!cli::readSymbols(parser, symbols, kUsage))
        return cli::Usage;
    const QStringList positional = parser.positionalArguments();
    const QString format = positional.value(0);
    static const QStringList formats{QStringLiteral("html"), QStringLiteral("html-pages"),
                                     QStringLiteral("txt"),  QStringLiteral("rtf"),
                                     QStringLiteral("dot"),  QStringLiteral("epub"),
                                     QStringLiteral("play")};
    const bool publishing = format == QLatin1String("epub") || format == QLatin1String("play");
    const bool rtfOnly = (parser.isSet(QStringLiteral("o")) && !publishing) ||
                         parser.isSet(QStringLiteral("titles")) ||
                         parser.isSet(QStringLiteral("keep-formatting"));
    const bool dotOnly = parser.isSet(QStringLiteral("block")) ||
                         parser.isSet(QStringLiteral("size")) ||
                         parser.isSet(QStringLiteral("render"));
    if (positional.size() != 2 || !formats.contains(format) ||
        (rtfOnly && format != QLatin1String("rtf")) ||
        (dotOnly && format != QLatin1String("dot")) ||
        ((parser.isSet(QStringLiteral("language")) || parser.isSet(QStringLiteral("identifier"))) &&
         !publishing) ||
        (parser.isSet(QStringLiteral("cover")) && format != QLatin1String("epub"))) {
        cli::print(stderr, QStringLiteral("Usage: ") + kUsage + QLatin1Char('\n'));
        return cli::Usage;
    }

    int x = settings.config.graphxdim;
    int y = settings.config.graphydim;
    if (!readSize(parser, x, y)) {
        cli::print(stderr, QStringLiteral("--size takes two whole numbers, as 40,40\nUsage: ") +
                               kUsage + QLatin1Char('\n'));
        return cli::Usage;
    }

    cli::loadLanguage();
    Book book;
    // Only the formatted exports read the paragraphs' RTF.
    const bool rtf = format == QLatin1String("rtf") || format == QLatin1String("epub") ||
                     format == QLatin1String("play");
    if (!cli::loadBook(book, positional.at(1), symbols, parser.isSet(QStringLiteral("keep-going")),
                       nullptr, true, rtf))
        return cli::Failed;

    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.titolo = book.libro_titolo;
    input.versione = book.libro_versione;
    input.autore = book.libro_autore;
    input.filename = book.m_filename;
    input.programVersion = GetBuild(TBuildInfo::biFull);
    input.symbols = symbols;
    input.convertiBr = settings.config.converti_br && !parser.isSet(QStringLiteral("no-br"));

    if (format == QLatin1String("dot"))
        return exportDot(book, settings, parser, x, y);
    if (format == QLatin1String("epub")) {
        EpubOptions options;
        options.identifier = parser.value(QStringLiteral("identifier"));
        options.language = parser.value(QStringLiteral("language"));
        options.coverPath = parser.value(QStringLiteral("cover"));
        const QString out = parser.value(QStringLiteral("o"));
        const QString path = out.isEmpty() ? EpubExporter::path(input.filename) : out;
        return finish(EpubExporter::write(input, options, path), path);
    }
    if (format == QLatin1String("play")) {
        PlayOptions options;
        options.identifier = parser.value(QStringLiteral("identifier"));
        options.language = parser.value(QStringLiteral("language"));
        options.labels = PlayLabels::translated();
        const QString out = parser.value(QStringLiteral("o"));
        const QString path = out.isEmpty() ? PlayExporter::path(input.filename) : out;
        return finish(PlayExporter::write(input, options, path), path);
    }
    if (format == QLatin1String("html")) {
        const QString path = HtmlExporter::singlePath(input.filename);
        return finish(HtmlExporter::EsportaHTML(input, path), path);
    }
    if (format == QLatin1String("html-pages"))
        return finish(HtmlExporter::EsportaHTMLparagrafi(input), QString());
    if (format == QLatin1String("txt")) {
        const QString path = TxtExporter::path(input.filename);
        return finish(TxtExporter::EsportaTXT(input, path), path);
    }
    RtfExportOptions options;
    options.titoli = parser.isSet(QStringLiteral("titles"));
    options.mantenereFormat = parser.isSet(QStringLiteral("keep-formatting"));
    options.styles = LoadExportStyles(AppPaths::configFile());
    const QString path = RtfExporter::outputPath(parser.value(QStringLiteral("o")), input.filename);
    return finish(RtfExporter::EsportaRTF(input, path, options), path);
}
