// Book file reader: any bytes must load or fail cleanly, and a loaded book must survive a
// write and a second read.
#include "model/book.h"
#include "model/bookfile.h"
#include "settings/log.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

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
    if (copy.listaParagrafi.count() != book.listaParagrafi.count() || askedAgain != asked)
        __builtin_trap();
    return 0;
}
