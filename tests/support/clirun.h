#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

/** One run of ramifex-cli (RAMIFEX_CLI names the program): its exit status and what it printed. */
/** A book of three paragraphs, each linking to the next and the last to the first, with RTF. */
inline QByteArray linkedBook()
{
    QByteArray bytes = "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n";
    for (const int k : {1, 2, 3}) {
        const QByteArray n = QByteArray::number(k);
        const QByteArray next = QByteArray::number(k % 3 + 1);
        bytes += n + "\r\nT" + n + "\r\n" + next + "*\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <" +
                 next + ">\r\nEND\r\nBEGIN_STREAM\r\n{\\rtf1\\ansi\\pard vai al <" + next +
                 ">\\par}\r\nEND_STREAM\r\n";
    }
    return bytes;
}

struct CliRun
{
    int code = -1;
    QByteArray out;
    QString err;
};

/**
 * Runs ramifex-cli with `args` and waits for it; a crash gives code -1. The messages' language
 * comes from the settings, else from the locale: the run gets Italian (LANG=it_IT.UTF-8)
 * unless `locale` names other variables, as "LANG=en_GB.UTF-8". `childSetup` runs in the child
 * before the program starts (a limit on the files it may write, say).
 */
inline CliRun runCli(const QStringList &args, const QStringList &locale = {},
                     const std::function<void()> &childSetup = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    for (const QString &setting : locale)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(env);
#ifdef Q_OS_UNIX
    if (childSetup)
        p.setChildProcessModifier(childSetup);
#endif
    p.start(QStringLiteral(RAMIFEX_CLI), args);
    p.waitForFinished(60000);
    return CliRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                  p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
}
