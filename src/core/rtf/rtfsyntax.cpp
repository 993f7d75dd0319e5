/*
 * Helpers for the reader that turn an RTF \fcharset number into a Windows code page, name a code
 * page for a text decoder, and extract a hyperlink target from a field instruction.
 */
#include "core/rtf/rtfsyntax.h"

#include <QList>

namespace rtf::syntax {

int codePageOfCharset(int charset)
{
    // Linear search of a short table; for example charset 128 gives 932 and 204 gives 1251.
    static const int table[][2] = {{77, 10000}, {128, 932},  {129, 949},  {134, 936},
                                   {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
                                   {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                   {222, 874},  {238, 1250}, {254, 437},  {255, 437}};
    for (const auto &entry : table) {
        if (entry[0] == charset)
            return entry[1];
    }
    return 0; // ANSI, default or symbol: the document's code page
}

QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 65001:
        return QByteArrayLiteral("UTF-8");
    case 10000:
        return QByteArrayLiteral("macintosh");
    case 932:
        return QByteArrayLiteral("Shift_JIS");
    case 936:
        return QByteArrayLiteral("GBK");
    case 950:
        return QByteArrayLiteral("Big5");
    case 437:
    case 850:
        // For example 850 gives "IBM850"; any other number gives "windows-" plus the number, such
        // as "windows-1251".
        return "IBM" + QByteArray::number(codePage);
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

// Tokens are split at whitespace and quotes. The first must be an unquoted HYPERLINK in any case,
// and the first non-switch token is the address. \l gives a bookmark added after '#', and \o and
// \t drop their argument: HYPERLINK \l "intro" gives "#intro".
QString hyperlinkTarget(QStringView inst)
{
    QList<QString> tokens;
    QList<bool> quoted;
    qsizetype i = 0;
    const qsizetype n = inst.size();
    while (i < n) {
        const char16_t c = inst[i].unicode();
        if (isSpace(c)) {
            ++i;
            continue;
        }
        QString token;
        if (c == '"') {
            // Field arguments escape a backslash or quote with a backslash.
            for (++i; i < n && inst[i] != QLatin1Char('"'); ++i) {
                if (inst[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                token += inst[i];
            }
            // Steps past the closing quote; a string without one runs to the end of the
            // instruction.
            ++i;
            quoted.append(true);
        } else {
            for (; i < n && !isSpace(inst[i].unicode()) && inst[i] != QLatin1Char('"'); ++i)
                token += inst[i];
            quoted.append(false);
        }
        tokens.append(token);
    }
    if (tokens.isEmpty() || quoted.first() ||
        tokens.first().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return QString();
    QString url, bookmark;
    bool haveUrl = false;
    for (qsizetype t = 1; t < tokens.size(); ++t) {
        const QString &tok = tokens.at(t);
        if (!quoted.at(t) && tok.size() == 2 && tok.at(0) == QLatin1Char('\\')) {
            const QChar sw = tok.at(1).toLower();
            if (sw == QLatin1Char('l') && t + 1 < tokens.size())
                bookmark = tokens.at(++t);
            else if ((sw == QLatin1Char('o') || sw == QLatin1Char('t')) && t + 1 < tokens.size())
                ++t;
        } else if (!haveUrl) {
            url = tok;
            haveUrl = true;
        }
    }
    if (!bookmark.isEmpty())
        url += QLatin1Char('#') + bookmark;
    return url;
}

} // namespace rtf::syntax
