#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/** What the conversion of a plain-text gamebook is asked to do. */
struct ImportOptions
{
    /**
     * Link phrases, tried in this order; lower case, as only A to Z of the text are lowered. A
     * phrase written after "!" is an exclusion: an occurrence of a link phrase that overlaps it
     * stays as written ("!igual al número" spares "igual al número 6" from "al número").
     */
    QStringList phrases;
    /** How many characters after a phrase are searched for the number. */
    int window = 3;
    /** Join the lines of a paragraph with blanks instead of line breaks. */
    bool joinLines = false;
    /** The link symbols written around each number and declared in the header. */
    QChar linkIn = QLatin1Char('<');
    QChar linkOut = QLatin1Char('>');
    /** Thousands separator of the total in the results. */
    QString groupSeparator = QStringLiteral(".");
};

/** What a conversion produced. */
struct ImportResult
{
    /** False when the text is no gamebook (its first line is no number line). */
    bool ok = false;
    /** The translated reason when not ok. */
    QString error;
    /** The book file's bytes. */
    QByteArray book;
    /** The log: paragraph numbers and link notes as met, then the results when ok. */
    QStringList log;
    /** Links converted by each phrase, in list order; for an exclusion, the occurrences it
     * spared (not part of the total). */
    QList<int> counts;
    int paragraphs = 0;
    int total = 0;
};

/**
 * Builds a book file from a plain-text gamebook: each paragraph starts at a line holding its
 * number, and every link phrase followed by a number (within the window) becomes a link between
 * the link symbols. The book file is written in its simplest layout (no titles, notes or RTF);
 * the reader derives links and formatted text from the plain text.
 */
class TextImporter
{
public:
    explicit TextImporter(ImportOptions options);

    /** Called with each log line as it is added, so that a window can show progress. */
    std::function<void(const QString &line)> onLog;

    /** Converts the bytes of a text file (Windows-1252, or UTF-8 when valid as such). */
    ImportResult run(const QByteArray &text);

    /** Appends one text line to the paragraph text being built. */
    static void AggiungiStringa(QString &appo, QString stringa, bool CR);
    /** Converts the link phrases of one paragraph text in place, logging and counting. */
    void Links(QString &appo);
    /** A phrase that spares the words it covers instead of linking ("!igual al número"). */
    static bool isExclusion(const QString &phrase);
    /** A line that opens a paragraph: blanks, an optional sign and decimal digits, nothing else. */
    static bool isNumberLine(const QString &line, qint32 *value = nullptr);
    /** The text of a file: UTF-8 when the bytes are valid UTF-8 and not plain ASCII. */
    static bool looksLikeUtf8(const QByteArray &bytes);
    /** "1.234" style grouping. */
    static QString groupThousands(int value, const QString &separator);

    /** The results file's bytes: every log line with CR LF, in Windows-1252. */
    static QByteArray logFile(const QStringList &log);
    /** Reads a phrase list file: one phrase a line, blank lines skipped. */
    static QStringList readPhraseList(const QByteArray &bytes);
    /** The bytes of a phrase list file. */
    static QByteArray phraseListFile(const QStringList &phrases);

    const QList<int> &counts() const { return m_counts; }
    const QStringList &log() const { return m_log; }

private:
    void addLog(const QString &line);

    ImportOptions m_options;
    QStringList m_log;
    QList<int> m_counts;
};

/** The folder of a path's file and the results file beside it. */
QString importLogPath(const QString &bookPath);

/**
 * Writes a completed conversion: the book to `bookPath` and the log to links.txt beside it, each
 * replaced only once complete. With `backup` a book already there becomes its newest backup
 * copy, and when that copy cannot be made nothing is written (`*backupFailed`, the error its
 * reason). Returns an error text, empty on success.
 */
QString saveImport(const ImportResult &result, const QString &bookPath, bool backup = false,
                   bool *backupFailed = nullptr);

/** The thousands separator of the interface language (0 Italian, 1 English, 2 Spanish). */
QString importGroupSeparator(int language);
