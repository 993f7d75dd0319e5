/*
 * Converts between UTF-16 and Windows-1252 bytes. Bytes below 0x80 and from 0xA0 up map to the
 * same code, and 0x80–0x9F go through a 32-entry table in both directions. On encoding, any
 * character outside the code page becomes '?', and a surrogate pair yields a single '?'.
 */
#include "win1252.h"

#include <array>

namespace win1252 {
namespace {

// 0x80-0x9F; undefined bytes keep their C1 code so that every byte survives a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeHigh(char16_t c)
{
    // A linear scan, since the table holds only 32 entries; canEncode reads the '?' returned on a
    // miss as "not encodable".
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString decode(const char *data, qsizetype size)
{
    // The output holds exactly one unit per byte, and every unit is written below, so no initial
    // fill is needed.
    QString out(size, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

bool canEncode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return encodeHigh(c) != '?';
}

char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    return encodeHigh(c);
}

void append(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // First sized for the worst case of one byte per unit, then trimmed to the bytes actually
    // written, since a surrogate pair takes two units but yields one byte.
    out.resize(start + text.size());
    char *dst = out.data() + start;
    qsizetype n = 0;
    const qsizetype len = text.size();
    const char16_t *src = text.utf16();
    for (qsizetype i = 0; i < len; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[n++] = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < len && QChar::isLowSurrogate(src[i + 1])) {
            dst[n++] = '?'; // one question mark for the whole character
            ++i;
        } else {
            // Lone surrogates and other characters outside the code page come back from encodeHigh
            // as '?'.
            dst[n++] = encodeHigh(c);
        }
    }
    out.resize(start + n);
}

} // namespace win1252
