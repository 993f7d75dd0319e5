/*
 * Runs the Graphviz program as a child process, either blocking with run or in the background with
 * start, which ends in done and the finished signal. Both paths hand the ended process to judge.
 * judge sorts the end into an Outcome and builds the message from reason and lastLines. In
 * background mode, m_process is non-null exactly while a job runs. The single-shot timer kills an
 * overdue process and sets m_timedOut. stop detaches a job so that finished never fires for it.
 * Books found too slow are kept in one set shared by the whole session.
 */
#include "core/export/dotrunner.h"

#include "core/i18n/trmsg.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr int kErrorLines = 3;
constexpr qsizetype kLineLength = 200;

/** The last lines of standard error, each cut to a readable length. */
QStringList lastLines(const QByteArray &err)
{
    // Walks backwards from the end, skipping blank lines, and prepends each line so the original
    // order is kept. For example, "a\n\nb\nc\nd\n" gives b, c, d. A line longer than 200
    // characters keeps 200 and gains "...".
    QStringList lines;
    const QStringList all = QString::fromLocal8Bit(err).split(QLatin1Char('\n'));
    for (auto it = all.crbegin(); it != all.crend() && lines.size() < kErrorLines; ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty())
            continue;
        lines.prepend(line.size() > kLineLength ? line.left(kLineLength) + QStringLiteral("...")
                                                : line);
    }
    return lines;
}

// The timeout is rounded up to whole seconds: 120000 ms gives 120, and 1500 ms gives 2.
QString reason(const DotRunner::Result &r, const DotJob &job)
{
    using Outcome = DotRunner::Result::Outcome;
    switch (r.outcome) {
    case Outcome::Ok:
        return QString();
    case Outcome::NotStarted:
        return TrMsg(QStringLiteral("Impossibile avviare Graphviz:")) + QLatin1Char(' ') +
               job.program;
    case Outcome::TimedOut:
        return TrMsg(QStringLiteral("Graphviz ha superato il tempo massimo ed è stato fermato")) +
               QStringLiteral(" (%1 s).").arg((job.timeoutMs + 999) / 1000);
    case Outcome::Crashed:
        return TrMsg(QStringLiteral("Graphviz si è interrotto in modo anomalo."));
    case Outcome::ExitStatus:
        return TrMsg(QStringLiteral("Graphviz è terminato con il codice di errore")) +
               QStringLiteral(" %1.").arg(r.exitCode);
    case Outcome::NoOutput:
        return TrMsg(QStringLiteral("Graphviz non ha scritto il file")) + QLatin1Char(' ') +
               job.outFile;
    }
    return QString();
}

} // namespace

bool DotRunner::Result::offerFallback() const
{
    // An empty layout (dot's own) qualifies, so a run that was already on sfdp is never offered
    // sfdp again.
    return outcome == Outcome::TimedOut && layout != DotRunner::fallbackLayout();
}

DotRunner::DotRunner(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // The kill makes the process emit finished, which reaches done with m_timedOut already true.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_process)
            return;
        m_timedOut = true;
        m_process->kill();
    });
}

DotRunner::~DotRunner()
{
    stop();
}

void DotRunner::stop()
{
    if (!m_process)
        return;
    m_timer.stop();
    QProcess *process = m_process;
    m_process = nullptr;
    // Disconnecting before the kill keeps finished and errorOccurred from reaching done, so no
    // result is emitted for a stopped job.
    process->disconnect(this);
    // Not waited for: the window goes on, and the process is freed once it has ended.
    process->setParent(nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    process->kill();
}

namespace {

QSet<QString> &tooSlowBooks()
{
    // A function-local static, so every runner shares the same set for the rest of the session.
    static QSet<QString> books;
    return books;
}

QString bookKey(const QString &book)
{
    // The absolute path makes a relative and an absolute spelling of the same book match.
    return book.isEmpty() ? QString() : QFileInfo(book).absoluteFilePath();
}

} // namespace

void DotRunner::rememberTooSlow(const QString &book)
{
    if (!book.isEmpty())
        tooSlowBooks().insert(bookKey(book));
}

bool DotRunner::knownTooSlow(const QString &book)
{
    return !book.isEmpty() && tooSlowBooks().contains(bookKey(book));
}

QStringList DotRunner::arguments(const DotJob &job)
{
    // For example, latin1, layout "sfdp", "b.dot", "jpg" and "b.jpg" give -Gcharset=latin1 -Ksfdp
    // b.dot -Tjpg -ob.jpg.
    QStringList args;
    if (job.latin1)
        args << QStringLiteral("-Gcharset=latin1");
    if (!job.layout.isEmpty())
        args << QStringLiteral("-K") + job.layout;
    args << job.dotFile << QStringLiteral("-T") + job.format;
    if (!job.outFile.isEmpty())
        args << QStringLiteral("-o") + job.outFile;
    return args;
}

DotRunner::Result DotRunner::judge(QProcess &process, bool timedOut, const DotJob &job,
                                   const QDateTime &startedAt)
{
    using Outcome = Result::Outcome;
    Result r;
    r.layout = job.layout;
    r.timeoutMs = job.timeoutMs;
    r.errors = lastLines(process.readAllStandardError());
    // A failed start is checked first. A timeout is checked before a crash because the killed
    // process ends abnormally and would otherwise count as a crash.
    if (process.error() == QProcess::FailedToStart) {
        r.outcome = Outcome::NotStarted;
    } else if (timedOut) {
        r.outcome = Outcome::TimedOut;
    } else if (process.exitStatus() != QProcess::NormalExit) {
        r.outcome = Outcome::Crashed;
    } else if (process.exitCode() != 0) {
        r.outcome = Outcome::ExitStatus;
        r.exitCode = process.exitCode();
    } else if (job.outFile.isEmpty()) {
        r.output = process.readAllStandardOutput();
        r.outcome = r.output.isEmpty() ? Outcome::NoOutput : Outcome::Ok;
    } else {
        const QFileInfo out(job.outFile);
        // A file left by an earlier run does not count.
        const bool fresh =
            out.exists() && out.size() > 0 && out.lastModified() >= startedAt.addSecs(-2);
        r.outcome = fresh ? Outcome::Ok : Outcome::NoOutput;
    }
    r.ok = r.outcome == Outcome::Ok;
    r.notStarted = r.outcome == Outcome::NotStarted;
    r.timedOut = r.outcome == Outcome::TimedOut;
    if (!r.ok) {
        r.detail = reason(r, job);
        if (!r.errors.isEmpty())
            r.detail += QLatin1Char('\n') + r.errors.join(QLatin1Char('\n'));
    }
    return r;
}

DotRunner::Result DotRunner::run(const DotJob &job)
{
    QProcess process;
    const QDateTime startedAt = QDateTime::currentDateTime();
    process.start(job.program, arguments(job));
    bool timedOut = false;
    // Each wait gets the full budget, so the run can take up to twice timeoutMs. If the start
    // fails, nothing is killed, and judge sees FailedToStart. timedOut is set only if the process
    // is still running after the wait.
    if (process.waitForStarted(job.timeoutMs) && !process.waitForFinished(job.timeoutMs)) {
        timedOut = process.state() != QProcess::NotRunning;
        process.kill();
        process.waitForFinished(2000);
    }
    return judge(process, timedOut, job, startedAt);
}

bool DotRunner::start(const DotJob &job)
{
    // Only one background job at a time. m_job and m_startedAt are kept for judge once the process
    // ends.
    if (m_process)
        return false;
    m_process = new QProcess(this);
    m_job = job;
    m_timedOut = false;
    m_startedAt = QDateTime::currentDateTime();
    connect(m_process, &QProcess::finished, this, [this] { done(m_timedOut); });
    // Only FailedToStart is handled here, since a process that did start still emits finished.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done(false);
    });
    // The timer starts before the process, so the start itself counts against the budget.
    m_timer.start(job.timeoutMs);
    m_process->start(job.program, arguments(job));
    return true;
}

void DotRunner::done(bool timedOut)
{
    // The guard makes a second call, for example from both signals, do nothing.
    if (!m_process)
        return;
    m_timer.stop();
    QProcess *process = m_process;
    // m_process is cleared before the signal, so a slot connected to finished can start a new job
    // at once. deleteLater is used because done may run inside the process's own signal.
    m_process = nullptr;
    const Result r = judge(*process, timedOut, m_job, m_startedAt);
    process->deleteLater();
    Q_EMIT finished(r);
}
