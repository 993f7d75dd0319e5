#pragma once

#include <QByteArray>
#include <QString>

/**
 * A small streaming JSON writer that keeps members in the order they are written (QJsonObject
 * sorts them), so the dump reads in the book's own order.
 */
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /** Starts a member of the current object; its value follows. */
    void key(const QString &name);
    void value(const QString &text);
    void value(qint64 number);
    void value(bool flag);
    void null();

    const QByteArray &data() const { return m_out; }

private:
    void separate();
    QByteArray m_out;
    bool m_needComma = false;
    bool m_afterKey = false;
    int m_depth = 0;
};
