#include "exportcommon.h"

#include "model/win1252.h"

#include <QSaveFile>

namespace exportutil {

void scanLinks(QStringView text, QChar in, QChar out, const std::function<void(QStringView)> &plain,
               const std::function<void(QStringView)> &link)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype open = text.indexOf(in, pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(out, open + 1);
        if (close < 0)
            break;
        if (in != out) {
            // "<a <12>": the link is the innermost pair; the stray symbol stays as text.
            const qsizetype later = text.lastIndexOf(in, close - 1);
            if (later > open)
                open = later;
        }
        if (open > pos)
            plain(text.sliced(pos, open - pos));
        link(text.sliced(open + 1, close - open - 1));
        pos = close + 1;
    }
    if (pos < n)
        plain(text.sliced(pos));
}

QString convertBr(const QString &text)
{
    if (!text.contains(QLatin1String("\r\n")))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return out;
}

QString threeDigits(qint32 n)
{
    const qint64 value = n;
    const QString digits = QString::number(value < 0 ? -value : value);
    return (value < 0 ? QStringLiteral("-") : QString()) +
           digits.rightJustified(3, QLatin1Char('0'));
}

bool writeFile(const QString &path, const QByteArray &bytes, ExportResult &result)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        result.written << path;
        return true;
    }
    result.ok = false;
    result.failedPath = path;
    result.error = file.errorString();
    return false;
}

bool fitsWin1252(QStringView text)
{
    for (const QChar c : text) {
        if (!win1252::canEncode(c.unicode()))
            return false;
    }
    return true;
}

} // namespace exportutil
