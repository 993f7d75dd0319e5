#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

/**
 * A small streaming JSON writer that keeps members in the order they are written (QJsonObject
 * sorts them), so the dump reads in the book's own order.
 */
class JsonWriter
{
public:
    /** With a sink the text goes out in large pieces as it is written, not all at the end. */
    explicit JsonWriter(FILE *sink = nullptr) : m_sink(sink) {}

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
    /**
     * Makes this writer write one value inside another writer's array at `depth`, a sibling
     * before it when `afterSibling`: its data() then goes to that writer through raw().
     */
    void beginPart(int depth, bool afterSibling);
    /** A value written by a writer made with beginPart(), as if written here. */
    void raw(const QByteArray &part);
    /** Writes what is still held to the sink, then a line end. */
    void finish();

    /** The text written so far (without a sink: all of it). */
    const QByteArray &data() const { return m_out; }

private:
    void separate();
    /** A line end and the indent of the current depth. */
    void newLine();
    void close(char bracket);
    void appendString(QStringView text);
    void spill();
    /** Hands the text so far to the sink. */
    void write();
    QByteArray m_out;
    FILE *m_sink = nullptr;
    bool m_needComma = false;
    bool m_afterKey = false;
    bool m_justOpened = false;
    int m_depth = 0;
};
