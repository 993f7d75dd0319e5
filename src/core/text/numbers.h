#pragma once

#include <QStringView>
#include <QtGlobal>

/** The value of a hexadecimal digit, or -1 for any other character. */
inline int hexDigitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/**
 * Reads a whole number the way links and number lines are written: leading spaces, an optional
 * sign, then decimal digits in the 32-bit range or a hexadecimal prefix ($, x, X, 0x, 0X) with at
 * most eight significant digits taken as a 32-bit pattern. Anything else fails.
 */
bool ConvertiNumero(QStringView text, qint32 *value);
