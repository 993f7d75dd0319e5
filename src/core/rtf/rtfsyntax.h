#pragma once

#include "core/text/numbers.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

/** The small pieces of RTF's syntax that the reader and the link rewriter both read. */
namespace rtf::syntax {

inline bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

inline bool isSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The value of a hexadecimal digit, or -1. */
inline int hexValue(char16_t c)
{
    return hexDigitValue(c);
}

/** Orders a control word (ASCII letters) against a name as strcmp orders two names. */
inline int compareWord(QStringView word, const char *name)
{
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = word[i].unicode();
        const auto b = static_cast<unsigned char>(name[i]);
        if (b == 0 || a > b)
            return 1;
        if (a < b)
            return -1;
    }
    return name[n] == 0 ? 0 : -1;
}

/** The code page of a font's `\fcharset`; 0 for the document's own. */
int codePageOfCharset(int charset);

/** The name Qt's decoders know a code page by. */
QByteArray codecName(int codePage);

/**
 * The target of a HYPERLINK field instruction: "url", "#bookmark" for `\l`, "url#bookmark" for
 * both; empty when the instruction is something else.
 */
QString hyperlinkTarget(QStringView inst);

} // namespace rtf::syntax
