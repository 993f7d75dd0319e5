/*
 * Builds an EPUB 3 archive in memory and saves it. bytes checks the language tag and the cover,
 * then puts the paragraphs in number order and gives each one an anchor. It cuts them into part
 * files of kChunk paragraphs each, while building the navigation list, the package file, the
 * stylesheet, the title page and an optional adventure sheet and cover. All entries go to makeZip
 * with the same modification time. write runs bytes and passes the data, or its error, to
 * exportutil::writeBuilt.
 */
#include "core/export/epubexporter.h"

#include "core/export/publishcommon.h"
#include "core/export/zipwriter.h"
#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"

#include <QFile>
#include <QHash>

namespace {

const QString kCss =
    QStringLiteral("body { margin: 0 5%; line-height: 1.4; }\n"
                   "h1.book { text-align: center; margin-top: 30%; }\n"
                   "p.author, p.version { text-align: center; }\n"
                   "section.paragraph { margin-bottom: 2em; }\n"
                   "section.paragraph h2 { text-align: center; margin: 1.5em 0 0.5em; }\n"
                   "p.title { text-align: center; font-style: italic; }\n"
                   "p { margin: 0.3em 0; text-indent: 0; }\n"
                   ".center { text-align: center; }\n"
                   ".right { text-align: right; }\n"
                   ".justify { text-align: justify; }\n"
                   "a.choice { font-weight: bold; }\n"
                   "nav ol { list-style: none; padding: 0; }\n");

/** The adventure sheet's rules, for a book that has one. */
const QString kSheetCss = QStringLiteral("section.sheet h2 { margin-top: 1.5em; }\n"
                                         "section.sheet p { margin: 0.6em 0; }\n");

// The part number is one-based and zero-padded to three digits: part 0 gives part001.xhtml, and
// part 11 gives part012.xhtml.
QString partName(int part)
{
    return QStringLiteral("part%1.xhtml").arg(part + 1, 3, 10, QLatin1Char('0'));
}

QString xhtmlHead(const QString &lang, const QString &title)
{
    // The language goes into both xml:lang and lang. Only the title is escaped.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"") +
           lang + QStringLiteral("\" lang=\"") + lang +
           QStringLiteral("\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>") +
           publish::escape(title) +
           QStringLiteral("</title>\n<link rel=\"stylesheet\" type=\"text/css\" "
                          "href=\"style.css\"/>\n</head>\n");
}

/** The media type of a picture from its first bytes; empty when it is none the readers take. */
QString pictureType(const QByteArray &data, QString *suffix)
{
    // The type is recognised by its signature bytes; any other content, including an empty file,
    // gives an empty type.
    if (data.startsWith("\xFF\xD8\xFF")) {
        *suffix = QStringLiteral("jpg");
        return QStringLiteral("image/jpeg");
    }
    if (data.startsWith("\x89PNG\r\n\x1A\n")) {
        *suffix = QStringLiteral("png");
        return QStringLiteral("image/png");
    }
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) {
        *suffix = QStringLiteral("gif");
        return QStringLiteral("image/gif");
    }
    return QString();
}

/** The adventure sheet's page: scores with their starting values, boxes for the rest. */
QString sheetPage(const QString &lang, const QString &title, const gameprint::Sheet &sheet,
                  const gameprint::Words &words)
{
    QString body = QStringLiteral("<section class=\"sheet\" id=\"sheet\">\n<h1>") +
                   publish::escape(words.sheet) + QStringLiteral("</h1>\n");
    // An empty list writes nothing, not even its heading. Scores use scoreLine; items and
    // codewords get a box showing whether they are held, then the name. The whole line is escaped
    // after it is built.
    const auto part = [&](const QString &heading, const QList<gameprint::SheetEntry> &entries,
                          bool scores) {
        if (entries.isEmpty())
            return;
        body += QStringLiteral("<h2>") + publish::escape(heading) + QStringLiteral("</h2>\n");
        for (const gameprint::SheetEntry &entry : entries)
            body += QStringLiteral("<p>") +
                    publish::escape(scores ? gameprint::scoreLine(entry)
                                           : gameprint::box(entry.held) + QLatin1Char(' ') +
                                                 entry.name) +
                    QStringLiteral("</p>\n");
    };
    part(words.scores, sheet.scores, true);
    part(words.items, sheet.items, false);
    part(words.codewords, sheet.codewords, false);
    return xhtmlHead(lang, title) + QStringLiteral("<body>\n") + body +
           QStringLiteral("</section>\n</body>\n</html>\n");
}

} // namespace

QByteArray EpubExporter::bytes(const ExportBook &book, const EpubOptions &options, QString *error)
{
    *error = publish::languageTagError(options.language);
    // Any language-tag error stops the export before anything else is read.
    if (!error->isEmpty())
        return {};
    const QString lang = options.language.trimmed().isEmpty() ? publish::defaultLanguage()
                                                              : options.language.trimmed();
    QByteArray cover;
    QString coverType, coverSuffix;
    if (!options.coverPath.isEmpty()) {
        QFile file(options.coverPath);
        // A cover that cannot be opened stays empty, which pictureType rejects. So an unreadable
        // file and a wrong format give the same message.
        if (file.open(QIODevice::ReadOnly))
            cover = file.readAll();
        coverType = pictureType(cover, &coverSuffix);
        if (coverType.isEmpty()) {
            *error = TrMsg(QStringLiteral(
                         "La copertina deve essere un'immagine JPEG, PNG o GIF leggibile:")) +
                     QLatin1Char(' ') + options.coverPath;
            return {};
        }
    }
    const QString id = publish::identifierUrn(options.identifier, book.filename);
    const QString title = publish::displayTitle(book);
    // An invalid time means now. Either way the time is in UTC for the package metadata and the
    // zip entries.
    const QDateTime modified =
        (options.modified.isValid() ? options.modified : QDateTime::currentDateTimeUtc()).toUTC();

    const QList<const TParagrafo *> ordered = publish::numberOrder(*book.lista);
    // A number given twice keeps its text; links lead to the first paragraph of that number.
    QHash<qint32, int> partOf;
    QList<QString> anchors;
    anchors.reserve(ordered.size());
    // The first paragraph with a number gets anchor "p<n>", and each later one gets
    // "p<n>-<index>". For example, two paragraphs numbered 5 at indexes 3 and 4 get p5 and p5-4.
    // partOf records only the part of the first one.
    for (int i = 0; i < ordered.size(); ++i) {
        const qint32 n = ordered.at(i)->numero;
        QString anchor = QStringLiteral("p") + QString::number(n);
        if (partOf.contains(n))
            anchor += QStringLiteral("-") + QString::number(i);
        else
            partOf.insert(n, i / kChunk);
        anchors << anchor;
    }
    // A link to a number that is not in the book gives an empty href.
    const auto href = [&](qint32 n) {
        const auto it = partOf.constFind(n);
        return it == partOf.constEnd() ? QString()
                                       : partName(*it) + QStringLiteral("#p") + QString::number(n);
    };

    QList<ZipEntry> entries;
    // The mimetype entry is placed first in the archive, ahead of every other entry.
    entries << ZipEntry{QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"),
                        true};
    entries << ZipEntry{
        QStringLiteral("META-INF/container.xml"),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                          "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" "
                          "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n"
                          "</container>\n"),
        false};

    // A book that plays a game gets an adventure sheet after its title page; notes and sheet
    // speak the book's language.
    const gameprint::Sheet sheet = gameprint::sheetOf(*book.lista, book.symbols);
    gameprint::Printing printing;
    printing.mode = book.gameMarks;
    // The localized words are looked up only when a sheet or the notes mode needs them.
    if (!sheet.isEmpty() || printing.mode == gameprint::Mode::Notes)
        printing.words = gameprint::Words::forLanguage(lang);

    const QString titlePage = xhtmlHead(lang, title) + QStringLiteral("<body>\n") +
                              publish::titlePageHtml(book) + QStringLiteral("</body>\n</html>\n");

    QString nav = xhtmlHead(lang, title) +
                  QStringLiteral("<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>") +
                  publish::escape(TrMsgIn(lang, QStringLiteral("Indice"))) +
                  QStringLiteral("</h1>\n<ol>\n<li><a href=\"title.xhtml\">") +
                  publish::escape(title) + QStringLiteral("</a></li>\n");
    if (!sheet.isEmpty())
        nav += QStringLiteral("<li><a href=\"sheet.xhtml\">") +
               publish::escape(printing.words.sheet) + QStringLiteral("</a></li>\n");

    QStringList parts;
    QString part;
    QStringList bodies;
    for (int i = 0; i < ordered.size(); ++i) {
        const TParagrafo &p = *ordered.at(i);
        // Bodies are built publish::kBodyBlock paragraphs at a time and read back by the position
        // inside the block. The last block stops at the end of the list.
        if (i % publish::kBodyBlock == 0)
            bodies =
                publish::bodiesHtml(ordered, i, std::min(ordered.size(), i + publish::kBodyBlock),
                                    book.symbols, href, printing);
        const QString n = QString::number(p.numero);
        // A new part starts every kChunk paragraphs: the first kChunk paragraphs go to
        // part001.xhtml, and the next to part002.xhtml.
        if (i % kChunk == 0)
            part = xhtmlHead(lang, title) + QStringLiteral("<body>\n");
        part += QStringLiteral("<section class=\"paragraph\" id=\"") + anchors.at(i) +
                QStringLiteral("\">\n<h2>") + n + QStringLiteral("</h2>\n");
        if (!p.titolo.trimmed().isEmpty())
            part += QStringLiteral("<p class=\"title\">") + publish::escape(p.titolo) +
                    QStringLiteral("</p>\n");
        part += bodies.at(i % publish::kBodyBlock);
        part += QStringLiteral("</section>\n");
        // The navigation entry is the number alone, or "n. title" when the paragraph has a title.
        const QString entry =
            p.titolo.trimmed().isEmpty() ? n : n + QStringLiteral(". ") + publish::escape(p.titolo);
        nav += QStringLiteral("<li><a href=\"") + partName(i / kChunk) + QLatin1Char('#') +
               anchors.at(i) + QStringLiteral("\">") + entry + QStringLiteral("</a></li>\n");
        // A part closes on the last paragraph of its chunk or on the last paragraph of the book,
        // so a short final part is still written.
        if (i % kChunk == kChunk - 1 || i == ordered.size() - 1) {
            part += QStringLiteral("</body>\n</html>\n");
            parts << part;
        }
    }
    nav += QStringLiteral("</ol>\n</nav>\n</body>\n</html>\n");

    QString opf = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                                 "unique-identifier=\"bookid\" xml:lang=\"") +
                  lang +
                  QStringLiteral("\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                                 "<dc:identifier id=\"bookid\">") +
                  publish::escape(id) + QStringLiteral("</dc:identifier>\n<dc:title>") +
                  publish::escape(title) + QStringLiteral("</dc:title>\n<dc:language>") + lang +
                  QStringLiteral("</dc:language>\n");
    if (!book.autore.trimmed().isEmpty())
        opf += QStringLiteral("<dc:creator>") + publish::escape(book.autore) +
               QStringLiteral("</dc:creator>\n");
    opf += QStringLiteral("<meta property=\"dcterms:modified\">") +
           modified.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) +
           QStringLiteral("</meta>\n</metadata>\n<manifest>\n"
                          "<item id=\"nav\" href=\"nav.xhtml\" "
                          "media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                          "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
                          "<item id=\"title\" href=\"title.xhtml\" "
                          "media-type=\"application/xhtml+xml\"/>\n");
    if (!sheet.isEmpty())
        opf += QStringLiteral("<item id=\"sheet\" href=\"sheet.xhtml\" "
                              "media-type=\"application/xhtml+xml\"/>\n");
    if (!cover.isEmpty())
        opf += QStringLiteral("<item id=\"cover\" href=\"cover.") + coverSuffix +
               QStringLiteral("\" media-type=\"") + coverType +
               QStringLiteral("\" properties=\"cover-image\"/>\n");
    for (int i = 0; i < parts.size(); ++i)
        opf += QStringLiteral("<item id=\"part%1\" href=\"").arg(i + 1) + partName(i) +
               QStringLiteral("\" media-type=\"application/xhtml+xml\"/>\n");
    // The reading order is the title page, then the sheet when present, then the parts in order.
    // The nav page is in the manifest but not in the spine.
    opf += QStringLiteral("</manifest>\n<spine>\n<itemref idref=\"title\"/>\n");
    if (!sheet.isEmpty())
        opf += QStringLiteral("<itemref idref=\"sheet\"/>\n");
    for (int i = 0; i < parts.size(); ++i)
        opf += QStringLiteral("<itemref idref=\"part%1\"/>\n").arg(i + 1);
    opf += QStringLiteral("</spine>\n</package>\n");

    const QString dir = QStringLiteral("OEBPS/");
    entries << ZipEntry{dir + QStringLiteral("content.opf"), opf.toUtf8(), false};
    entries << ZipEntry{dir + QStringLiteral("nav.xhtml"), nav.toUtf8(), false};
    // The sheet's rules are added to the stylesheet only for a book that has a sheet.
    entries << ZipEntry{dir + QStringLiteral("style.css"),
                        (sheet.isEmpty() ? kCss : kCss + kSheetCss).toUtf8(), false};
    entries << ZipEntry{dir + QStringLiteral("title.xhtml"), titlePage.toUtf8(), false};
    if (!sheet.isEmpty())
        entries << ZipEntry{dir + QStringLiteral("sheet.xhtml"),
                            sheetPage(lang, title, sheet, printing.words).toUtf8(), false};
    if (!cover.isEmpty())
        entries << ZipEntry{dir + QStringLiteral("cover.") + coverSuffix, cover, true};
    for (int i = 0; i < parts.size(); ++i)
        entries << ZipEntry{dir + partName(i), parts.at(i).toUtf8(), false};
    // makeZip can also fail; its error goes back through the same pointer as the earlier errors.
    return makeZip(entries, modified, error);
}

ExportResult EpubExporter::write(const ExportBook &book, const EpubOptions &options,
                                 const QString &path)
{
    QString error;
    // An empty result together with an error is passed on; writeBuilt decides what is written.
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
