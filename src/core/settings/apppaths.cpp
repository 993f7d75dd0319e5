/*
 * Works out the program's folders. Resources come from RAMIFEX_RESOURCES, else the program folder
 * when it holds gfx and languages, else share/ramifex beside it. Writable config and log folders
 * try RAMIFEX_HOME, then a writable portable program folder, then an XDG folder, creating the home
 * or XDG folder they pick; the recovery folder skips the portable step.
 */
#include "core/settings/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {
namespace {

bool isPortable(const QString &dir)
{
    return QFileInfo(dir + QStringLiteral("/gfx")).isDir() &&
           QFileInfo(dir + QStringLiteral("/languages")).isDir();
}

QString overrideHome()
{
    // mkpath runs on every call; its failure is ignored and the path is still returned.
    const QString home = qEnvironmentVariable("RAMIFEX_HOME");
    if (!home.isEmpty())
        QDir().mkpath(home);
    return home;
}

QString xdgDir(const char *variable, const QString &fallbackBelowHome)
{
    QString base = qEnvironmentVariable(variable);
    // An empty or relative value falls back below the home folder: with XDG_CONFIG_HOME unset the
    // result is ~/.config/ramifex.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
    const QString dir = base + QStringLiteral("/ramifex");
    QDir().mkpath(dir);
    return dir;
}

QString portableWritableDir()
{
    const QString dir = programDir();
    if (isPortable(dir) && QFileInfo(dir).isWritable())
        return dir;
    return QString();
}

} // namespace

QString programDir()
{
    // applicationDirPath needs an application object to exist.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString resourceDir()
{
    const QString forced = qEnvironmentVariable("RAMIFEX_RESOURCES");
    if (!forced.isEmpty())
        return forced;
    const QString dir = programDir();
    if (isPortable(dir))
        return dir;
    // A program in /usr/bin gives /usr/share/ramifex.
    return QDir::cleanPath(dir + QStringLiteral("/../share/ramifex"));
}

QString licenceFile(const QString &resourceDir)
{
    const QString own = resourceDir + QStringLiteral("/licenza.txt");
    if (QFileInfo::exists(own))
        return own;
    const QString system = QStringLiteral("/usr/share/common-licenses/GPL-3");
    // With neither, the viewer's complaint names the file the program looked for.
    return QFileInfo::exists(system) ? system : own;
}

QString configDir()
{
    QString dir = overrideHome();
    if (dir.isEmpty())
        dir = portableWritableDir();
    if (dir.isEmpty())
        dir = xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
    return dir;
}

QString logDir()
{
    QString dir = overrideHome();
    if (dir.isEmpty())
        dir = portableWritableDir();
    if (dir.isEmpty())
        dir = xdgDir("XDG_STATE_HOME", QStringLiteral(".local/state"));
    return dir;
}

QString configFile()
{
    return configDir() + QStringLiteral("/config.ini");
}
QString logFile()
{
    return logDir() + QStringLiteral("/rfx.log");
}

QString recoveryDir()
{
    QString dir = overrideHome();
    if (dir.isEmpty())
        dir = xdgDir("XDG_STATE_HOME", QStringLiteral(".local/state"));
    return dir + QStringLiteral("/recovery");
}

} // namespace AppPaths
