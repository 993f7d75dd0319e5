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
    if (std::memchr(start, '\r', len) == nullptr) {
        line = win1252::decode(start, len);
        return true;
    }
    QByteArray kept;
    kept.reserve(len);
    for (qsizetype i = 0; i < len; ++i) {
        if (start[i] != '\r')
            kept.append(start[i]);
    }
    line = win1252::decode(kept);
    return true;
}
