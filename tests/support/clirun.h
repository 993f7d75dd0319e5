#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/** One run of ramifex-cli (RAMIFEX_CLI names the program): its exit status and what it printed. */
struct CliRun
{
    int code = -1;
    QByteArray out;
    QString err;
};

/** Runs ramifex-cli with `args` and waits for it; a crash gives code -1. */
inline CliRun runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RAMIFEX_CLI), args);
    p.waitForFinished(60000);
    return CliRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                  p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
}
