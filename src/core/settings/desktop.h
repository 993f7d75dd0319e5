#pragma once

#include <QString>
#include <QStringList>

/**
 * Starts `program` with `arguments` (no shell: nothing in them is interpreted) and, when `Wait`
 * is true, waits for it to end. True when the program started.
 */
bool ExecNewProcess(const QString &program, const QStringList &arguments, bool Wait);

/** The environment variable's value; empty when it is unset or empty. */
QString GetEnvVarValue(const QString &VarName);

/**
 * Opens files and web addresses with the desktop's default program. The editor installs one that
 * asks the desktop; tests install one that only records, so no test opens a viewer.
 */
class ShellServices
{
public:
    virtual ~ShellServices();
    /** Opens a file path or an address; failures are not reported. */
    virtual void open(const QString &fileOrUrl) = 0;

    /** The services in use; by default xdg-open. */
    static ShellServices &instance();
    /** Installs other services (not owned); null restores the default. */
    static void setInstance(ShellServices *services);
};
