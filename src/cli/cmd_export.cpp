// ramifex-cli export: writes the exports the editor writes, named and made as it makes them.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "core/document/bookprofile.h"
#include "core/export/dotexporter.h"
#include "core/export/dotrunner.h"
#include "core/export/exportformats.h"
#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/model/buildinfo.h"
#include "core/model/filewrite.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// Usage line that every usage error of this command prints.
const QString kUsage = QStringLiteral(
    "ramifex-cli export html|html-pages|txt|rtf|dot|epub|play|twee|pdf BOOK [-o OUT] [--no-br]"
    " [--symbols XY] [--keep-going] [--titles] [--keep-formatting] [--block] [--size X,Y]"
    " [--render] [--language TAG] [--identifier ID] [--cover PICTURE] [--page-size SIZE]"
    " [--margin MM] [--escape-markup] [--game-marks hide|notes] [--locked-choices disable|hide]");

// Allows the Graphviz run 120000 ms, that is two minutes.
constexpr int kDotTimeoutMs = 120000;

// Reports the end of an export. A failure prints "OUT: error", or the error alone when no path is
// known, and gives status 1. Success prints only with --verbose, naming `written` when it is not
// empty. `folder` chooses the message for a folder rather than a file.
int finish(const ExportResult &result, const QString &written, bool folder = false)
{
    if (!result.ok)
        return cli::fail(result.failedPath.isEmpty() ? result.error
                                                     : cli::shownPath(result.failedPath, true) +
                                                           QStringLiteral(": ") + result.error);
    QString message = TrMsg(folder ? QStringLiteral("Esportazione completata nella cartella")
                                   : QStringLiteral("Esportazione completata sul file"));
    if (!written.isEmpty())
        message += QLatin1Char(' ') + cli::shownPath(written, true);
    cli::inform(message);
    return cli::Ok;
}

/** Reads `--size X,Y` into x and y; false when it is not two whole numbers. */
bool readSize(const QCommandLineParser &parser, int &x, int &y)
{
    // Without --size the callers' defaults in x and y stay untouched, and that counts as valid.
    if (!parser.isSet(QStringLiteral("size")))
        return true;
    // "40,30" gives x = 40 and y = 30, and spaces around either number are trimmed. "40" or
    // "40,30,2" does not split into two parts and gives false, as does any part that is not a
    // whole number.
    const QStringList parts = parser.value(QStringLiteral("size")).split(QLatin1Char(','));
    bool okX = false, okY = false;
    if (parts.size() == 2) {
        x = parts.at(0).trimmed().toInt(&okX);
        y = parts.at(1).trimmed().toInt(&okY);
    }
    return okX && okY;
}

/**
 * The folder OUT of an export that writes several files (html-pages, dot), made when missing, as
 * an absolute path. Empty on failure.
 */
QString madeFolder(const QString &folder)
{
    // errno is cleared so that what is left after mkpath belongs to this attempt. A path that
    // exists but is not a folder is reported as ENOTDIR. When no reason is known, the translated
    // generic message is used.
    errno = 0;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        // A file in the way, or the system's reason for the folder it could not make.
        const int error = QFileInfo::exists(folder) ? ENOTDIR : errno;
        cli::fail(folder + QStringLiteral(": ") +
                  (error ? qt_error_string(error)
                         : TrMsg(QStringLiteral("Impossibile creare la cartella"))));
        return QString();
    }
    return QDir(folder).absolutePath();
}

/** The option that only some exports take and `format` does not; empty when all fit. */
QString misplacedOption(const QCommandLineParser &parser, const QString &format)
{
    // Each option is listed with the exports that accept it. The first misplaced option in table
    // order is reported, so "export txt --titles --block" names --titles only, as "--titles is for
    // rtf only".
    struct Only
    {
        const char *option;
        QStringList formats;
    };
    const Only only[] = {
        {"titles", {QStringLiteral("rtf")}},
        {"keep-formatting", {QStringLiteral("rtf")}},
        {"block", {QStringLiteral("dot")}},
        {"size", {QStringLiteral("dot")}},
        {"render", {QStringLiteral("dot")}},
        {"language",
         {QStringLiteral("epub"), QStringLiteral("play"), QStringLiteral("html"),
          QStringLiteral("html-pages")}},
        {"game-marks",
         {QStringLiteral("html"), QStringLiteral("html-pages"), QStringLiteral("txt"),
          QStringLiteral("rtf"), QStringLiteral("epub"), QStringLiteral("pdf")}},
        {"locked-choices", {QStringLiteral("play")}},
        {"escape-markup", {QStringLiteral("html"), QStringLiteral("html-pages")}},
        {"identifier", {QStringLiteral("epub"), QStringLiteral("play"), QStringLiteral("twee")}},
        {"cover", {QStringLiteral("epub")}},
        {"page-size", {QStringLiteral("pdf")}},
        {"margin", {QStringLiteral("pdf")}},
    };
    for (const Only &o : only) {
        const QString name = QString::fromLatin1(o.option);
        if (parser.isSet(name) && !o.formats.contains(format))
            return QStringLiteral("--") + name + QStringLiteral(" is for ") +
                   o.formats.join(QStringLiteral(", ")) + QStringLiteral(" only");
    }
    return QString();
}

/** Draws the graph written at `base` as a JPEG picture with Graphviz. */
int renderDot(const QString &base, bool utf8, const Settings &settings)
{
    // Looks for dot first from the configured Graphviz folder and the program's folder, then from
    // the fallback. The command fails only when both searches come back empty.
    QString dot = LocateGraphvizDot(settings.config.graphvizdir, AppPaths::programDir());
    if (dot.isEmpty())
        dot = GraphvizRelativeFallback();
    if (dot.isEmpty()) {
        return cli::fail(TrMsg(QStringLiteral("Configurare il collegamento a GraphViz")));
    }
    DotJob job;
    job.program = dot;
    job.dotFile = DotExporter::dotPath(base);
    job.outFile = DotExporter::jpgPath(base);
    // A graph written in UTF-8 is read as such; anything else is handed to dot as Latin-1.
    job.latin1 = !utf8;
    job.timeoutMs = kDotTimeoutMs;
    const DotRunner::Result r = DotRunner::run(job);
    if (!r.ok) {
        return cli::fail(job.outFile + QStringLiteral(": ") + r.detail);
    }
    // Reports the JPEG picture as the file written.
    return finish(ExportResult(), job.outFile);
}

/** The options of every export; one list, so main() can tell a PDF from the rest early. */
void addOptions(QCommandLineParser &parser)
{
    // runExport and exportNeedsGui both build their parser here, so both accept exactly the same
    // options.
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::keepGoingOption());
    parser.addOption(QCommandLineOption(QStringLiteral("no-br"),
                                        TrMsg(QStringLiteral("tiene gli a capo invece di <br>"))));
    parser.addOption(QCommandLineOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        TrMsg(QStringLiteral("il file da scrivere (html-pages, dot: la cartella)")),
        QStringLiteral("OUT")));
    parser.addOption(QCommandLineOption(QStringLiteral("titles"),
                                        TrMsg(QStringLiteral("RTF: include i titoli"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("keep-formatting"),
        TrMsg(QStringLiteral("RTF: mantiene la formattazione di ogni paragrafo"))));
    parser.addOption(QCommandLineOption(QStringLiteral("block"),
                                        TrMsg(QStringLiteral("dot: solo lo schema a blocchi"))));
    parser.addOption(QCommandLineOption(QStringLiteral("size"),
                                        TrMsg(QStringLiteral("dot: le dimensioni del grafo")),
                                        QStringLiteral("X,Y")));
    parser.addOption(QCommandLineOption(QStringLiteral("render"),
                                        TrMsg(QStringLiteral("dot: crea l'immagine JPEG"))));
    parser.addOption(QCommandLineOption(
        QStringLiteral("language"),
        TrMsg(QStringLiteral("epub, play, html, html-pages: la lingua del libro (it)")),
        QStringLiteral("TAG")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("game-marks"),
        TrMsg(QStringLiteral("html, html-pages, txt, rtf, epub, pdf: i segni di gioco nascosti "
                             "(hide) o scritti come brevi note (notes)")),
        QStringLiteral("hide|notes")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("locked-choices"),
        TrMsg(QStringLiteral("play: le scelte la cui condizione non vale disattivate (disable) o "
                             "nascoste (hide)")),
        QStringLiteral("disable|hide")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("escape-markup"),
        TrMsg(QStringLiteral("html, html-pages: scrive come testo i marcatori dei testi"))));
    parser.addOption(
        QCommandLineOption(QStringLiteral("identifier"),
                           TrMsg(QStringLiteral("epub, play, twee: l'identità del libro (UUID)")),
                           QStringLiteral("ID")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("cover"), TrMsg(QStringLiteral("epub: una copertina JPEG, PNG o GIF")),
        QStringLiteral("PICTURE")));
    parser.addPositionalArgument(QStringLiteral("FORMAT"), TrMsg(QStringLiteral("l'esportazione")));
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    parser.addOption(QCommandLineOption(QStringLiteral("page-size"),
                                        TrMsg(QStringLiteral("pdf: il formato della pagina (A5)")),
                                        QStringLiteral("SIZE")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("margin"), TrMsg(QStringLiteral("pdf: il margine su ogni lato, in mm")),
        QStringLiteral("MM")));
}

} // namespace

// Parses quietly, printing nothing. It answers true only when the arguments parse and FORMAT is
// "pdf". The common options are added so that --help, --verbose and the rest do not make the parse
// fail.
bool exportNeedsGui(const QStringList &args)
{
    QCommandLineParser parser;
    addOptions(parser);
    cli::addCommonOptions(parser);
    // The arguments start with the command name, which parse() takes for the program's.
    return parser.parse(args) && parser.positionalArguments().value(0) == QLatin1String("pdf");
}

// Checks every option value before the book is read, so wrong usage (status 2) never leaves a
// partial export behind. It then loads the book, fills the export's input and options, works out
// OUT and the files it will write, and refuses any that would land on an input. Only after that
// does it write, and it may then draw the graph.
int runExport(const QStringList &args)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!cli::parseArguments(parser, args, kUsage))
        return cli::Usage;

    // The settings supply the defaults that options override: link symbols, graph size, PDF page,
    // margin and font, and the <br> conversion.
    const Settings settings = cli::loadSettings();
    LinkSymbols symbols{settings.config.link_in, settings.config.link_out};
    if (!cli::readSymbols(parser, symbols, kUsage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("FORMAT"), QStringLiteral("BOOK")}, kUsage))
        return cli::Usage;
    const QStringList positional = parser.positionalArguments();
    const QString format = positional.value(0);
    // find returns null for a format it does not know.
    const ExportFormat *entry = exportformats::find(format);
    if (!entry)
        return cli::usageError(kUsage, QStringLiteral("unknown export ") + format);
    const QString misplaced = misplacedOption(parser, format);
    if (!misplaced.isEmpty())
        return cli::usageError(kUsage, misplaced);
    // Values are checked before any work: a wrong one is wrong usage.
    if (parser.isSet(QStringLiteral("language")) &&
        !publish::isLanguageTag(parser.value(QStringLiteral("language"))))
        return cli::usageError(kUsage, QStringLiteral("--language takes a tag, as en or es-ES"));
    // Page sizes match without regard to case, so "a4" passes. The value is kept as typed.
    static const QStringList pageSizes{QStringLiteral("A5"),    QStringLiteral("A4"),
                                       QStringLiteral("A6"),    QStringLiteral("B5"),
                                       QStringLiteral("B6"),    QStringLiteral("Letter"),
                                       QStringLiteral("Legal"), QStringLiteral("Executive")};
    if (parser.isSet(QStringLiteral("page-size")) &&
        !pageSizes.contains(parser.value(QStringLiteral("page-size")), Qt::CaseInsensitive))
        return cli::usageError(
            kUsage, QStringLiteral("--page-size takes ") + pageSizes.join(QStringLiteral(", ")) +
                        QStringLiteral(", not ") + parser.value(QStringLiteral("page-size")));
    // Unlike page sizes, these words must match exactly in lower case.
    static const QStringList markModes{QStringLiteral("hide"), QStringLiteral("notes")};
    if (parser.isSet(QStringLiteral("game-marks")) &&
        !markModes.contains(parser.value(QStringLiteral("game-marks"))))
        return cli::usageError(kUsage, QStringLiteral("--game-marks takes hide or notes, not ") +
                                           parser.value(QStringLiteral("game-marks")));
    static const QStringList lockModes{QStringLiteral("disable"), QStringLiteral("hide")};
    if (parser.isSet(QStringLiteral("locked-choices")) &&
        !lockModes.contains(parser.value(QStringLiteral("locked-choices"))))
        return cli::usageError(kUsage,
                               QStringLiteral("--locked-choices takes disable or hide, not ") +
                                   parser.value(QStringLiteral("locked-choices")));
    // "-o" with an empty value would leave nowhere to write, so it is wrong usage.
    if (parser.isSet(QStringLiteral("o")) && parser.value(QStringLiteral("o")).isEmpty())
        return cli::usageError(kUsage, QStringLiteral("-o needs a file or folder"));

    // The graph size starts from the settings and is replaced only by a valid --size.
    int x = settings.config.graphxdim;
    int y = settings.config.graphydim;
    if (!readSize(parser, x, y))
        return cli::usageError(kUsage, QStringLiteral("--size takes two whole numbers, as 40,40"));
    PdfOptions pdfOptions;
    pdfOptions.pageSize = settings.config.pdf_page_size;
    pdfOptions.marginMm = settings.config.pdf_margin_mm;
    pdfOptions.fontFamily = settings.LastFontStyle.name;
    pdfOptions.fontSize = settings.LastFontStyle.size;
    if (parser.isSet(QStringLiteral("page-size")))
        pdfOptions.pageSize = parser.value(QStringLiteral("page-size"));
    if (parser.isSet(QStringLiteral("margin"))) {
        bool ok = false;
        // "15" is accepted, while "15mm" fails toInt and is wrong usage.
        pdfOptions.marginMm = parser.value(QStringLiteral("margin")).trimmed().toInt(&ok);
        if (!ok)
            return cli::usageError(
                kUsage, QStringLiteral("--margin takes a whole number of millimetres, as 15"));
    }

    // Standard input has no folder to write beside.
    if (positional.at(1) == StandardStreamName() && !parser.isSet(QStringLiteral("o")))
        return cli::usageError(kUsage, QStringLiteral("a BOOK read from - needs -o OUT"));
    // html-pages and dot write several files into a folder, and "-" cannot be one.
    if (entry->folder && parser.value(QStringLiteral("o")) == StandardStreamName())
        return cli::usageError(kUsage, format + QStringLiteral(" writes several files: -o takes "
                                                               "a folder, not -"));
    // Loaded only once every usage check has passed.
    cli::loadLanguage();
    Book book;
    // Only the formatted exports read the paragraphs' RTF.
    if (!cli::loadBook(book, positional.at(1), symbols, parser.isSet(QStringLiteral("keep-going")),
                       nullptr, true, entry->richText))
        return cli::Failed;

    // ExportBook points at the book's paragraph list rather than holding it, so `book` must
    // outlive every use of `input` below.
    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.titolo = book.libro_titolo;
    input.versione = book.libro_versione;
    input.autore = book.libro_autore;
    // A book from standard input has no name of its own to give the pages and graphs in OUT.
    input.filename = positional.at(1) == StandardStreamName()
                         ? QDir::current().absoluteFilePath(QStringLiteral("book.rfx"))
                         : positional.at(1);
    // The full build string goes in the exported files as the program version.
    input.programVersion = GetBuild(TBuildInfo::biFull);
    input.symbols = symbols;
    // <br> conversion needs the setting on and no --no-br. Escaping needs either the setting or
    // --escape-markup.
    input.convertiBr = settings.config.converti_br && !parser.isSet(QStringLiteral("no-br"));
    input.escapeMarkup = settings.htmlEscapeMarkup || parser.isSet(QStringLiteral("escape-markup"));
    // Any value other than "notes", or no option at all, hides the game marks.
    input.gameMarks = parser.value(QStringLiteral("game-marks")) == QLatin1String("notes")
                          ? gameprint::Mode::Notes
                          : gameprint::Mode::Hide;

    // The language chosen for the book in the window, unless the command names one. The HTML
    // pages' own words follow only a language stated for the book.
    input.language = parser.isSet(QStringLiteral("language"))
                         ? parser.value(QStringLiteral("language"))
                         : publish::languageTagOf(
                               bookprofile::load(AppPaths::configFile(), input.filename).language);

    ExportOptions options;
    options.pdf = pdfOptions;
    // Graph type 1 is the block outline; 0 is the graph without --block.
    options.graphType = parser.isSet(QStringLiteral("block")) ? 1 : 0;
    options.graphX = x;
    options.graphY = y;
    options.identifier = parser.value(QStringLiteral("identifier"));
    options.coverPath = parser.value(QStringLiteral("cover"));
    // Only "hide" hides locked choices; "disable" and the default leave hideLocked false.
    options.hideLocked = parser.value(QStringLiteral("locked-choices")) == QLatin1String("hide");
    if (format == QLatin1String("epub") || format == QLatin1String("play")) {
        // The language chosen for the book in the window, unless the command names one; else
        // the one its text is written in, as the window finds it.
        options.language =
            parser.isSet(QStringLiteral("language"))
                ? parser.value(QStringLiteral("language"))
                : publish::bookLanguageTag(
                      bookprofile::load(AppPaths::configFile(), input.filename).language,
                      book.listaParagrafi, settings.config.language);
    }
    // The play export's labels follow the language chosen just above.
    if (format == QLatin1String("play"))
        options.labels = PlayLabels::forLanguage(options.language);
    // Only RTF reads --titles and --keep-formatting, and the export styles come from the
    // configuration file.
    if (format == QLatin1String("rtf")) {
        options.rtf.titoli = parser.isSet(QStringLiteral("titles"));
        options.rtf.mantenereFormat = parser.isSet(QStringLiteral("keep-formatting"));
        options.rtf.styles = LoadExportStyles(AppPaths::configFile());
    }

    // The files of html-pages and dot go in the folder OUT, named as they are beside the book.
    QString out;
    // For a folder export given -o, the folder is created here. A failure has already printed its
    // reason.
    if (entry->folder && parser.isSet(QStringLiteral("o"))) {
        out = madeFolder(parser.value(QStringLiteral("o")));
        if (out.isEmpty())
            return cli::Failed;
    } else {
        // Otherwise the export derives OUT from -o, or from the book's file name when -o is
        // absent.
        out = entry->path(parser.value(QStringLiteral("o")), input.filename);
    }
    // Inside the folder, the files are named from the book's name; `base` stays empty for
    // single-file exports.
    const QString base = entry->folder ? exportformats::baseIn(out, input.filename) : QString();
    const bool render = parser.isSet(QStringLiteral("render"));
    // No export writes over what it reads, whatever the path that leads there: checked on the
    // very files it writes, suffixes and folders included.
    QStringList outputs = entry->files(input, options, out);
    // --render will also write the JPEG, so it joins the files checked against the inputs.
    if (render)
        outputs << DotExporter::jpgPath(base);
    const QList<cli::Input> inputs{
        {QStringLiteral("BOOK"), positional.at(1)},
        {QStringLiteral("PICTURE"), parser.value(QStringLiteral("cover"))}};
    if (cli::writesOverInput(kUsage, outputs, inputs))
        return cli::Usage;

    // Writes only after every check has passed.
    const ExportResult written = entry->write(input, options, out);
    // The picture is drawn only from a graph that was written. A failed write falls through to
    // finish, which reports it.
    if (render && written.ok)
        return renderDot(base, written.utf8, settings);
    // A dot export is reported by its .dot file, even though it was written into a folder.
    if (format == QLatin1String("dot"))
        return finish(written, DotExporter::dotPath(base));
    // Other folder exports are reported by the folder that holds `base`.
    if (entry->folder)
        return finish(written, QFileInfo(base).absolutePath(), true);
    return finish(written, out);
}
