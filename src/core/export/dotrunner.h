#pragma once

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

/**
 * Runs Graphviz `dot` to render a DOT file as a JPEG picture, without a shell. `dot -v` always
 * writes to standard error, so a run counts as failed only on a start failure, a crash, a non-zero
 * exit, the time limit, or no picture written; the end of standard error then tells why.
 */
class DotRunner : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        /** `dot` could not be started at all. */
        bool notStarted = false;
        bool timedOut = false;
        /** Why it failed, in English, with the end of dot's standard error; empty on success. */
        QString detail;
    };

    explicit DotRunner(QObject *parent = nullptr);
    ~DotRunner() override;

    /** `-v`, the DOT file, `-Tjpg`, `-o` joined to the picture, and the charset when latin1. */
    static QStringList arguments(const QString &dotFile, const QString &jpgFile, bool latin1);

    /** Runs `dot` and waits for it (the command line's way). */
    static Result run(const QString &program, const QString &dotFile, const QString &jpgFile,
                      bool latin1, int timeoutMs);

    /** Starts `dot` and returns at once; `finished` follows. False when one is already running. */
    bool start(const QString &program, const QString &dotFile, const QString &jpgFile, bool latin1,
               int timeoutMs);
    bool isRunning() const { return m_process != nullptr; }

Q_SIGNALS:
    void finished(const DotRunner::Result &result);

private:
    static Result judge(QProcess &process, bool timedOut, const QString &jpgFile,
                        const QDateTime &startedAt);
    void done(bool timedOut);

    QProcess *m_process = nullptr;
    QTimer m_timer;
    QString m_jpgFile;
    QDateTime m_startedAt;
    bool m_timedOut = false;
};
