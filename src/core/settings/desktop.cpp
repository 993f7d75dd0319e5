/*
 * Starts other programs, reads environment variables and holds the ShellServices in use: the
 * installed one when set, else an xdg-open opener made on first use. setInstance keeps a plain
 * pointer that instance() reads on each call.
 */
#include "core/settings/desktop.h"

#include <QProcess>
#include <QStandardPaths>

bool ExecNewProcess(const QString &program, const QStringList &arguments, bool Wait)
{
    if (!Wait)
        return QProcess::startDetached(program, arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // This waits with no time limit; only a failed start gives false, and the program's exit code
    // is not looked at.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

QString GetEnvVarValue(const QString &VarName)
{
    return qEnvironmentVariable(VarName.toLocal8Bit().constData());
}

ShellServices::~ShellServices() = default;

namespace {

class XdgOpen : public ShellServices
{
public:
    void open(const QString &fileOrUrl) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        // With no xdg-open on the search path, nothing is opened and nothing is reported.
        if (!opener.isEmpty())
            QProcess::startDetached(opener, {fileOrUrl});
    }
};

ShellServices *s_installed = nullptr;

} // namespace

ShellServices &ShellServices::instance()
{
    static XdgOpen fallback;
    return s_installed ? *s_installed : fallback;
}

void ShellServices::setInstance(ShellServices *services)
{
    s_installed = services;
}
