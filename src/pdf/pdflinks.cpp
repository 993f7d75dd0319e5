/*
 * Joins PDFs written by QPdfWriter into one document and adds named destinations and links that
 * jump to them. Lexer reads the values of one object's bytes, Part reads a file's cross-reference
 * table and trailer and hands out objects on demand, and Writer writes the joined file while
 * noting each object's offset. join() walks each part's page tree and numbers the joined objects:
 * its own first, then one per page, then every part object as it is first referred to. It then
 * writes the pages in order, each followed by the objects it uses, then the links, the name list,
 * the page tree, the catalogue, the information and the table. Any failure is thrown as a Failure
 * and becomes a false return with the reason in `error`.
 */
#include "pdf/pdflinks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace pdflinks {

namespace {

/**
 * A value of a PDF object, as far as joining needs one: where it lies in its file, and what
 * numbers, names, references, arrays and dictionaries hold.
 */
struct Value
{
    // `begin` and `end` are offsets into the bytes the value was read from: its first byte and the
    // byte after it. For a reference they span "12 0 R" as a whole.
    enum Kind { Null, Bool, Number, Name, String, Array, Dict, Ref, Keyword } kind = Null;
    qsizetype begin = 0;
    qsizetype end = 0;
    double number = 0;
    // The object number of a Ref; its generation is not kept.
    int ref = 0;
    QByteArray name; // a name without its slash, or a keyword
    // An array's elements; a dictionary's pairs keep the order they are written in, duplicates
    // included.
    QList<Value> items;
    QList<std::pair<QByteArray, Value>> entries;

    // A linear search that returns the first pair with the key, or null when there is none (always
    // so for anything but a dictionary).
    const Value *get(QByteArrayView key) const
    {
        for (const auto &[k, v] : entries) {
            if (k == key)
                return &v;
        }
        return nullptr;
    }
};

// Thrown by fail() and by Writer, and caught only in join(), which reports `why` as its error.
struct Failure
{
    QString why;
};

[[noreturn]] void fail(const char *why)
{
    throw Failure{QString::fromLatin1(why)};
}

// The PDF white-space bytes, NUL among them.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// NUL also counts as a delimiter, since strchr finds the terminator of its string.
bool isDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr;
}

/**
 * Reads values from the bytes of one object. Names and keywords are not copied: they point into
 * `data`, which must outlive them (an Object keeps its bytes with its value).
 */
class Lexer
{
public:
    // Keeps a reference to `data`, not a copy, so the Lexer must not outlive it.
    explicit Lexer(const QByteArray &data) : m_data(data) {}

    /** The value that starts at `pos`; `pos` moves past it. */
    Value value(qsizetype &pos) const
    {
        // Leading white space and comments are passed over before the value's first byte is looked
        // at.
        skip(pos);
        const qsizetype n = m_data.size();
        if (pos >= n)
            fail("unexpected end");
        const char *d = m_data.constData();
        Value v;
        v.begin = pos;
        const char c = d[pos];
        // "<<" is tested before the single '<' of a hex string. Entries are read until ">>";
        // running out of bytes first fails as "unexpected end" in the nested call.
        if (c == '<' && pos + 1 < n && d[pos + 1] == '<') {
            v.kind = Value::Dict;
            pos += 2;
            for (;;) {
                skip(pos);
                if (pos + 1 < n && d[pos] == '>' && d[pos + 1] == '>') {
                    pos += 2;
                    break;
                }
                // Keys must be names, so "<< 1 2 >>" fails here.
                Value key = value(pos);
                if (key.kind != Value::Name)
                    fail("damaged dictionary");
                Value item = value(pos);
                // The key's name points into `m_data` and stays valid only while those bytes live.
                v.entries.append({key.name, std::move(item)});
            }
        } else if (c == '[') {
            v.kind = Value::Array;
            ++pos;
            for (;;) {
                skip(pos);
                // An array ends at ']'; an unclosed one fails in the nested value() call at the
                // end of the data.
                if (pos < n && d[pos] == ']') {
                    ++pos;
                    break;
                }
                v.items.append(value(pos));
            }
        } else if (c == '(') {
            // Depth counts nested parentheses and rises to 1 at the opening one. A backslash skips
            // the byte after it, so "\)" does not close the string, and the loop stops just past
            // the matching ')'. The contents are not decoded.
            v.kind = Value::String;
            int depth = 0;
            for (; pos < n; ++pos) {
                if (d[pos] == '\\') {
                    ++pos;
                } else if (d[pos] == '(') {
                    ++depth;
                } else if (d[pos] == ')' && --depth == 0) {
                    ++pos;
                    break;
                }
            }
            if (depth != 0)
                fail("damaged string");
        } else if (c == '<') {
            // A hex string runs to the next '>'. Its digits are neither checked nor decoded.
            v.kind = Value::String;
            const qsizetype close = m_data.indexOf('>', pos);
            if (close < 0)
                fail("damaged string");
            pos = close + 1;
        } else if (c == '/') {
            v.kind = Value::Name;
            qsizetype e = pos + 1;
            while (e < n && !isSpace(d[e]) && !isDelimiter(d[e]))
                ++e;
            v.name = QByteArray::fromRawData(d + pos + 1, e - pos - 1);
            pos = e;
        } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            qsizetype e = pos + 1;
            while (e < n && (d[e] == '.' || (d[e] >= '0' && d[e] <= '9')))
                ++e;
            const QByteArrayView digits = view(pos).first(e - pos);
            v.kind = Value::Number;
            // Most numbers are small whole ones (object numbers, lengths): read straight.
            if (c >= '0' && c <= '9' && digits.size() <= 15 && !digits.contains('.')) {
                qint64 whole = 0;
                for (char digit : digits)
                    whole = whole * 10 + (digit - '0');
                v.number = double(whole);
            } else {
                v.number = digits.toByteArray().toDouble();
            }
            pos = e;
            // "12 0 R" is a reference.
            qsizetype look = pos;
            if (c >= '0' && c <= '9' && !digits.contains('.') && isInteger(look) &&
                isKeyword(look, "R")) {
                v.kind = Value::Ref;
                // The generation number is read past and dropped.
                v.ref = int(v.number);
                pos = look;
            }
        } else if (isDelimiter(c)) {
            // A delimiter that starts no value, such as a lone ')' or '{'.
            fail("unexpected delimiter");
        } else {
            // A bare word such as obj, stream or R. The value of true or false is not kept, only
            // the word in `name`.
            qsizetype e = pos;
            while (e < n && !isSpace(d[e]) && !isDelimiter(d[e]))
                ++e;
            v.name = QByteArray::fromRawData(d + pos, e - pos);
            v.kind = v.name == "null"                        ? Value::Null
                     : v.name == "true" || v.name == "false" ? Value::Bool
                                                             : Value::Keyword;
            pos = e;
        }
        // `end` lies right after the value, before any white space that follows.
        v.end = pos;
        return v;
    }

    // A comment runs from '%' to the end of its line; the line break is then taken as white space.
    void skip(qsizetype &pos) const
    {
        const qsizetype n = m_data.size();
        while (pos < n) {
            if (isSpace(m_data.at(pos))) {
                ++pos;
            } else if (m_data.at(pos) == '%') {
                while (pos < n && m_data.at(pos) != '\n' && m_data.at(pos) != '\r')
                    ++pos;
            } else {
                break;
            }
        }
    }

    /** The bytes from `pos` on, not copied. */
    QByteArrayView view(qsizetype pos) const
    {
        // Clamped, so a position at or past the end gives an empty view, not an out-of-range
        // slice.
        return QByteArrayView(m_data).sliced(std::clamp<qsizetype>(pos, 0, m_data.size()));
    }

private:
    /** Whether an unsigned integer follows `pos`; moves past it when one does. */
    bool isInteger(qsizetype &pos) const
    {
        // Works on a copy and moves `pos` only on success. The digits must end at white space, a
        // delimiter or the end, so "12x" is not an integer.
        qsizetype p = pos;
        skip(p);
        const qsizetype start = p;
        while (p < m_data.size() && m_data.at(p) >= '0' && m_data.at(p) <= '9')
            ++p;
        if (p == start ||
            (p < m_data.size() && !isSpace(m_data.at(p)) && !isDelimiter(m_data.at(p))))
            return false;
        pos = p;
        return true;
    }

    // The word must end at white space, a delimiter or the end, so "Rx" does not count as R.
    bool isKeyword(qsizetype &pos, const char *word) const
    {
        qsizetype p = pos;
        skip(p);
        const qsizetype len = qsizetype(std::strlen(word));
        if (!view(p).startsWith(word))
            return false;
        if (p + len < m_data.size() && !isSpace(m_data.at(p + len)) &&
            !isDelimiter(m_data.at(p + len)))
            return false;
        pos = p + len;
        return true;
    }

    // A reference to the caller's bytes (see the constructor).
    const QByteArray &m_data;
};

/** An object read from a part: its bytes, its value in them, where a stream's data lies. */
struct Object
{
    // The object's bytes from its "N G obj" up to where the next object starts. The value's
    // offsets and names refer to these bytes.
    QByteArray bytes;
    Value value;
    // -1 when the object has no stream; otherwise the offset of the stream's data within `bytes`.
    qsizetype streamBegin = -1;
    qsizetype streamLength = 0;
};

/**
 * One part as QPdfWriter writes it: objects written out in full one after the other (no object
 * streams), a cross-reference table, a trailer. Objects are read one at a time, when asked for.
 */
class Part
{
public:
    // Searches the last 1024 bytes for the final "startxref", reads the offset after it, then
    // parses the classic "xref" table and the trailer dictionary that follows it. Anything out of
    // shape throws a Failure. The device must be open and seekable.
    explicit Part(QIODevice *device) : m_device(device)
    {
        const qint64 size = m_device->size();
        const QByteArray tail = read(std::max<qint64>(0, size - 1024), 1024);
        const qsizetype at = tail.lastIndexOf("startxref");
        if (at < 0)
            fail("no cross-reference table");
        // 9 is the length of "startxref".
        qsizetype pos = at + 9;
        const Value where = Lexer(tail).value(pos);
        // The table's offset must be a number that lies inside the file.
        if (where.kind != Value::Number || where.number < 0 || where.number >= double(size))
            fail("no cross-reference table");
        const qint64 table = qint64(where.number);
        // Everything from the table to the end of the file: the subsections and the trailer.
        const QByteArray xref = read(table, size - table);
        const Lexer lexer(xref);
        pos = 0;
        lexer.skip(pos);
        if (!lexer.view(pos).startsWith("xref"))
            fail("no cross-reference table");
        // Past the 4 bytes of "xref".
        pos += 4;
        // Subsections: first number, count, then 20-byte entries.
        for (;;) {
            lexer.skip(pos);
            if (pos >= xref.size())
                fail("no trailer");
            if (lexer.view(pos).startsWith("trailer"))
                break;
            // Each subsection starts with "first count", for example "0 6" for objects 0 to 5.
            const Value first = lexer.value(pos);
            const Value count = lexer.value(pos);
            if (first.kind != Value::Number || count.kind != Value::Number || first.number < 0 ||
                count.number < 0 || first.number + count.number > 1e8)
                fail("damaged cross-reference table");
            lexer.skip(pos);
            const qsizetype n = qsizetype(count.number);
            const qsizetype from = qsizetype(first.number);
            // Every entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
            // space, 'n' or 'f', then two end-of-line bytes.
            if (pos + n * 20 > xref.size())
                fail("damaged cross-reference table");
            // Numbers not yet met are filled with -1, meaning absent; a later subsection may fill
            // them in.
            if (m_offsets.size() < from + n)
                m_offsets.resize(from + n, -1);
            for (qsizetype i = 0; i < n; ++i) {
                const char *entry = xref.constData() + pos + i * 20;
                // Byte 17 holds the type. Free entries ('f') leave their slot as it was.
                if (entry[17] != 'n')
                    continue;
                qint64 offset = 0;
                // The offset is the entry's first 10 bytes, which must all be digits.
                for (int k = 0; k < 10; ++k) {
                    if (entry[k] < '0' || entry[k] > '9')
                        fail("damaged cross-reference table");
                    offset = offset * 10 + (entry[k] - '0');
                }
                m_offsets[from + i] = offset;
            }
            pos += n * 20;
        }
        // Past the 7 bytes of "trailer".
        pos += 7;
        // The table's bytes are kept with the trailer so that its names, which point into them,
        // stay valid.
        m_trailer.bytes = xref;
        m_trailer.value = lexer.value(pos);
        if (m_trailer.value.kind != Value::Dict)
            fail("no trailer");
        // Each object runs up to the next one, the last up to the table.
        for (qint64 offset : std::as_const(m_offsets)) {
            if (offset >= 0)
                m_starts.push_back(offset);
        }
        m_starts.push_back(table);
        std::sort(m_starts.begin(), m_starts.end());
    }

    // The trailer dictionary, with Root and Info among its entries.
    const Object &trailer() const { return m_trailer; }
    // One more than the highest object number the table lists.
    qsizetype size() const { return m_offsets.size(); }

    // Reads the object's bytes, checks its "number generation obj" head, and reads its value. When
    // "stream" follows, it also locates the data, reading an indirect Length from its own object.
    // The number must not refer to itself. Nothing is cached: each call reads again, through the
    // window.
    Object object(int number)
    {
        if (number < 0 || number >= m_offsets.size() || m_offsets.at(number) < 0)
            fail("missing object");
        const qint64 offset = m_offsets.at(number);
        // The first start above this offset. The table's own offset is among the starts, so only
        // an object at or past the table finds none.
        const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
        if (next == m_starts.cend())
            fail("damaged object");
        Object out;
        out.bytes = read(offset, *next - offset);
        const Lexer lexer(out.bytes);
        qsizetype pos = 0;
        const Value id = lexer.value(pos);
        lexer.value(pos); // generation
        const Value obj = lexer.value(pos);
        // The number must match the one asked for, and the third token must be the keyword obj.
        // The generation is not checked.
        if (id.kind != Value::Number || int(id.number) != number || obj.name != "obj")
            fail("damaged object");
        out.value = lexer.value(pos);
        qsizetype after = pos;
        lexer.skip(after);
        // Past the 6 bytes of "stream".
        if (lexer.view(after).startsWith("stream")) {
            after += 6;
            // The data starts after the end of the keyword's line.
            if (after < out.bytes.size() && out.bytes.at(after) == '\r')
                ++after;
            if (after < out.bytes.size() && out.bytes.at(after) == '\n')
                ++after;
            const Value *length = out.value.get("Length");
            double bytes = -1;
            if (length && length->kind == Value::Number)
                bytes = length->number;
            else if (length && length->kind == Value::Ref && length->ref != number)
                bytes = object(length->ref).value.number;
            // The stream's data must lie within the object's bytes, before the next object begins.
            if (bytes < 0 || after + qsizetype(bytes) > out.bytes.size())
                fail("damaged stream");
            out.streamBegin = after;
            out.streamLength = qsizetype(bytes);
        }
        return out;
    }

private:
    /** The bytes from `at`, read a large window at a time: objects are mostly asked for in the
     * order they lie, and one read each would cost a seek and a system call apiece. */
    QByteArray read(qint64 at, qint64 length)
    {
        // A 1 MiB window. Any request larger than that is read whole.
        constexpr qint64 kWindow = 1 << 20;
        // A range that lies wholly inside the current window is served from it; otherwise a new
        // window is read starting at `at`.
        if (at < m_windowAt || at + length > m_windowAt + m_window.size()) {
            if (!m_device->seek(at))
                fail("unreadable part");
            m_windowAt = at;
            m_window = m_device->read(std::max(length, kWindow));
            // A short read fails. The window is cleared so that no later call is served from a
            // partial one.
            if (m_window.size() < length) {
                m_window.clear();
                fail("unreadable part");
            }
        }
        return m_window.sliced(at - m_windowAt, length);
    }

    // The device is not owned.
    QIODevice *m_device;
    qint64 m_windowAt = 0;
    QByteArray m_window;
    QList<qint64> m_offsets;
    std::vector<qint64> m_starts;
    Object m_trailer;
};

// Fixed notation with two decimals, for example 3 as "3.00".
QByteArray real(double value)
{
    return QByteArray::number(value, 'f', 2);
}

/** Appends `value` as a PDF number with two decimals, as real() writes it. */
void appendReal(QByteArray &out, double value)
{
    // Most values lie well away from a tie between two hundredths: rounded as an integer, which
    // is then the rounding of the exact value, as real() makes it.
    const double hundredths = value * 100;
    // The fast path: away from a tie the nearest integer number of hundredths gives the digits
    // directly. For -3.14 the hundredths are -314, written as "3", ".", "14", then the sign,
    // giving "-3.14". The 1e12 bound keeps the magnitude well inside a qint64.
    const double nearest = std::round(hundredths);
    if (std::abs(hundredths) < 1e12 && std::abs(hundredths - nearest) < 0.49) {
        char buffer[32];
        char *end = buffer + sizeof buffer;
        char *at = end;
        qint64 rest = qint64(std::abs(nearest));
        *--at = char('0' + rest % 10);
        *--at = char('0' + rest / 10 % 10);
        *--at = '.';
        rest /= 100;
        do {
            *--at = char('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (value < 0)
            *--at = '-';
        out.append(at, end - at);
        return;
    }
    // A value just between two (x.125, x.375, ...) goes away from zero, as real() rounds it.
    if (value == 0)
        value = 0; // no "-0.00"
    // Only odd eighths (x.125, x.375, x.625, x.875) are exact binary ties at the second decimal.
    // Moving them one step away from zero makes to_chars round outward, so 0.125 is written
    // "0.13".
    const double eighths = value * 8;
    if (eighths == std::floor(eighths) && std::fmod(eighths, 2) != 0)
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A value too long for the buffer falls back to real().
    if (ec == std::errc())
        out.append(buffer, end - buffer);
    else
        out += real(value);
}

// Decimal digits through to_chars, with no QByteArray temporaries.
void appendInt(QByteArray &out, qint64 value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    Q_UNUSED(ec); // 24 digits always do
    out.append(buffer, end - buffer);
}

// A reference to an object of generation 0, as "7 0 R"; appendRef appends the same text to an
// existing array.
QByteArray ref(int id)
{
    QByteArray out;
    out.reserve(16);
    appendInt(out, id);
    out += " 0 R";
    return out;
}

void appendRef(QByteArray &out, int id)
{
    appendInt(out, id);
    out += " 0 R";
}

/** Whether `key` is one of `keys`. */
bool listed(const QByteArray &key, std::initializer_list<const char *> keys)
{
    // Compares by bytes with each C string in turn.
    return std::any_of(keys.begin(), keys.end(), [&key](const char *k) { return key == k; });
}

/** The joined document as it is written: each object's offset is noted for the table. */
class Writer
{
public:
    // Does not own `out`. It counts the bytes it writes itself, so the offsets it notes are file
    // positions only if the device starts empty.
    explicit Writer(QIODevice *out) : m_out(out) {}

    void write(const char *data, qsizetype size)
    {
        // A short write fails with the device's own error text.
        if (m_out->write(data, size) != size)
            throw Failure{m_out->errorString()};
        m_offset += size;
    }
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }

    // Notes the current offset as object `id`'s place in the table, then writes its "id 0 obj"
    // head. Beginning the same number twice keeps only the later offset.
    void begin(int id)
    {
        if (m_offsets.size() <= id)
            m_offsets.resize(id + 1, -1);
        m_offsets[id] = m_offset;
        QByteArray head;
        head.reserve(24);
        appendInt(head, id);
        head += " 0 obj\n";
        write(head);
    }
    void end() { write("\nendobj\n", 8); }

    // Writes the table for the numbers 1 to size - 1, and every one of them must have been begun.
    // Entry 0 is the usual free head of the list.
    void finish(int size, const QByteArray &trailer)
    {
        const qint64 table = m_offset;
        QByteArray out = "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
        out.reserve(out.size() + qsizetype(size) * 20 + trailer.size() + 64);
        for (int id = 1; id < size; ++id) {
            const qint64 at = id < m_offsets.size() ? m_offsets.at(id) : -1;
            if (at < 0)
                throw Failure{QStringLiteral("object %1 not written").arg(id)};
            char entry[21] = "0000000000 00000 n \n";
            qint64 rest = at;
            // The digits are filled in from the right over the zeros, so offset 1234 gives
            // "0000001234 00000 n \n". Anything left over after 10 digits is an offset of 10^10 or
            // more.
            for (int k = 9; k >= 0 && rest > 0; --k, rest /= 10)
                entry[k] = char('0' + rest % 10);
            if (rest > 0)
                throw Failure{QStringLiteral("document too large")};
            out.append(entry, 20);
        }
        // startxref gives the offset at which "xref" itself begins.
        out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
        write(out);
    }

private:
    QIODevice *m_out;
    // Every byte written so far; the next object's offset.
    qint64 m_offset = 0;
    QList<qint64> m_offsets;
};

/** A PDF string: bytes in parentheses, or UTF-16 with its mark in hex when ASCII will not do. */
QByteArray pdfString(const QString &text)
{
    // Only printable ASCII, 0x20 to 0x7e, can be written as a literal string.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QByteArray out = "(";
        for (QChar c : text) {
            // Parentheses and backslashes are escaped so the string stays balanced.
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\'))
                out += '\\';
            out += char(c.unicode());
        }
        return out + ')';
    }
    // A byte-order mark and then big-endian UTF-16 code units, in hex. For example "é" gives
    // <feff00e9>.
    QByteArray utf16 = "\xfe\xff";
    for (QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xff);
    }
    return '<' + utf16.toHex() + '>';
}

/** A page of a part: its object, its size, and what it inherits from its page tree. */
struct PageIn
{
    // `id` is the page's number within its part. `box` holds its MediaBox numbers: left, bottom,
    // right, top.
    int id = 0;
    std::array<double, 4> box{};
    /** Each inherited value with the bytes of the node it is written in. */
    QList<std::pair<QByteArray, Object>> inherited;
};

// Walks the page tree depth first, appending the leaves to `pages` in reading order. `seen` and
// the depth limit stop cycles and runaway nesting. `inherited` is passed by value, so a subtree's
// values never reach its siblings.
void collectPages(Part &part, int id, QList<std::pair<QByteArray, Object>> inherited,
                  QList<PageIn> &pages, QSet<int> &seen, int depth)
{
    if (seen.contains(id) || depth > 64)
        fail("damaged page tree");
    seen.insert(id);
    const Object node = part.object(id);
    if (node.value.kind != Value::Dict)
        fail("damaged page tree");
    const Value *kids = node.value.get("Kids");
    // Only nodes with Kids add inherited values. A nearer node's value replaces one from higher
    // up.
    for (const char *key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
        const Value *v = node.value.get(key);
        if (!v || !kids)
            continue; // a page's own values are read with it
        inherited.erase(std::remove_if(inherited.begin(), inherited.end(),
                                       [key](const auto &e) { return e.first == key; }),
                        inherited.end());
        // The value keeps the bytes of the node it was read from, which rewrite() needs later.
        inherited.append({key, Object{node.bytes, *v, -1, 0}});
    }
    if (!kids) {
        PageIn page{id, {}, inherited};
        // The page's own MediaBox comes first; an inherited one is used only when the page has
        // none.
        const Value *box = node.value.get("MediaBox");
        for (const auto &[key, object] : std::as_const(inherited)) {
            if (!box && key == "MediaBox")
                box = &object.value;
        }
        if (!box || box->kind != Value::Array || box->items.size() != 4)
            fail("page without size");
        for (int k = 0; k < 4; ++k)
            page.box[size_t(k)] = box->items.at(k).number;
        pages.append(std::move(page));
        return;
    }
    if (kids->kind != Value::Array)
        fail("damaged page tree");
    for (const Value &kid : kids->items) {
        if (kid.kind != Value::Ref)
            fail("damaged page tree");
        // Each kid inherits a copy of the values gathered so far.
        collectPages(part, kid.ref, inherited, pages, seen, depth + 1);
    }
}

/** The references inside `v`, in the order they are written. */
void references(const Value &v, QList<const Value *> &out)
{
    // Any value fills at most one of `items` and `entries`, so this depth-first walk meets
    // references in the order their text appears. rewrite() relies on that order.
    if (v.kind == Value::Ref)
        out.append(&v);
    for (const Value &item : v.items)
        references(item, out);
    for (const auto &entry : v.entries)
        references(entry.second, out);
}

} // namespace

// `parts` are the part PDFs. Each entry of `order` is one joined page made of one or more pieces,
// each a page of a part. Destinations and links name the joined pages by their index in `order`.
// Returns false with `error` set when anything fails.
bool join(const QList<QIODevice *> &parts, const QList<QList<PdfPageRef>> &order,
          const QList<PdfDestination> &destinations, const QList<PdfLink> &links,
          const QString &author, QIODevice *out, QString *error)
{
    // Nothing to join is reported as an error rather than written as an empty document.
    if (parts.isEmpty() || order.isEmpty()) {
        if (error)
            *error = QStringLiteral("no pages");
        return false;
    }
    try {
        // Reserved up front so the vector is not reallocated while the parts are added.
        std::vector<Part> readers;
        readers.reserve(size_t(parts.size()));
        QList<QList<PageIn>> partPages;
        std::vector<std::pair<int, int>> trees; // each part's catalogue and page tree
        for (QIODevice *device : parts) {
            readers.emplace_back(device);
            Part &part = readers.back();
            // Trailer Root leads to the catalogue, and its Pages to the page tree.
            const Value *root = part.trailer().value.get("Root");
            if (!root || root->kind != Value::Ref)
                fail("no catalogue");
            const Object catalog = part.object(root->ref);
            const Value *tree = catalog.value.get("Pages");
            if (!tree || tree->kind != Value::Ref)
                fail("no pages");
            trees.emplace_back(root->ref, tree->ref);
            QList<PageIn> pages;
            QSet<int> seen;
            collectPages(part, tree->ref, {}, pages, seen, 0);
            partPages.append(pages);
        }

        // Numbers in the joined document: its own objects first, each page's next.
        int next = 1;
        // The joined document's own objects are fixed at numbers 1 to 5.
        const int catalogId = next++;
        const int treeId = next++;
        const int namesId = next++;
        const int borderId = next++;
        const int infoId = next++;
        // One number per joined page. With three pages these are 6, 7 and 8, and `next` is then 9.
        std::vector<int> pageIds(size_t(order.size()));
        for (int &id : pageIds)
            id = next++;
        // The objects of each part, numbered as they are first met; a part's catalogue and
        // page tree become the joined document's.
        std::vector<std::vector<int>> renumbered(readers.size());
        // The old numbers, per part, that have been given a new number but are not yet written.
        std::vector<std::vector<int>> pending(readers.size());
        for (size_t p = 0; p < readers.size(); ++p) {
            // 0 means not yet numbered.
            renumbered[p].assign(size_t(readers[p].size()), 0);
            // Any reference to a part's catalogue or page tree is written as one to the joined
            // ones.
            renumbered[p].at(size_t(trees[p].first)) = catalogId;
            renumbered[p].at(size_t(trees[p].second)) = treeId;
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order.at(i).isEmpty())
                fail("missing page");
            for (const PdfPageRef &r : order.at(i)) {
                if (r.part < 0 || r.part >= partPages.size() || r.index < 0 ||
                    r.index >= partPages.at(r.part).size())
                    fail("missing page");
                const int old = partPages.at(r.part).at(r.index).id;
                // Every piece's page object takes its joined page's number. A part page used by
                // two joined pages keeps the later number.
                renumbered[size_t(r.part)].at(size_t(old)) = pageIds[size_t(i)];
            }
        }
        // Numbers an object the first time it is referred to and queues it for drain(). Later
        // references get the same number, so each object is written only once.
        const auto idFor = [&](size_t part, int old) {
            if (old < 0 || size_t(old) >= renumbered[part].size())
                fail("missing object");
            int &id = renumbered[part][size_t(old)];
            if (id == 0) {
                id = next++;
                pending[part].push_back(old);
            }
            return id;
        };
        // `v`, one of `bytes`, written again with the part's references renumbered; the
        // reference `direct`, if any, is written as the number `number` instead.
        QList<const Value *> refs;
        // Copies the value's text, splicing a new reference in place of each old one. With
        // `direct`, a stream's Length reference becomes its plain length, so that length object is
        // not pulled in through this reference.
        const auto rewrite = [&](size_t part, const QByteArray &bytes, const Value &v,
                                 const Value *direct = nullptr, qsizetype number = 0) {
            refs.clear();
            references(v, refs);
            QByteArray text;
            // A guess at the size: the old text plus room for longer numbers.
            text.reserve(v.end - v.begin + 8 * refs.size());
            qsizetype at = v.begin;
            for (const Value *r : std::as_const(refs)) {
                text += QByteArrayView(bytes).sliced(at, r->begin - at);
                if (r == direct)
                    appendInt(text, number);
                else
                    appendRef(text, idFor(part, r->ref));
                // The copy resumes after the old "N G R".
                at = r->end;
            }
            text += QByteArrayView(bytes).sliced(at, v.end - at);
            return text;
        };
        // A joined page's size is that of its first piece.
        const auto pageOf = [&](const PdfPageRef &r) -> const PageIn & {
            return partPages.at(r.part).at(r.index);
        };
        const auto boxOf = [&](int page) -> const std::array<double, 4> & {
            return pageOf(order.at(page).first()).box;
        };

        // Named destinations: one flat, sorted list. Each name's jump, which the links to it
        // share, is numbered when the first of them is met (0 until then).
        QHash<QString, int> jumps;
        // Destinations on pages outside `order` are dropped, and for a repeated name only the
        // first counts.
        jumps.reserve(destinations.size());
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        entries.reserve(size_t(destinations.size()));
        for (const PdfDestination &d : destinations) {
            if (d.page < 0 || d.page >= order.size())
                continue;
            const qsizetype known = jumps.size();
            jumps.emplace(d.name, 0);
            if (jumps.size() == known)
                continue; // the first of a name counts
            // PDF counts upwards from the bottom of the page.
            const auto &box = boxOf(d.page);
            QByteArray where = "[";
            appendRef(where, pageIds[size_t(d.page)]);
            where += " /XYZ ";
            appendReal(where, box[0] + d.left);
            where += ' ';
            appendReal(where, box[3] - d.top);
            where += " null]";
            entries.emplace_back(d.name.toUtf8(), std::move(where));
        }
        // A Names array must be sorted by key. The UTF-8 bytes are compared, which here matches
        // the byte order of the strings written.
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });

        // Each link an annotation of its page, with the jump it makes.
        struct Annotation
        {
            // `id` is the annotation's number, `jump` that of its GoTo action, and `link` the link
            // drawn.
            int id;
            int jump;
            const PdfLink *link;
        };
        // The annotation numbers of each joined page, for its Annots array.
        std::vector<QList<int>> annots(size_t(order.size()));
        std::vector<Annotation> annotations;
        annotations.reserve(size_t(links.size()));
        std::vector<std::pair<int, const QString *>> jumpNames; // in the order of their numbers
        // Links on pages out of range or to names with no destination are skipped. A jump gets its
        // number from the first link that uses it, so only jumps that some link makes are written.
        for (const PdfLink &link : links) {
            if (link.page < 0 || link.page >= order.size())
                continue;
            const auto jump = jumps.find(link.name);
            if (jump == jumps.end())
                continue;
            if (*jump == 0) {
                *jump = next++;
                jumpNames.emplace_back(*jump, &link.name);
            }
            const int id = next++;
            annots[size_t(link.page)].append(id);
            annotations.push_back(Annotation{id, *jump, &link});
        }

        Writer w(out);
        // Writes every object met and not yet written, and what it refers to in turn.
        const auto drain = [&] {
            for (size_t part = 0; part < readers.size(); ++part) {
                while (!pending[part].empty()) {
                    const int old = pending[part].back();
                    pending[part].pop_back();
                    const Object o = readers[part].object(old);
                    w.begin(renumbered[part][size_t(old)]);
                    // A stream's length is known by now: written in place, its object of
                    // its own need not be read again and copied.
                    const Value *length = o.streamBegin >= 0 ? o.value.get("Length") : nullptr;
                    if (length && length->kind != Value::Ref)
                        length = nullptr;
                    w.write(rewrite(part, o.bytes, o.value, length, o.streamLength));
                    if (o.streamBegin >= 0) {
                        // The stream's data is copied unchanged, still encoded as its Filter says.
                        w.write("\nstream\n", 8);
                        w.write(o.bytes.constData() + o.streamBegin, o.streamLength);
                        w.write("\nendstream", 10);
                    }
                    w.end();
                }
            }
        };
        // The bytes above 127 on the second line mark the file as binary.
        w.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        // A page's own values, those of its first piece, rewritten: all but those replaced.
        const auto pageValues = [&](const PdfPageRef &r, const Object &o,
                                    std::initializer_list<const char *> skip) {
            QByteArray dict;
            for (const auto &[key, value] : o.value.entries) {
                if (!listed(key, skip))
                    dict += "\n/" + key + ' ' + rewrite(size_t(r.part), o.bytes, value);
            }
            for (const auto &[key, from] : pageOf(r).inherited) {
                if (!listed(key, skip) && !o.value.get(key))
                    dict += "\n/" + key + ' ' + rewrite(size_t(r.part), from.bytes, from.value);
            }
            return dict;
        };
        // A stream of the joined document.
        const auto writeStream = [&](int id, const QByteArray &dict, const char *data,
                                     qsizetype size) {
            w.begin(id);
            w.write("<<" + dict + "\n/Length " + QByteArray::number(size) + "\n>>\nstream\n");
            w.write(data, size);
            w.write("\nendstream", 10);
            w.end();
        };
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QList<PdfPageRef> &pieces = order.at(i);
            // Every page's parent is the joined page tree.
            QByteArray dict = "<<\n/Type /Page\n/Parent " + ref(treeId);
            // A page of one piece keeps its own dictionary, except Type, Parent and Annots, which
            // are written here.
            if (pieces.size() == 1) {
                const PdfPageRef &r = pieces.first();
                dict += pageValues(r, readers[size_t(r.part)].object(pageOf(r).id),
                                   {"Type", "Parent", "Annots"});
            } else {
                // Each piece becomes a form drawn in turn on the page, its content stream copied
                // as it is: the pieces' resources may share names, a form's are its own.
                const auto &box = boxOf(int(i));
                // The first piece's box as an array, for example "[0 0 595 842]"; the final space
                // becomes the closing bracket.
                QByteArray bbox = "[";
                for (double v : box)
                    bbox += QByteArray::number(v) + ' ';
                bbox[bbox.size() - 1] = ']';
                QByteArray forms;
                QByteArray draw;
                for (qsizetype k = 0; k < pieces.size(); ++k) {
                    const PdfPageRef &r = pieces.at(k);
                    const size_t part = size_t(r.part);
                    const Object o = readers[part].object(pageOf(r).id);
                    // Each piece must have exactly one content stream, given as a reference; an
                    // array of streams fails.
                    const Value *contents = o.value.get("Contents");
                    if (!contents || contents->kind != Value::Ref)
                        fail("page without one content stream");
                    const Object stream = readers[part].object(contents->ref);
                    if (stream.streamBegin < 0)
                        fail("page without one content stream");
                    // The form takes the page's Resources and its other entries, but not its place
                    // or size on the page.
                    QByteArray formDict = "\n/Type /XObject\n/Subtype /Form\n/BBox " + bbox;
                    formDict += pageValues(
                        r, o,
                        {"Type", "Parent", "Annots", "Contents", "MediaBox", "CropBox", "Rotate"});
                    // The stream's Filter and DecodeParms go with its data, so the form decodes it
                    // as the page did.
                    for (const char *key : {"Filter", "DecodeParms"}) {
                        if (const Value *v = stream.value.get(key))
                            formDict +=
                                "\n/" + QByteArray(key) + ' ' + rewrite(part, stream.bytes, *v);
                    }
                    const int form = next++;
                    writeStream(form, formDict, stream.bytes.constData() + stream.streamBegin,
                                stream.streamLength);
                    // Forms named /P0, /P1 and so on are drawn in the pieces' order, each inside q
                    // and Q so no graphics state carries over to the next piece.
                    const QByteArray name = "/P" + QByteArray::number(k);
                    forms += ' ' + name + ' ' + ref(form);
                    draw += "q " + name + " Do Q\n";
                }
                const int content = next++;
                writeStream(content, QByteArray(), draw.constData(), draw.size());
                // The page's only resources are the forms; its content stream draws them in turn.
                dict += "\n/MediaBox " + bbox + "\n/Resources << /XObject <<" + forms +
                        " >> >>\n/Contents " + ref(content);
            }
            // The links of this page, numbered earlier and written after all the pages.
            if (!annots[size_t(i)].isEmpty()) {
                dict += "\n/Annots [";
                for (int id : annots[size_t(i)]) {
                    dict += ' ';
                    appendRef(dict, id);
                }
                dict += " ]";
            }
            // The page object comes after its forms. Its number was fixed up front, so its place
            // in the file does not matter.
            w.begin(pageIds[size_t(i)]);
            w.write(dict + "\n>>");
            w.end();
            drain(); // what the page uses, while it is fresh
        }

        // One border array shared by every link annotation, so none draws a visible border.
        w.begin(borderId);
        w.write("[0 0 0]", 7);
        w.end();
        // Each jump is a GoTo action to a named destination, shared by all the links to that name.
        for (const auto &[id, name] : jumpNames) {
            w.begin(id);
            w.write("<< /S /GoTo /D " + pdfString(*name) + " >>");
            w.end();
        }
        QByteArray annotation;
        for (const Annotation &a : annotations) {
            // Link boxes are measured from the page's top-left, PDF from its bottom. With box [0 0
            // 595 842] and a rect at left 50, top 100, 200 wide and 12 high, the annotation gets
            // [50.00 730.00 250.00 742.00].
            const auto &box = boxOf(a.link->page);
            const QRectF &rect = a.link->box;
            annotation = "<< /Type /Annot /Subtype /Link /Rect [";
            appendReal(annotation, box[0] + rect.left());
            annotation += ' ';
            appendReal(annotation, box[3] - rect.bottom());
            annotation += ' ';
            appendReal(annotation, box[0] + rect.right());
            annotation += ' ';
            appendReal(annotation, box[3] - rect.top());
            annotation += "] /Border ";
            appendRef(annotation, borderId);
            annotation += " /A ";
            appendRef(annotation, a.jump);
            annotation += " >>";
            w.begin(a.id);
            w.write(annotation);
            w.end();
        }
        // One flat Names array, already sorted, with no Kids tree.
        QByteArray names = "<< /Names [";
        for (const auto &[name, where] : entries) {
            names += '\n';
            names += pdfString(QString::fromUtf8(name));
            names += ' ';
            names += where;
        }
        w.begin(namesId);
        w.write(names + "\n] >>");
        w.end();
        QByteArray kids;
        kids.reserve(qsizetype(pageIds.size()) * 12);
        // The kids in the order of `order`; Count is the number of joined pages.
        for (int id : pageIds) {
            kids += ' ';
            appendRef(kids, id);
        }
        w.begin(treeId);
        w.write("<< /Type /Pages /Count " + QByteArray::number(order.size()) + " /Kids [" + kids +
                " ] >>");
        w.end();

        // The first part's catalogue and information, with the destinations and the author.
        Part &first = readers.front();
        // Only the first part's catalogue is carried over. Its Type, Pages and Names give way to
        // the joined ones.
        const Object catalog = first.object(trees.front().first);
        QByteArray catalogText = "<<\n/Type /Catalog\n/Pages " + ref(treeId) +
                                 "\n/Names << /Dests " + ref(namesId) + " >>";
        for (const auto &[key, value] : catalog.value.entries) {
            if (key != "Type" && key != "Pages" && key != "Names")
                catalogText += "\n/" + key + ' ' + rewrite(0, catalog.bytes, value);
        }
        QByteArray infoText = "<<";
        // Only the first part's information is carried over. Its Author is replaced when `author`
        // is not blank, and kept otherwise.
        if (const Value *info = first.trailer().value.get("Info");
            info && info->kind == Value::Ref) {
            const Object dict = first.object(info->ref);
            for (const auto &[key, value] : dict.value.entries) {
                if (key != "Author" || author.trimmed().isEmpty())
                    infoText += "\n/" + key + ' ' + rewrite(0, dict.bytes, value);
            }
        }
        if (!author.trimmed().isEmpty())
            infoText += "\n/Author " + pdfString(author);
        w.begin(catalogId);
        w.write(catalogText + "\n>>");
        w.end();
        w.begin(infoId);
        w.write(infoText + "\n>>");
        w.end();
        drain(); // what these two bring along
        // `next` is one past the last number given out, so every number below it must have been
        // written by now, or finish() fails.
        w.finish(next, "<< /Size " + QByteArray::number(next) + " /Root " + ref(catalogId) +
                           " /Info " + ref(infoId) + " >>");
        return true;
    } catch (const Failure &f) {
        if (error)
            *error = f.why;
        return false;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace pdflinks
