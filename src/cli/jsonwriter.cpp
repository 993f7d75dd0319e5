#include "cli/jsonwriter.h"

#include "cli/clicommon.h"

#include "core/text/win1252.h"

void JsonWriter::separate()
{
    m_justOpened = false;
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

void JsonWriter::write()
{
    if (m_sink == stdout)
        cli::writeOut(m_out.constData(), size_t(m_out.size()));
    else
        std::fwrite(m_out.constData(), 1, size_t(m_out.size()), m_sink);
}

void JsonWriter::spill()
{
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    if (m_sink && m_out.size() >= kPiece) {
        write();
        m_out.resize(0); // keeps the buffer for the next piece
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    ++m_depth;
    m_needComma = false;
    m_justOpened = true;
}

void JsonWriter::close(char bracket)
{
    --m_depth;
    if (!m_justOpened) {
        m_out.append('\n');
        m_out.append(qsizetype(m_depth) * 2, ' ');
    }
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

void JsonWriter::finish()
{
    m_out.append('\n');
    if (m_sink) {
        write();
        m_out.clear();
    }
}

void JsonWriter::appendUtf8(QStringView text)
{
    // Nearly all text is ASCII: copied byte for byte, the rest through Qt's encoder.
    const qsizetype ascii = win1252::asciiPrefix(text);
    if (ascii == text.size()) {
        win1252::append(m_out, text);
        return;
    }
    m_out.append(text.toUtf8());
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
    const auto *src = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype done = 0;
    // Characters that need no escape go out in stretches, each encoded at once.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > done)
            appendUtf8(QStringView(src + done, upTo - done));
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
