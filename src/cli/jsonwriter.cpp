/*
 * Builds indented JSON text in a byte buffer, two spaces per level, keeping members in the order
 * they are written. Every value first calls separate(), which uses m_needComma, m_afterKey and
 * m_depth to decide whether a comma, a line break and indent, or nothing comes before it. Opening
 * a container raises the depth, and close() lowers it, putting an empty container's bracket on the
 * same line. With a sink, the buffer goes out whenever a close or raw() leaves it at 1 MiB or
 * more, and finish() writes the rest. beginPart() and raw() let a second writer build a value that
 * is spliced into this writer's array.
 */
#include "cli/jsonwriter.h"

#include "cli/clicommon.h"

#include <charconv>
#include <cstring>

// A value right after a key stays on the key's line, with no comma. Otherwise a comma follows any
// earlier sibling, and values inside a container start on a new indented line. Top-level values
// (depth 0) get no line break.
void JsonWriter::separate()
{
    m_justOpened = false;
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_needComma)
        m_out.append(',');
    if (m_depth > 0)
        newLine();
}

// The buffer grows once and is filled in place. At depth 2 this adds "\n" and four blanks.
void JsonWriter::newLine()
{
    const qsizetype at = m_out.size();
    const qsizetype indent = qsizetype(m_depth) * 2;
    m_out.resize(at + 1 + indent);
    char *o = m_out.data() + at;
    *o = '\n';
    std::memset(o + 1, ' ', size_t(indent));
}

// Standard output goes through cli::writeOut, and any other sink through fwrite. Neither result is
// checked here.
void JsonWriter::write()
{
    if (m_sink == stdout)
        cli::writeOut(m_out.constData(), size_t(m_out.size()));
    else
        std::fwrite(m_out.constData(), 1, size_t(m_out.size()), m_sink);
}

// The threshold is 1 << 20 bytes. Since only close() and raw() call this, a piece can be larger
// than 1 MiB. Without a sink, the text keeps growing until data() is read.
void JsonWriter::spill()
{
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    if (m_sink && m_out.size() >= kPiece) {
        write();
        m_out.resize(0); // keeps the buffer for the next piece
    }
}

// Clearing m_needComma keeps a comma off the first member. m_justOpened stays set until separate()
// sees a member.
void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    ++m_depth;
    m_needComma = false;
    m_justOpened = true;
}

// The depth drops before newLine(), so the bracket lines up with its opener. One member at depth 0
// gives "{\n  \"a\": 1\n}", and an empty object gives "{}".
void JsonWriter::close(char bracket)
{
    --m_depth;
    if (!m_justOpened)
        newLine();
    m_out.append(bracket);
    m_needComma = true;
    m_justOpened = false;
    spill();
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    ++m_depth;
    m_needComma = false;
    m_justOpened = true;
}

void JsonWriter::endArray()
{
    close(']');
}

// Without a sink, the line end stays in the buffer with the rest, for data().
void JsonWriter::finish()
{
    m_out.append('\n');
    if (m_sink) {
        write();
        m_out.clear();
    }
}

// The name is written as a string value, so separate() places its comma and indent. m_afterKey
// then makes the following value skip the separator.
void JsonWriter::key(const QString &name)
{
    value(name);
    m_out.append(": ");
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    separate();
    appendString(text);
    m_needComma = true;
}

void JsonWriter::appendString(QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const qsizetype before = m_out.size();
    // Room for the worst: six bytes for a character written as \uXXXX, three for any other.
    m_out.resize(before + n * 6 + 2);
    char *o = m_out.data() + before;
    *o++ = '"';
    const char16_t *const src = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *o++ = char(u);
                continue;
            }
            *o++ = '\\';
            switch (u) {
            case '"':
                *o++ = '"';
                break;
            case '\\':
                *o++ = '\\';
                break;
            case '\n':
                *o++ = 'n';
                break;
            case '\r':
                *o++ = 'r';
                break;
            case '\t':
                *o++ = 't';
                break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = kHex[u >> 4];
                *o++ = kHex[u & 0xF];
            }
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            // The pre-increment consumes the low half, so the loop does not visit it again. A pair
            // is two UTF-16 units and four output bytes.
            const char32_t c = QChar::surrogateToUcs4(u, src[++i]);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            // Half a pair is no character UTF-8 can hold.
            *o++ = '\\';
            *o++ = 'u';
            *o++ = kHex[u >> 12];
            *o++ = kHex[(u >> 8) & 0xF];
            *o++ = kHex[(u >> 4) & 0xF];
            *o++ = kHex[u & 0xF];
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    *o++ = '"';
    // This cuts the buffer back from the worst-case size to the bytes written.
    m_out.resize(o - m_out.constData());
}

// The depth matches the place in the other writer's array where the part will land, so its indent
// fits. afterSibling makes its first value start with a comma.
void JsonWriter::beginPart(int depth, bool afterSibling)
{
    m_depth = depth;
    m_needComma = afterSibling;
    m_afterKey = false;
    m_justOpened = false;
}

// The part already holds its own comma and indent, from beginPart(). After it, this writer behaves
// as if a sibling were just written.
void JsonWriter::raw(const QByteArray &part)
{
    m_out.append(part);
    m_needComma = true;
    m_afterKey = false;
    m_justOpened = false;
    spill();
}

void JsonWriter::value(qint64 number)
{
    separate();
    char digits[24];
    // The 24 characters are more than the 20 of the longest qint64, "-9223372036854775808".
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_out.append(digits, end - digits);
    m_needComma = true;
}

void JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    m_needComma = true;
}

void JsonWriter::null()
{
    separate();
    m_out.append("null");
    m_needComma = true;
}
