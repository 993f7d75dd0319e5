/*
 * Parses a whole number from text: leading spaces, an optional sign, then either hexadecimal
 * digits after a $, x, X, 0x or 0X prefix, taken as a raw 32-bit pattern, or decimal digits kept
 * within the 32-bit range.
 */
#include "core/text/numbers.h"

bool ConvertiNumero(QStringView text, qint32 *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') ||
                  text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Empty text, or a sign or prefix with nothing after it ("-", "0x"), fails.
    if (i >= n)
        return false;

    if (hex) {
        quint32 pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexDigitValue(text[i].unicode());
            if (d < 0)
                return false;
            // Leading zeros are not counted, so "$000012345678" passes while a ninth significant
            // digit fails.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return false;
            pattern = (pattern << 4) | quint32(d);
        }
        // Negation wraps the unsigned pattern: "-$1" gives 0xFFFFFFFF, read as -1.
        if (negative)
            pattern = 0u - pattern;
        *value = qint32(pattern);
        return true;
    }

    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value never overflows; 2147483648 passes here
        // only for a minus sign, giving the lowest qint32.
        if (magnitude > 2147483648ull)
            return false;
    }
    if (!negative && magnitude > 2147483647ull)
        return false;
    *value = negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
    return true;
}
