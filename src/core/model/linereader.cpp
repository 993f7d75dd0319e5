#include "linereader.h"

#include "win1252.h"

#include <cstring>

bool LineReader::readLine(QString &line)
{
    if (atEnd()) {
        line.clear();
        return false;
    }
    const char *base = m_data;
    const qsizetype size = m_size;
    const auto *lf = static_cast<const char *>(std::memchr(base + m_pos, '\n', size - m_pos));
    const qsizetype end = lf ? lf - base : size;
    const char *start = base + m_pos;
    qsizetype len = end - m_pos;
    m_pos = lf ? end + 1 : size;
    ++m_line;
    if (lf && len > 0 && start[len - 1] == '\r')
        --len; // the CR of a CR LF line end
    line = m_utf8 ? QString::fromUtf8(start, len) : win1252::decode(start, len);
    if (std::memchr(start, '\r', size_t(len)) != nullptr)
        line.remove(QLatin1Char('\r')); // a stray CR inside a line is dropped
    return true;
}
