#pragma once

#include <QByteArray>
#include <QString>

/**
 * Reads the lines of a Windows-1252 (or UTF-8) text held in memory. A line runs up to an LF; a CR
 * right before the LF belongs to the line end and a CR anywhere else is dropped, so files with CR
 * LF, LF or stray CR characters all read alike.
 */
class LineReader
{
public:
    /** Reads from bytes it keeps. */
    explicit LineReader(QByteArray data)
        : m_owned(std::move(data)), m_data(m_owned.constData()), m_size(m_owned.size())
    {}
    /** Reads from bytes the caller keeps alive, such as a mapped file. */
    LineReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    /** From now on decodes lines as UTF-8 instead of Windows-1252. */
    void setUtf8(bool utf8) { m_utf8 = utf8; }
    /** Reads the next line into `line`; false (and `line` empty) when the text has ended. */
    bool readLine(QString &line);
    /** Moves past the next line without decoding it; false when the text has ended. */
    bool skipLine()
    {
        const char *start = nullptr;
        qsizetype len = 0;
        return nextLine(start, len);
    }
    /** Where a block of lines lies, found without decoding it. */
    struct Span
    {
        qsizetype from = 0;
        qsizetype to = 0;
        /** The bytes of its lines, line ends left out. */
        qsizetype bytes = 0;
        int lines = 0;
        bool utf8 = false;
    };
    /**
     * Finds the lines up to the one that is exactly `terminator` (ASCII) and moves past it,
     * decoding nothing; false when the text ends first (the span then runs to the end).
     */
    bool scanBlock(QLatin1StringView terminator, Span &span);
    /**
     * The lines of `span` decoded and joined with `separator` (ASCII, may be empty), as readLine
     * and appending would give them, without a string per line. Reads
     * only the span's bytes, so several threads may decode spans of one reader at once.
     */
    QString decodeBlock(const Span &span, QLatin1StringView separator) const;
    /** With setReleaseRead, lets the system drop the pages wholly inside [from, to). */
    void release(qsizetype from, qsizetype to) const;
    /** Number of lines read so far. */
    int lineNumber() const { return m_line; }
    /**
     * Lets the system drop the pages of a mapped file once read: a large book then never holds
     * its whole file and its text in memory at once.
     */
    void setReleaseRead(bool release) { m_release = release; }

private:
    /** The next line's bytes, CR of the line end excluded; advances past it. */
    bool nextLine(const char *&start, qsizetype &len);
    void releaseRead();

    QByteArray m_owned;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qsizetype m_released = 0;
    int m_line = 0;
    bool m_utf8 = false;
    bool m_release = false;
};
