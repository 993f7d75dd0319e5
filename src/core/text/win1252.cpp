/*
 * Converts between Windows-1252 bytes and UTF-16 text. Decoding goes through a 256-entry table
 * built at compile time from the 32-entry kHigh row; encoding passes ASCII and 0xA0-0xFF straight
 * through and searches kHigh for anything else. Both directions OR together 16 units at a time,
 * and a block that comes out below 0x80 is widened or narrowed as a whole, with SSE2 when it is
 * available.
 */
#include "core/text/win1252.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace win1252 {
namespace {

// 0x80-0x9F; undefined bytes keep their C1 code so that every byte survives a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::array<char16_t, 256> kDecode = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    return table;
}();

// Texts are nearly all ASCII: whole blocks of it are copied by loops the compiler vectorises.
constexpr qsizetype kBlock = 16;

/** Widens 16 ASCII bytes. */
inline void widenBlock(const unsigned char *src, char16_t *dst)
{
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero bytes turns the low and high eight bytes into eight 16-bit units
    // each.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
#else
    for (qsizetype k = 0; k < kBlock; ++k)
        dst[k] = src[k];
#endif
}

/** Narrows 16 characters below 0x80. */
inline void narrowBlock(const char16_t *src, char *dst)
{
#ifdef __SSE2__
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8));
    // The pack saturates to 0-255, which is exact because every unit is below 0x80.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(low, high));
#else
    for (qsizetype k = 0; k < kBlock; ++k)
        dst[k] = static_cast<char>(src[k]);
#endif
}

// A linear search over the 32 entries; the C1 codes kept in kHigh find their own byte again, and
// any character not in kHigh gives '?'.
char encodeHigh(char16_t c)
{
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

void decodeInto(const char *data, qsizetype size, char16_t *out)
{
    const auto *src = reinterpret_cast<const unsigned char *>(data);
    char16_t *dst = out;
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned char any = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= src[i + k];
        // OR-ing the bytes is below 0x80 only when no byte has its top bit set.
        if (any < 0x80) {
            widenBlock(src + i, dst + i);
        } else {
            for (qsizetype k = 0; k < kBlock; ++k)
                dst[i + k] = kDecode[src[i + k]];
        }
    }
    // The last bytes, fewer than 16, go through the table one at a time.
    for (; i < size; ++i)
        dst[i] = kDecode[src[i]];
}

QString decode(const char *data, qsizetype size)
{
    // Left uninitialised because decodeInto writes one unit for each byte.
    QString out(size, Qt::Uninitialized);
    decodeInto(data, size, reinterpret_cast<char16_t *>(out.data()));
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

qsizetype asciiPrefix(QStringView text)
{
    const char16_t *src = text.utf16();
    const qsizetype len = text.size();
    qsizetype i = 0;
    for (; i + kBlock <= len; i += kBlock) {
        char16_t any = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= src[i + k];
        if (any >= 0x80)
            break;
    }
    // Finds the exact place inside the block that stopped the loop: with 20 units and a non-ASCII
    // one at 18, units 0-15 pass as a block and the scan stops at 18.
    while (i < len && src[i] < 0x80)
        ++i;
    return i;
}

void append(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // Never more than one byte per unit; the output is cut back at the end, since a surrogate pair
    // takes two units but writes only one '?'.
    out.resize(start + text.size());
    char *dst = out.data() + start;
    qsizetype n = 0;
    const qsizetype len = text.size();
    const char16_t *src = text.utf16();
    for (qsizetype i = 0; i < len;) {
        if (i + kBlock <= len) {
            char16_t any = 0;
            for (qsizetype k = 0; k < kBlock; ++k)
                any |= src[i + k];
            if (any < 0x80) {
                narrowBlock(src + i, dst + n);
                n += kBlock;
                i += kBlock;
                continue;
            }
        }
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[n++] = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < len && QChar::isLowSurrogate(src[i + 1])) {
            dst[n++] = '?'; // one question mark for the whole character
            ++i;
        } else {
            dst[n++] = encodeHigh(c);
        }
        ++i;
    }
    out.resize(start + n);
}

} // namespace win1252
