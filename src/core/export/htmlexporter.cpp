/*
 * Builds the HTML export of a book, either as one page holding every paragraph or as one page per
 * paragraph, with links between them as file names. Each page is put together in a QString: head
 * and bookLines open it, numberLines and convertText add each paragraph, and convertText passes
 * the printed text through ParseHTML, which turns link marks into anchors. encode then turns the
 * page into code-page bytes, using character references for what the code page lacks. The
 * exportutil write helpers store the bytes and report through ExportResult. The words the pages
 * add follow the book's language tag.
 */
#include "core/export/htmlexporter.h"

#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/text/win1252.h"

#include <QFileInfo>

namespace {

// Every emitted line ends with this pair, the same pair convertText turns into <br> when
// convertiBr is set.
const QString kCrLf = QStringLiteral("\r\n");

/** What the pages say besides the book's texts; Italian unless the book says otherwise. */
struct PageWords
{
    QString language; // the CONTENT-LANGUAGE meta line
    QString by;       // between title and author in the description
    QString keywords;
    QString writtenWith; // the credits line, before the program's version
    QString backToFirst;
};

// Returns a reference to a function-local static, so callers may keep it. Only the primary subtag
// counts: "es-MX" gives "es-MX" after the split on '_', then "es" after the split on '-', so the
// Spanish words. An empty or unknown tag gives the Italian ones.
const PageWords &pageWords(const QString &bookLanguage)
{
    static const PageWords italian{
        QStringLiteral("Italian"), QStringLiteral(" di "), QStringLiteral("libro game"),
        QStringLiteral("Scritto con Ramifex "), QStringLiteral("Torna al paragrafo 1")};
    static const PageWords english{
        QStringLiteral("English"), QStringLiteral(" by "), QStringLiteral("gamebook"),
        QStringLiteral("Written with Ramifex "), QStringLiteral("Back to paragraph 1")};
    static const PageWords spanish{
        QStringLiteral("Spanish"), QStringLiteral(" de "), QStringLiteral("librojuego"),
        QStringLiteral("Escrito con Ramifex "), QStringLiteral("Volver al párrafo 1")};
    // "en_US", "en-GB", "es": the language, whatever the country.
    const QString primary =
        bookLanguage.trimmed().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (primary.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return english;
    if (primary.compare(QLatin1String("es"), Qt::CaseInsensitive) == 0)
        return spanish;
    return italian;
}

/** A book text as the page shows it: as typed, or with its markup escaped. */
QString bookText(const ExportBook &book, const QString &text)
{
    // Without escapeMarkup, markup the author typed reaches the page unchanged.
    return book.escapeMarkup ? text.toHtmlEscaped() : text;
}

void line(QString &out, const QString &text)
{
    out += text;
    out += kCrLf;
}

// Leaves the body element open; each page builder closes it with "</body></html>".
void head(QString &out, const ExportBook &book)
{
    const QString t = bookText(book, book.titolo);
    const QString a = bookText(book, book.autore);
    const PageWords &words = pageWords(book.language);
    line(out, QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                             "\"http://www.w3.org/TR/html4/loose.dtd\">"));
    line(out, QStringLiteral("<html>"));
    line(out, QStringLiteral("<head>"));
    line(out, QStringLiteral("<title>") + t + QStringLiteral("</title>"));
    line(out, QStringLiteral("<meta name=\"description\" content=\"") + t + words.by + a +
                  QStringLiteral("\" />"));
    line(out, QStringLiteral("<meta name=\"keywords\" content=\"") + words.keywords +
                  QStringLiteral("\" />"));
    line(out, QStringLiteral("<meta name=\"title\" content=\"") + t + QStringLiteral("\" />"));
    line(out, QStringLiteral("<meta name=\"owner\" content=\"") + HtmlExporter::ownerAddress() +
                  QStringLiteral("\" />"));
    line(out, QStringLiteral("<meta name=\"author\" content=\"") + a + QStringLiteral("\" />"));
    line(out, QStringLiteral("<meta name=\"distribution\" content=\"global\" />"));
    line(out, QStringLiteral("<meta name=\"expires\" content=\"never\" />"));
    line(out, QStringLiteral("<meta name=\"rating\" content=\"general\" />"));
    line(out, QStringLiteral("<meta name=\"revisit-after\" content=\"7 Days\" /> "));
    line(out, QStringLiteral("<meta name=\"Generator\" content=\"Created by Ramifex\"/>"));
    line(out, QStringLiteral("<meta name=\"robots\" content=\"index, follow\" />"));
    line(out, QStringLiteral("<link rel=\"shortcut icon\" href=\"favicon.ico\" />"));
    line(out,
         QStringLiteral(
             "<meta http-equiv=\"Content-Type\" content=\"text/html;>charset=iso-8859-1\" />"));
    line(out, QStringLiteral("<META HTTP-EQUIV=\"CONTENT-LANGUAGE\" CONTENT=\"") + words.language +
                  QStringLiteral("\">"));
    line(out, QStringLiteral("<META HTTP-EQUIV=\"VW96.OBJECT TYPE\" CONTENT=\"Document\">"));
    line(out, QStringLiteral("<link href=\"template.css\" rel=\"stylesheet\" type=\"text/css\">"));
    line(out, QStringLiteral("</head>"));
    line(out, QStringLiteral("<body>"));
}

void bookLines(QString &out, const ExportBook &book)
{
    line(out, QStringLiteral("<div class=\"titololibro\">") + bookText(book, book.titolo) +
                  QStringLiteral("</div>"));
    line(out, QStringLiteral("<div class=\"versionelibro\">") + bookText(book, book.versione) +
                  QStringLiteral("</div>"));
    line(out, QStringLiteral("<div class=\"autorelibro\">") + bookText(book, book.autore) +
                  QStringLiteral("</div>"));
}

// The anchor name is the bare paragraph number, the target of the "#" links ParseHTML makes when
// linkin is empty. The title line ends with <br> and an extra CR LF, which leaves a blank line in
// the source.
void numberLines(QString &out, const ExportBook &book, const TParagrafo &p)
{
    const QString n = QString::number(p.numero);
    line(out, QStringLiteral("<a class=\"linkparagrafo\" name=\"") + n + QStringLiteral("\"></a>"));
    line(out, QStringLiteral("<div class=\"numeroparagrafo\">") + n + QStringLiteral("</div>"));
    if (!p.titolo.isEmpty())
        line(out, QStringLiteral("<div class=\"titoloparagrafo\">") + bookText(book, p.titolo) +
                      QStringLiteral("</div><br>") + kCrLf);
}

// Empty linkin and linkout give links within the page; otherwise they are the file name's prefix
// and suffix. The <br> replacement comes after ParseHTML so the escaping there cannot touch the
// tags it adds.
QString convertText(const ExportBook &book, const TParagrafo &p, const QString &linkin,
                    const QString &linkout)
{
    QString text = HtmlExporter::ParseHTML(exportutil::printedText(book, p.testo), book.symbols.in,
                                           book.symbols.out, linkin, linkout, book.escapeMarkup);
    if (book.convertiBr)
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>")); // in place: the text is ours
    return text;
}

} // namespace

QString HtmlExporter::communityPage()
{
    return QStringLiteral("https://www.librogame.net/");
}

QString HtmlExporter::ownerAddress()
{
    return QStringLiteral("autore@example.com");
}

// scanLinks hands the first callback each stretch of plain text and the second the inside of each
// link. Only the plain text is escaped under escapeMarkup. The anchors are built here and are
// never escaped.
QString HtmlExporter::ParseHTML(QStringView testoin, QChar codice_in, QChar codice_out,
                                const QString &linkin, const QString &linkout, bool escapeMarkup)
{
    QString appo;
    // Half again the input's size, because links grow into anchor tags.
    appo.reserve(testoin.size() + testoin.size() / 2);
    exportutil::scanLinks(
        testoin, codice_in, codice_out,
        [&](QStringView s) {
            if (escapeMarkup)
                appo += s.toString().toHtmlEscaped();
            else
                appo += s;
        },
        [&](QStringView numero) {
            qint32 value = 0;
            if (!ConvertiNumero(numero, &value)) {
                // No paragraph to point to: the link reads as the author wrote it, as text, so
                // that nothing of it can stand inside a tag.
                appo += (codice_in + numero.toString() + codice_out).toHtmlEscaped();
                return;
            }
            // The anchor of a paragraph is its plain number, whatever the link's spelling.
            if (linkin.isEmpty())
                appo += QStringLiteral("<a href=\"#") + QString::number(value);
            else
                appo += QStringLiteral("<a href=\"") + linkin + exportutil::threeDigits(value) +
                        linkout;
            appo += QStringLiteral("\">");
            appo += numero; // digits, blanks, a sign or a hexadecimal prefix only
            appo += QStringLiteral("</a>");
        });
    return appo;
}

// paragraphDocument passes only the file name part as link prefix, while EsportaHTMLparagrafi
// writes to the full path, so the links are relative to the folder the pages share.
QString HtmlExporter::paragraphPath(const QString &filename, qint32 numero)
{
    return filename + QLatin1Char('_') + exportutil::threeDigits(numero) + QStringLiteral(".html");
}

// Characters the code page can hold are not copied one by one: the loop only moves past them, and
// each stretch goes out in one append. Any other character first flushes the pending stretch, then
// becomes a decimal reference. For example the pair 0xD83D 0xDE00 joins into U+1F600 and is
// written as "&#128512;". The ++i inside the condition, followed by done = i + 1, skips the low
// half of the pair.
QByteArray HtmlExporter::encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    qsizetype done = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || win1252::canEncode(c))
            continue;
        // Stretches that the code page holds go in one piece; the rest as character references.
        win1252::append(out, text.sliced(done, i - done));
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            code = QChar::surrogateToUcs4(c, src[++i]);
        else if (QChar::isSurrogate(c))
            code = 0xFFFD; // half a pair names no character
        out += "&#" + QByteArray::number(quint32(code)) + ';';
        done = i + 1;
    }
    win1252::append(out, text.sliced(done));
    return out;
}

QByteArray HtmlExporter::singleDocument(const ExportBook &book)
{
    const ListaParagrafi &lista = *book.lista;
    // A first guess of the page's size: 4096 for head and book lines, and 200 per paragraph for
    // its tags, on top of its texts.
    qsizetype size = 4096;
    for (int i = 0; i < lista.count(); ++i)
        size += lista.at(i)->testo.size() + lista.at(i)->titolo.size() + 200;
    QString out;
    out.reserve(size + size / 4); // links grow into anchors
    head(out, book);
    bookLines(out, book);
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        numberLines(out, book, p);
        out += QLatin1String("<div class=\"paragrafo\">");
        // Empty link parts: every link points to an anchor on this same page.
        out += convertText(book, p, {}, {});
        out += QLatin1String("</div><br>\r\n\r\n");
    }
    line(out, QStringLiteral("</body></html>"));
    return encode(out);
}

// pos is an index into lista, not a paragraph number.
QByteArray HtmlExporter::paragraphDocument(const ExportBook &book, int pos)
{
    const QString fileName = QFileInfo(book.filename).fileName();
    const TParagrafo &p = *book.lista->at(pos);
    const PageWords &words = pageWords(book.language);
    QString out;
    head(out, book);
    line(out, QStringLiteral("<div class=\"pagina\">"));
    bookLines(out, book);
    // The credits link holds the localized words followed by the program's version.
    line(out, QStringLiteral("<a href=\"") + communityPage() +
                  QStringLiteral("\" class=\"credits\">") + words.writtenWith +
                  book.programVersion + QStringLiteral("</a>"));
    numberLines(out, book, p);
    line(out, QStringLiteral("<div class=\"paragrafo\">") +
                  convertText(book, p, fileName + QLatin1Char('_'), QStringLiteral(".html")));
    // The way back points at the page of the paragraph numbered 1, written as "_001.html",
    // whatever paragraph the list holds first.
    line(out, QStringLiteral("<div class=\"ontop\"><a href=\"") + fileName +
                  QStringLiteral("_001.html\" class=\"ontop\">") + words.backToFirst +
                  QStringLiteral("</a></div>"));
    // Closes the paragrafo div, whose opening tag was written on the text's line, and then the
    // pagina div.
    line(out, QStringLiteral("</div></div>"));
    line(out, QStringLiteral("</body></html>"));
    return encode(out);
}

ExportResult HtmlExporter::EsportaHTML(const ExportBook &book, const QString &filehtml)
{
    ExportResult result;
    // Any write failure is recorded in result rather than returned on its own.
    exportutil::writeFile(filehtml, singleDocument(book), result);
    return result;
}

ExportResult HtmlExporter::EsportaHTMLparagrafi(const ExportBook &book)
{
    // Both the paths and the page builder use an index into lista, so path i names the page made
    // from paragraph i. Each page is built only when the lambda is called.
    const int count = book.lista->count();
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths << paragraphPath(book.filename, book.lista->at(i)->numero);
    ExportResult result;
    exportutil::writeFiles(
        paths, [&book](int i) { return paragraphDocument(book, i); }, result);
    return result;
}
