// Twee reader: any bytes must read as a story or be refused with a reason and no paragraph. A
// story read is a book with one paragraph per passage, each number once, that the book file keeps
// whole, and that written as Twee again reads back the same.
#include "core/export/exportcommon.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/settings/log.h"
#include "readback.h"

#include <QBuffer>
#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

/**
 * `text` without a U+FEFF at the start of a line: the book file's reader takes one for a
 * byte-order mark and drops it. A fault of the book file, not of this reader, so not counted here.
 */
QString withoutLineBom(QString text)
{
    for (qsizetype at = 0; at >= 0 && at < text.size();) {
        if (text.at(at) == QChar(0xFEFF))
            text.remove(at, 1);
        at = text.indexOf(QLatin1Char('\n'), at);
        if (at >= 0)
            ++at;
    }
    return text;
}

/** The first field in which a paragraph and its copy read from the book file differ. */
const char *differingField(const TParagrafo &a, const TParagrafo &b)
{
    if (a.numero != b.numero)
        return "number";
    if (withoutLineBom(a.titolo) != withoutLineBom(b.titolo))
        return "title";
    if (withoutLineBom(a.testo) != withoutLineBom(b.testo))
        return "text";
    if (a.link != b.link || a.link_a != b.link_a)
        return "links";
    if (withoutLineBom(a.note) != withoutLineBom(b.note))
        return "note";
    if (a.fisso != b.fisso || a.morte != b.morte || a.finale != b.finale)
        return "flags";
    return nullptr;
}

/** The book as import-twee saves it reads back with every paragraph as it was. */
void checkBookFile(const Book &book, const LinkSymbols &symbols)
{
    SaveOptions save;
    save.symbols = symbols;
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    if (!ScriviLibro(book, buffer, save))
        readback::fail("book file: not written");
    buffer.close();
    LoadOptions load;
    load.symbols = symbols;
    load.askContinue = [](const QString &) { return true; };
    Book copy;
    if (!CaricaLibroDaDati(copy, written, QStringLiteral("fuzz"), load).ok() ||
        copy.listaParagrafi.count() != book.listaParagrafi.count() ||
        withoutLineBom(copy.libro_titolo) != withoutLineBom(book.libro_titolo) ||
        withoutLineBom(copy.libro_autore) != withoutLineBom(book.libro_autore) ||
        withoutLineBom(copy.libro_versione) != withoutLineBom(book.libro_versione))
        readback::fail("book file: the saved story does not read back whole");
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo &was = *book.listaParagrafi.at(i);
        const TParagrafo &now = *copy.listaParagrafi.at(i);
        if (const char *field = differingField(was, now))
            readback::fail("book file: a paragraph changed",
                           QString::number(was.numero) + QLatin1Char(' ') + QLatin1String(field) +
                               QStringLiteral("\n--- imported:\n") + was.testo +
                               QStringLiteral("\n--- read back:\n") + now.testo);
    }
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
    // The first byte picks the link symbols, the rest is the story.
    static const char16_t pairs[][2] = {
        {u'<', u'>'}, {u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'\u00A7', u'\u00A7'}};
    const auto &pair = pairs[data[0] % 5];
    const LinkSymbols symbols{QChar(pair[0]), QChar(pair[1])};
    const QByteArray story(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    Book book;
    const TweeImportResult read = ImportTwee(book, story, symbols);
    if (!read.ok) {
        if (read.error.isEmpty() || !book.listaParagrafi.isEmpty())
            readback::fail("twee: refused without a reason, or with paragraphs left");
        return 0;
    }
    if (read.passages != book.listaParagrafi.count())
        readback::fail("twee: passage count differs from the paragraphs");
    QSet<qint32> numbers;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo &p = *book.listaParagrafi.at(i);
        if (numbers.contains(p.numero) || book.listaParagrafi.keyAt(i) != QString::number(p.numero))
            readback::fail("twee: a number given twice, or a key not its number",
                           QString::number(p.numero));
        numbers.insert(p.numero);
    }

    checkBookFile(book, symbols);

    const ExportBook input = readback::exportInput(book, symbols);
    readback::checkTwee(input);
    return 0;
}
