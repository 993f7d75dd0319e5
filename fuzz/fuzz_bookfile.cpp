// Book file reader: any bytes must load or fail cleanly, and a loaded book must come back
// unchanged from a write and a second read.
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/settings/log.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

bool sameParagraph(const TParagrafo &a, const TParagrafo &b)
{
    return a.numero == b.numero && a.titolo == b.titolo && a.testo == b.testo &&
           a.stream == b.stream && a.link == b.link && a.link_a == b.link_a && a.note == b.note &&
           a.fisso == b.fisso && a.morte == b.morte && a.finale == b.finale;
}

bool sameBook(const Book &a, const Book &b)
{
    if (a.libro_titolo != b.libro_titolo || a.libro_versione != b.libro_versione ||
        a.libro_autore != b.libro_autore || a.listaParagrafi.count() != b.listaParagrafi.count())
        return false;
    for (int i = 0; i < a.listaParagrafi.count(); ++i) {
        if (a.listaParagrafi.keyAt(i) != b.listaParagrafi.keyAt(i) ||
            !sameParagraph(*a.listaParagrafi.at(i), *b.listaParagrafi.at(i)))
            return false;
    }
    return true;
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
    const QString name = QStringLiteral("fuzz");

    // Alternate answers, starting from the first byte, so that both outcomes of a link error run.
    bool answer = (data[0] & 1) != 0;
    int asked = 0;
    LoadOptions options;
    options.askContinue = [&](const QString &) {
        ++asked;
        const bool yes = answer;
        answer = !answer;
        return yes;
    };

    Book book;
    if (!CaricaLibroDaDati(book, bytes, name, options).ok())
        return 0;

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    if (!ScriviLibro(book, buffer, SaveOptions()))
        __builtin_trap();
    buffer.close();

    // The first load said yes to every question it asked; the copy must ask the same ones.
    int askedAgain = 0;
    LoadOptions again;
    again.askContinue = [&](const QString &) {
        ++askedAgain;
        return true;
    };
    Book copy;
    if (!CaricaLibroDaDati(copy, written, name, again).ok())
        __builtin_trap();
    if (!sameBook(book, copy) || askedAgain != asked)
        __builtin_trap();
    return 0;
}
