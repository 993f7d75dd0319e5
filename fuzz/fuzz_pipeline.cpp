// The whole road of a book: any bytes the reader accepts go through the book check, a seeded
// whole-book shuffle and every export. Nothing may crash, hang or leak; the shuffle must keep
// every link leading to the same content, every HTML link to an existing paragraph must find its
// anchor, the Twee story must read back as the same paragraphs, the e-book must be well-formed
// XML whose links all arrive, and the playable page must keep the author's text as text.
#include "core/check/bookcheck.h"
#include "core/export/dotexporter.h"
#include "core/export/epubexporter.h"
#include "core/export/htmlexporter.h"
#include "core/export/playexporter.h"
#include "core/export/rtfexporter.h"
#include "core/export/txtexporter.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/recovery/snapshot.h"
#include "core/settings/log.h"
#include "core/shuffle/linkrewrite.h"
#include "core/shuffle/renumbering.h"
#include "readback.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

/** The targets of a text's links, or false when they cannot all be read. */
bool targetsOf(const QString &text, const LinkSymbols &symbols, QList<qint32> &targets)
{
    QList<LinkSpan> spans;
    if (!FindLinks(text, symbols.in, symbols.out, spans))
        return false;
    targets.clear();
    for (const LinkSpan &span : spans)
        targets << span.value;
    return true;
}

/**
 * After a shuffle that gave every old number `n` the number `mapping.value(n, n)`, each paragraph
 * sits under its new number with its own title and flags, and each of its links (in the text and
 * in the RTF) leads to the new number of its old target; a link to no paragraph keeps its number.
 */
void checkShuffle(const Book &before, const Book &after, const shuffle::NumberMap &mapping,
                  const LinkSymbols &symbols)
{
    if (before.listaParagrafi.count() != after.listaParagrafi.count())
        readback::fail("shuffle: paragraph count changed");
    QHash<qint32, const TParagrafo *> oldByNumber;
    QHash<qint32, const TParagrafo *> newByNumber;
    for (int i = 0; i < before.listaParagrafi.count(); ++i)
        oldByNumber.insert(before.listaParagrafi.at(i)->numero, before.listaParagrafi.at(i));
    for (int i = 0; i < after.listaParagrafi.count(); ++i)
        newByNumber.insert(after.listaParagrafi.at(i)->numero, after.listaParagrafi.at(i));
    if (oldByNumber.size() != before.listaParagrafi.count())
        return; // two keys of one number: no content to follow by number
    if (newByNumber.size() != after.listaParagrafi.count())
        readback::fail("shuffle: two paragraphs under one number");
    QSet<qint32> images;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (!oldByNumber.contains(it.key()) || images.contains(it.value()))
            readback::fail("shuffle: not a renumbering of the book's own paragraphs");
        images.insert(it.value());
    }
    auto moved = [&](qint32 target) {
        return oldByNumber.contains(target) ? mapping.value(target, target) : target;
    };
    for (auto it = oldByNumber.cbegin(); it != oldByNumber.cend(); ++it) {
        const TParagrafo *old = it.value();
        const TParagrafo *now = newByNumber.value(moved(old->numero));
        if (!now || now->titolo != old->titolo || now->note != old->note ||
            now->fisso != old->fisso || now->morte != old->morte || now->finale != old->finale)
            readback::fail("shuffle: a paragraph lost its content or flags");
        if (old->fisso && now->numero != old->numero)
            readback::fail("shuffle: a fixed paragraph moved");
        QList<qint32> oldTargets, newTargets;
        if (targetsOf(old->testo, symbols, oldTargets)) {
            if (!targetsOf(now->testo, symbols, newTargets) ||
                newTargets.size() != oldTargets.size())
                readback::fail("shuffle: the text's links changed in number");
            for (int i = 0; i < oldTargets.size(); ++i)
                if (newTargets.at(i) != moved(oldTargets.at(i)))
                    readback::fail("shuffle: a text link leads elsewhere");
        }
        const shuffle::StreamRewrite oldStream =
            shuffle::rewriteStreamLinks(old->stream, symbols, shuffle::NumberMap());
        if (oldStream.ok && !old->stream.isEmpty()) {
            const shuffle::StreamRewrite newStream =
                shuffle::rewriteStreamLinks(now->stream, symbols, shuffle::NumberMap());
            if (!newStream.ok || newStream.targets.size() != oldStream.targets.size())
                readback::fail("shuffle: the RTF's links changed in number");
            for (int i = 0; i < oldStream.targets.size(); ++i)
                if (newStream.targets.at(i) != moved(oldStream.targets.at(i)))
                    readback::fail("shuffle: an RTF link leads elsewhere");
        }
    }
}

/** Every `href` of `page` that names an existing paragraph's number has its anchor there. */
void checkAnchors(const QByteArray &page, const QSet<qint32> &numbers)
{
    static const QRegularExpression anchor(QStringLiteral("<a class=\"linkparagrafo\" "
                                                          "name=\"(-?\\d+)\"></a>"));
    static const QRegularExpression href(QStringLiteral("<a href=\"#([^\"]*)\">"));
    const QString text = QString::fromLatin1(page);
    QSet<QString> names;
    for (auto it = anchor.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    for (auto it = href.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        bool ok = false;
        const qint32 value = target.toInt(&ok);
        if (ok && numbers.contains(value) && !names.contains(target))
            readback::fail("html: a link to a paragraph finds no anchor", target);
    }
}

/** Every link of each per-paragraph page to an existing paragraph names that paragraph's page. */
void checkPageLinks(const ExportBook &input, const QSet<qint32> &numbers)
{
    const ListaParagrafi &lista = *input.lista;
    for (int pos = 0; pos < lista.count(); ++pos) {
        const QString page = QString::fromLatin1(HtmlExporter::paragraphDocument(input, pos));
        QList<qint32> targets;
        if (!targetsOf(lista.at(pos)->testo, input.symbols, targets))
            continue;
        for (qint32 t : targets) {
            if (!numbers.contains(t))
                continue;
            // The page that paragraph is written to.
            const QString link =
                QStringLiteral("<a href=\"") +
                QFileInfo(HtmlExporter::paragraphPath(input.filename, t)).fileName() +
                QStringLiteral("\">");
            if (!page.contains(link))
                readback::fail("html pages: a link does not name its paragraph's page", link);
        }
    }
}

/** The writers that publish the book: e-book, playable page and Twee story. */
void publishAll(const ExportBook &input, int paragraphs)
{
    QString error;
    EpubOptions epub;
    epub.modified = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QByteArray ebook = EpubExporter::bytes(input, epub, &error);
    if (ebook.isEmpty() || !error.isEmpty())
        readback::fail("epub: not written", error);
    readback::checkEpub(ebook, paragraphs);

    const QByteArray page = PlayExporter::bytes(input, PlayOptions(), &error);
    if (page.isEmpty() || !error.isEmpty())
        readback::fail("play: not written", error);
    readback::checkPlay(page, paragraphs);

    readback::checkTwee(input);
}

void exportAll(const Book &book, const LinkSymbols &symbols, uint8_t flags)
{
    ExportBook input = readback::exportInput(book, symbols);
    input.programVersion = QStringLiteral("0.0.0 (build 0)");
    input.convertiBr = (flags & 1) != 0;

    QSet<qint32> numbers;
    for (int i = 0; i < book.listaParagrafi.count(); ++i)
        numbers.insert(book.listaParagrafi.at(i)->numero);

    checkAnchors(HtmlExporter::singleDocument(input), numbers);
    checkPageLinks(input, numbers);
    (void)TxtExporter::bytes(input);
    RtfExportOptions options;
    options.titoli = (flags & 2) != 0;
    options.mantenereFormat = (flags & 4) != 0;
    (void)RtfExporter::bytes(input, options);
    QStringList trace;
    for (int i = 0; i < book.listaParagrafi.count() && i < 8; ++i)
        trace << book.listaParagrafi.keyAt(i);
    (void)DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Book, trace, 40,
                                           40);
    (void)DotExporter::EsportaFileGraphviz(book.listaParagrafi, DotExporter::Kind::Trace, trace, 40,
                                           40);
    publishAll(input, book.listaParagrafi.count());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    DiagnosticLog::setLevel(0); // no log file
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LinkSymbols symbols;

    // A book with link errors is opened anyway, as an author may, so that hostile texts reach
    // every writer; an odd first byte answers no to the second question, so that a refusal
    // after a paragraph was kept runs too.
    Book book;
    if (!readback::loadBook(book, bytes, symbols, (data[0] & 1) != 0))
        return 0;

    (void)CheckBook(book.listaParagrafi, symbols);
    exportAll(book, symbols, data[0] >> 1);

    // The seed comes from the input, so that a finding can be replayed.
    quint32 seed = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    std::unique_ptr<Book> before = copyBook(book);
    shuffle::Renumbering renumbering(symbols, seed);
    const shuffle::Outcome outcome = renumbering.shuffleBook(book);
    if (!outcome.ok)
        return 0;
    checkShuffle(*before, book, outcome.mapping, symbols);
    (void)CheckBook(book.listaParagrafi, symbols);
    exportAll(book, symbols, data[0] >> 1);
    return 0;
}
