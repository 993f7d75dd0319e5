/*
 * The table of export formats and the small functions its entries point to. Each entry pairs a
 * command-line name with a path function (where the output goes when none is chosen), a files
 * function (the files an export at that place will write) and a writer that copies the fields of
 * ExportOptions into the format's own options and calls its exporter. Folder formats name their
 * files after the book through baseIn. The PDF writer lives outside this code: an atomic pointer
 * holds it once setPdfWriter stores it, and until then the pdf entry fails with a message.
 */
#include "core/export/exportformats.h"

#include "core/export/dotexporter.h"
#include "core/export/epubexporter.h"
#include "core/export/htmlexporter.h"
#include "core/export/tweeexporter.h"
#include "core/export/txtexporter.h"
#include "core/model/listaparagrafi.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

// Atomic because setPdfWriter may store it while a worker thread loads it in writePdf; null until
// stored.
std::atomic<ExportFormat::Writer> pdfWriter{nullptr};

/** A path function for a format that writes the one file `suffixed` names. */
template <QString (*suffixed)(const QString &)>
QString fileBeside(const QString &chosen, const QString &bookPath)
{
    // An empty choice means beside the book: "/books/tale.gb" with EpubExporter::path gives
    // "/books/tale.gb.epub".
    return chosen.isEmpty() ? suffixed(bookPath) : chosen;
}

QString folderOf(const QString &chosen, const QString &bookPath)
{
    // For "/books/tale.gb" with nothing chosen, the folder is "/books".
    return chosen.isEmpty() ? QFileInfo(bookPath).path() : chosen;
}

QStringList justOut(const ExportBook &, const ExportOptions &, const QString &out)
{
    return {out};
}

QString rtfPath(const QString &chosen, const QString &bookPath)
{
    return RtfExporter::outputPath(chosen, bookPath);
}

QStringList htmlPages(const ExportBook &book, const ExportOptions &, const QString &out)
{
    const QString base = exportformats::baseIn(out, book.filename);
    QStringList pages;
    // One page per paragraph, in list order, each named from its paragraph number under the base
    // in the chosen folder.
    pages.reserve(book.lista->count());
    for (int i = 0; i < book.lista->count(); ++i)
        pages << HtmlExporter::paragraphPath(base, book.lista->at(i)->numero);
    return pages;
}

QStringList dotFiles(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    const QString base = exportformats::baseIn(out, book.filename);
    QStringList files{DotExporter::dotPath(base)};
    // With graphType 0 the block file is listed as well; any other value lists the dotPath file
    // alone.
    if (options.graphType == 0)
        files << DotExporter::blockPath(base);
    return files;
}

ExportResult writeHtml(const ExportBook &book, const ExportOptions &, const QString &out)
{
    return HtmlExporter::EsportaHTML(book, out);
}

ExportResult writeHtmlPages(const ExportBook &book, const ExportOptions &, const QString &out)
{
    // The pages keep their names, and the links between them, in the folder chosen.
    ExportBook named = book;
    // EsportaHTMLparagrafi takes no output path, so a copy of the book gets the base in the chosen
    // folder as its filename and the pages are named from it.
    named.filename = exportformats::baseIn(out, book.filename);
    return HtmlExporter::EsportaHTMLparagrafi(named);
}

ExportResult writeTxt(const ExportBook &book, const ExportOptions &, const QString &out)
{
    return TxtExporter::EsportaTXT(book, out);
}

ExportResult writeRtf(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    return RtfExporter::EsportaRTF(book, out, options.rtf);
}

ExportResult writeDot(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    const DotGraphs graphs = DotExporter::EsportaFileGraphviz(
        *book.lista, DotExporter::Kind::Book, QStringList(), options.graphX, options.graphY);
    bool utf8 = false;
    ExportResult result = DotExporter::write(exportformats::baseIn(out, book.filename), graphs,
                                             options.graphType, &utf8);
    // The DOT writer reports through utf8 how it encoded the files; it is copied into the result
    // so that the caller can tell Graphviz.
    result.utf8 = utf8;
    return result;
}

ExportResult writeEpub(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    // modified stays invalid, which the EPUB options take as now.
    EpubOptions epub;
    epub.identifier = options.identifier;
    epub.language = options.language;
    epub.coverPath = options.coverPath;
    return EpubExporter::write(book, epub, out);
}

ExportResult writePlay(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    PlayOptions play;
    play.identifier = options.identifier;
    play.language = options.language;
    play.labels = options.labels;
    play.hideLocked = options.hideLocked;
    return PlayExporter::write(book, play, out);
}

ExportResult writeTwee(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    TweeOptions twee;
    twee.identifier = options.identifier;
    return TweeExporter::write(book, twee, out);
}

ExportResult writePdf(const ExportBook &book, const ExportOptions &options, const QString &out)
{
    // Loaded once into a local, so that the check and the call use the same pointer.
    if (const ExportFormat::Writer writer = pdfWriter.load())
        return writer(book, options, out);
    ExportResult result;
    result.ok = false;
    // failedPath stays empty here, so message() begins with ": ".
    result.error = QStringLiteral("this program cannot write PDF");
    return result;
}

} // namespace

namespace exportformats {

const QList<ExportFormat> &all()
{
    // name, folder, richText, path, files, write
    static const QList<ExportFormat> formats{
        {QStringLiteral("html"), false, false, &fileBeside<HtmlExporter::singlePath>, &justOut,
         &writeHtml},
        {QStringLiteral("html-pages"), true, false, &folderOf, &htmlPages, &writeHtmlPages},
        {QStringLiteral("txt"), false, false, &fileBeside<TxtExporter::path>, &justOut, &writeTxt},
        {QStringLiteral("rtf"), false, true, &rtfPath, &justOut, &writeRtf},
        {QStringLiteral("dot"), true, false, &folderOf, &dotFiles, &writeDot},
        {QStringLiteral("epub"), false, true, &fileBeside<EpubExporter::path>, &justOut,
         &writeEpub},
        {QStringLiteral("play"), false, true, &fileBeside<PlayExporter::path>, &justOut,
         &writePlay},
        {QStringLiteral("twee"), false, false, &fileBeside<TweeExporter::path>, &justOut,
         &writeTwee},
        {QStringLiteral("pdf"), false, true, &fileBeside<pdfPath>, &justOut, &writePdf},
    };
    // The static table is built on the first call, with thread-safe initialisation, and lives to
    // the end of the program.
    return formats;
}

const ExportFormat *find(QStringView name)
{
    for (const ExportFormat &format : all()) {
        // An exact, case-sensitive match; the pointer is into the static table, so it stays valid.
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

const ExportFormat &get(QStringView name)
{
    const ExportFormat *format = find(name);
    if (!format) // a name misspelt in the program: no other format may be written instead
        qFatal("no export format %s", qPrintable(name.toString()));
    return *format;
}

void setPdfWriter(ExportFormat::Writer writer)
{
    pdfWriter.store(writer);
}

QString baseIn(const QString &folder, const QString &bookPath)
{
    const QFileInfo book(bookPath);
    // Beside the book the names keep the form they were given in, as the messages show them.
    if (folder == book.path())
        return bookPath;
    return QDir(folder).absoluteFilePath(book.fileName());
}

} // namespace exportformats
