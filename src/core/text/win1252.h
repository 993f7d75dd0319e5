#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

/**
 * Windows-1252, the byte encoding of book, language, list, trace and export files.
 * Qt only guarantees UTF and Latin-1 converters, and Latin-1 differs in 0x80-0x9F.
 */
namespace win1252 {

/** Decodes bytes; the five bytes that Windows-1252 leaves undefined map to the same C1 code. */
QString decode(const char *data, qsizetype size);
/** Decodes `size` bytes into `dst`, which has room for as many characters. */
void decodeInto(const char *data, qsizetype size, char16_t *dst);
inline QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

/** True when the character has a byte of its own in Windows-1252. */
bool canEncode(char16_t c);

/** How many characters at the start of the text are ASCII. */
qsizetype asciiPrefix(QStringView text);

/** The byte of a character, or '?' when Windows-1252 cannot hold it. */
char encodeChar(char16_t c);

/** Appends the encoding of text; characters without a byte (surrogate pairs included) become '?'.
 */
void append(QByteArray &out, QStringView text);

inline QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    append(out, text);
    return out;
}

} // namespace win1252
