#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

/** One run of Graphviz on a DOT file. */
struct DotJob
{
    /** The Graphviz program (`dot`); started directly, never through a shell. */
    QString program;
    QString dotFile;
    /** The file to write; empty keeps the output in memory (a layout read back as `-Tjson`). */
    QString outFile;
    /** The output format (`-T`). */
    QString format = QStringLiteral("jpg");
    /** The layout engine (`-K`); empty is the program's own (dot's ranked layout). */
    QString layout;
    /** The DOT file is Windows-1252, not UTF-8. */
    bool latin1 = false;
    /** Past this the program is killed. */
    int timeoutMs = 120000;
};

/**
 * Runs Graphviz on a DOT file within a time budget, synchronously or in the background, and says
 * why a run failed in one sentence with the last lines of Graphviz's own errors. Graphviz's
 * progress log (`-v`) is never asked for: it would bury the error. A ranked layout of a large,
 * tangled graph can take minutes; `fallbackLayout()` lays out the same file in seconds.
 */
class DotRunner : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum class Outcome { Ok, NotStarted, TimedOut, Crashed, ExitStatus, NoOutput };
        Outcome outcome = Outcome::NotStarted;
        bool ok = false;
        /** Shortcuts for the outcome, for callers that only branch on these. */
        bool notStarted = false;
        bool timedOut = false;
        int exitCode = 0;
        /** The job's layout engine and budget, so that a caller can offer the fallback. */
        QString layout;
        int timeoutMs = 0;
        /** At most the last few lines Graphviz wrote to standard error. */
        QStringList errors;
        /** Standard output, for a job without an output file. */
        QByteArray output;
        /** The reason in one translated sentence, then the error lines; empty on success. */
        QString detail;

        /** The run ran out of time with a layout slower than the fallback. */
        bool offerFallback() const;
    };

    explicit DotRunner(QObject *parent = nullptr);
    ~DotRunner() override;

    /** The layout engine for graphs too large for dot's ranked layout. */
    static QString fallbackLayout() { return QStringLiteral("sfdp"); }

    /** The program's arguments: charset, layout, the DOT file, format and output. */
    static QStringList arguments(const DotJob &job);

    /** Runs the job and waits for it (the command line's way). */
    static Result run(const DotJob &job);

    /** Starts the job and returns at once; `finished` follows. False when one is already running.
     */
    bool start(const DotJob &job);
    bool isRunning() const { return m_process != nullptr; }
    /** Kills the running job, if any; `finished` does not follow. */
    void stop();

    /**
     * Books (by file path) on which dot's ranked layout ran past its time in this session: their
     * map and graph go to the fallback at once. An unsaved book (empty path) is not remembered.
     */
    static void rememberTooSlow(const QString &book);
    static bool knownTooSlow(const QString &book);
    /** The job last started. */
    const DotJob &job() const { return m_job; }

Q_SIGNALS:
    void finished(const DotRunner::Result &result);

private:
    static Result judge(QProcess &process, bool timedOut, const DotJob &job,
                        const QDateTime &startedAt);
    void done(bool timedOut);

    QProcess *m_process = nullptr;
    QTimer m_timer;
    DotJob m_job;
    QDateTime m_startedAt;
    bool m_timedOut = false;
};
