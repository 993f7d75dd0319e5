#include "core/text/linereader.h"

#include "core/text/win1252.h"

#include <QtGlobal>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

/** Equal to an ASCII line once stray CR bytes, which reading drops, are left out. */
bool sameLine(const char *start, qsizetype len, QLatin1StringView line)
{
    if (len == line.size())
        return std::memcmp(start, line.data(), size_t(len)) == 0;
    if (len < line.size() || std::memchr(start, '\r', size_t(len)) == nullptr)
        return false;
    qsizetype k = 0;
    for (qsizetype i = 0; i < len; ++i) {
        if (start[i] == '\r')
            continue;
        if (k == line.size() || start[i] != line[k].toLatin1())
            return false;
        ++k;
    }
    return k == line.size();
}

/** Appends decoded Windows-1252 bytes, stray CR bytes left out. */
void appendDecoded(QString &text, const char *start, qsizetype len)
{
    const qsizetype at = text.size();
    text.resize(at + len);
    char16_t *dst = reinterpret_cast<char16_t *>(text.data()) + at;
    const char16_t *const first = dst;
    win1252::decodeInto(start, len, dst);
    if (std::memchr(start, '\r', size_t(len)) != nullptr) {
        char16_t *out = dst;
        for (qsizetype i = 0; i < len; ++i) {
            if (dst[i] != u'\r')
                *out++ = dst[i];
        }
        text.resize(at + (out - first));
    }
}

/** The line of `data` starting at `pos`, up to `end` at most, CR of its line end excluded;
 * returns where the next line starts. */
qsizetype splitLine(const char *data, qsizetype pos, qsizetype end, const char *&start,
                    qsizetype &len)
{
    const auto *lf = static_cast<const char *>(std::memchr(data + pos, '\n', size_t(end - pos)));
    start = data + pos;
    len = (lf ? lf - data : end) - pos;
    if (lf && len > 0 && start[len - 1] == '\r')
        --len; // the CR of a CR LF line end
    return lf ? lf - data + 1 : end;
}

/** One line's bytes as text; a stray CR inside it is dropped. */
QString decodedLine(const char *start, qsizetype len, bool utf8)
{
    QString line = utf8 ? QString::fromUtf8(start, len) : win1252::decode(start, len);
    if (std::memchr(start, '\r', size_t(len)) != nullptr)
        line.remove(QLatin1Char('\r'));
    return line;
}

} // namespace

bool LineReader::nextLine(const char *&start, qsizetype &len)
{
    if (atEnd())
        return false;
    m_pos = splitLine(m_data, m_pos, m_size, start, len);
    ++m_line;
    return true;
}

bool LineReader::readLine(QString &line)
{
    const char *start = nullptr;
    qsizetype len = 0;
    if (!nextLine(start, len)) {
        line.clear();
        return false;
    }
    line = decodedLine(start, len, m_utf8);
    releaseRead();
    return true;
}

bool LineReader::scanBlock(QLatin1StringView terminator, Span &span)
{
    span = Span();
    span.from = m_pos;
    span.utf8 = m_utf8;
    const char *start = nullptr;
    qsizetype len = 0;
    while (true) {
        const qsizetype lineStart = m_pos;
        if (!nextLine(start, len)) {
            span.to = m_size;
            return false;
        }
        if (sameLine(start, len, terminator)) {
            span.to = lineStart;
            releaseRead();
            return true;
        }
        span.bytes += len;
        ++span.lines;
    }
}

QString LineReader::decodeBlock(const Span &span, QLatin1StringView separator) const
{
    QString text;
    // Sized once, from what the scan counted.
    if (!span.utf8)
        text.reserve(span.bytes + qsizetype(span.lines) * separator.size());
    qsizetype pos = span.from;
    const char *start = nullptr;
    qsizetype len = 0;
    for (int i = 0; i < span.lines; ++i) {
        pos = splitLine(m_data, pos, span.to, start, len);
        if (i > 0)
            text += separator;
        // Line by line: a UTF-8 sequence cut at a line end stays as broken as readLine finds it.
        if (span.utf8)
            text += decodedLine(start, len, true);
        else
            appendDecoded(text, start, len);
    }
    return text;
}

void LineReader::release(qsizetype from, qsizetype to) const
{
#ifdef Q_OS_UNIX
    if (!m_release)
        return;
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    // A page another thread still reads is only read in again from the file.
    const qsizetype first = (from + page - 1) / page * page;
    const qsizetype last = to / page * page;
    if (last > first)
        ::madvise(const_cast<char *>(m_data) + first, size_t(last - first), MADV_DONTNEED);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

void LineReader::releaseRead()
{
#ifdef Q_OS_UNIX
    if (!m_release)
        return;
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    constexpr qsizetype kStep = qsizetype(8) << 20;
    // The pages wholly behind the reader; those of a mapped file are read again if touched.
    const qsizetype upTo = (m_pos / page) * page;
    if (upTo - m_released < kStep)
        return;
    ::madvise(const_cast<char *>(m_data) + m_released, size_t(upTo - m_released), MADV_DONTNEED);
    m_released = upTo;
#endif
}
