#include "dotrunner.h"

#include <QFileInfo>

namespace {

constexpr qsizetype kTail = 600; // characters of standard error quoted in a failure

QString tail(const QByteArray &err)
{
    const QString text = QString::fromLocal8Bit(err).trimmed();
    return text.size() > kTail ? QStringLiteral("...") + text.right(kTail) : text;
}

} // namespace

DotRunner::DotRunner(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_process)
            return;
        m_timedOut = true;
        m_process->kill();
    });
}

DotRunner::~DotRunner()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

QStringList DotRunner::arguments(const QString &dotFile, const QString &jpgFile, bool latin1)
{
    QStringList args{QStringLiteral("-v"), dotFile, QStringLiteral("-Tjpg"),
                     QStringLiteral("-o") + jpgFile};
    if (latin1)
        args.insert(1, QStringLiteral("-Gcharset=latin1"));
    return args;
}

DotRunner::Result DotRunner::judge(QProcess &process, bool timedOut, const QString &jpgFile,
                                   const QDateTime &startedAt)
{
    Result r;
    const QString err = tail(process.readAllStandardError());
    const auto withErr = [&err](const QString &why) {
        return err.isEmpty() ? why : why + QStringLiteral(": ") + err;
    };
    if (process.error() == QProcess::FailedToStart) {
        r.notStarted = true;
        r.detail = process.errorString();
    } else if (timedOut) {
        r.timedOut = true;
        r.detail = withErr(QStringLiteral("dot did not finish in time and was stopped"));
    } else if (process.exitStatus() != QProcess::NormalExit) {
        r.detail = withErr(QStringLiteral("dot stopped abnormally"));
    } else if (process.exitCode() != 0) {
        r.detail =
            withErr(QStringLiteral("dot ended with status ") + QString::number(process.exitCode()));
    } else {
        const QFileInfo picture(jpgFile);
        // A picture from an earlier run does not count.
        if (!picture.exists() || picture.size() == 0 ||
            picture.lastModified() < startedAt.addSecs(-2))
            r.detail = withErr(QStringLiteral("dot wrote no picture"));
        else
            r.ok = true;
    }
    return r;
}

DotRunner::Result DotRunner::run(const QString &program, const QString &dotFile,
                                 const QString &jpgFile, bool latin1, int timeoutMs)
{
    QProcess process;
    const QDateTime startedAt = QDateTime::currentDateTime();
    process.start(program, arguments(dotFile, jpgFile, latin1));
    bool timedOut = false;
    if (process.waitForStarted(timeoutMs) && !process.waitForFinished(timeoutMs)) {
        timedOut = process.state() != QProcess::NotRunning;
        process.kill();
        process.waitForFinished(2000);
    }
    return judge(process, timedOut, jpgFile, startedAt);
}

bool DotRunner::start(const QString &program, const QString &dotFile, const QString &jpgFile,
                      bool latin1, int timeoutMs)
{
    if (m_process)
        return false;
    m_process = new QProcess(this);
    m_jpgFile = jpgFile;
    m_timedOut = false;
    m_startedAt = QDateTime::currentDateTime();
    connect(m_process, &QProcess::finished, this, [this] { done(m_timedOut); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done(false);
    });
    m_timer.start(timeoutMs);
    m_process->start(program, arguments(dotFile, jpgFile, latin1));
    return true;
}

void DotRunner::done(bool timedOut)
{
    if (!m_process)
        return;
    m_timer.stop();
    QProcess *process = m_process;
    m_process = nullptr;
    const Result r = judge(*process, timedOut, m_jpgFile, m_startedAt);
    process->deleteLater();
    Q_EMIT finished(r);
}
