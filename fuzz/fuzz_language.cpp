// Language-file reader: any bytes must read or stop with an error, leave every message slot in
// place and hand the window only well-formed lines.
#include "core/i18n/catalogue.h"
#include "core/i18n/translator.h"
#include "core/settings/log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {
QString s_path;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    DiagnosticLog::setLevel(0); // no log file
    // The reader takes a file: each input is written to one file of this process.
    s_path = QDir::tempPath() +
             QStringLiteral("/fuzz_language_%1.lng").arg(QCoreApplication::applicationPid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    {
        QFile file(s_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    Translator &tr = Translator::instance();
    tr.clearMessages();
    const bool refuseCombo = (data[0] & 1) != 0;
    const QString window = (data[0] & 2) ? QStringLiteral("mainForm") : QStringLiteral("a");
    const PropertySetter setter = [&](const TTokens &tokens, QString &error) {
        // name tokens, then the property, then the value
        if (tokens.size() < 2 || tokens.last().Kind != tkData ||
            tokens.at(tokens.size() - 2).Kind != tkProperty)
            __builtin_trap();
        for (qsizetype i = 0; i + 2 < tokens.size(); ++i) {
            if (tokens.at(i).Kind != tkScoper)
                __builtin_trap();
        }
        if (refuseCombo && tokens.at(tokens.size() - 2).Data == QLatin1String("0")) {
            error = QStringLiteral("refused");
            return false;
        }
        return true;
    };
    tr.LoadFile(s_path, window, setter);
    if (tr.messages().size() != MsgCount())
        __builtin_trap();
    return 0;
}
