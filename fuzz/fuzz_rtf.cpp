// RTF reader: any text must read without fault, and what it reads must survive a write, the
// loss of the line breaks a book file drops, and a second read.
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/settings/log.h"
#include "core/text/win1252.h"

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
    const QString text = win1252::decode(reinterpret_cast<const char *>(data), qsizetype(size));
    const rtf::ReadResult first = rtf::read(text);
    if (!first.ok)
        return 0;

    QString written = rtf::write(first.document);
    written.remove(QLatin1Char('\r'));
    written.remove(QLatin1Char('\n'));
    const rtf::ReadResult second = rtf::read(written);
    if (!second.ok || second.document != first.document)
        __builtin_trap();
    return 0;
}
