#include "jsonwriter.h"

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_needComma)
        m_out.append(',');
    if (m_depth > 0) {
        m_out.append('\n');
        m_out.append(qsizetype(m_depth) * 2, ' ');
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    ++m_depth;
    m_needComma = false;
}

void JsonWriter::endObject()
{
    --m_depth;
    if (!m_out.endsWith('{')) {
        m_out.append('\n');
        m_out.append(qsizetype(m_depth) * 2, ' ');
    }
    m_out.append('}');
    m_needComma = true;
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    ++m_depth;
    m_needComma = false;
}

void JsonWriter::endArray()
{
    --m_depth;
    if (!m_out.endsWith('[')) {
        m_out.append('\n');
        m_out.append(qsizetype(m_depth) * 2, ' ');
    }
    m_out.append(']');
    m_needComma = true;
}

void JsonWriter::key(const QString &name)
{
    value(name);
    m_out.append(": ");
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    separate();
    m_out.append('"');
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    qsizetype done = 0;
    // Characters that need no escape go out in stretches, each encoded at once.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > done)
            m_out.append(QStringView(src + done, upTo - done).toUtf8());
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u >= 0x20 && u != '"' && u != '\\' && !QChar::isSurrogate(u))
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            ++i;
            continue;
        }
        flush(i);
        done = i + 1;
        switch (u) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default:
            m_out.append("\\u");
            m_out.append(QByteArray::number(int(u), 16).rightJustified(4, '0'));
        }
    }
    flush(n);
    m_out.append('"');
    m_needComma = true;
}

void JsonWriter::value(qint64 number)
{
    separate();
    m_out.append(QByteArray::number(number));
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
