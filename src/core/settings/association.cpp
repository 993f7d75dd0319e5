/*
 * Registers book files with freedesktop desktops in the user's own folders. SetFileAssociation
 * writes a MIME package copied from a resource and a desktop entry, refreshes the MIME and desktop
 * databases, and sets the default handler through xdg-mime, falling back to mimeapps.list edited
 * through IniFile. Removing deletes both files and only those mimeapps.list values that equal what
 * registering writes. Registering and IsFileAssociated both stop early when a system-installed
 * desktop entry is found in XDG_DATA_DIRS.
 */
#include "core/settings/association.h"

#include "core/settings/desktop.h"
#include "core/settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kDesktopId = QStringLiteral("ramifex.desktop");

// An empty or relative value falls back below the home folder; unlike AppPaths no subfolder is
// added and nothing is created.
QString xdgHome(const char *variable, const QString &belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + belowHome;
}

QString dataHome()
{
    return xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

// The parent folder is created first; QSaveFile replaces the file only on commit, so a failed
// write leaves the old file in place.
bool writeText(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size() && f.commit();
}

/** The program path as one argument of a desktop entry's Exec key. */
QString execArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // field codes start with %
        quoted += c;
    }
    // The desktop file's own string escaping doubles every backslash once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void refreshDesktopDatabases()
{
    // Each tool is optional and skipped when not found on the path.
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        ExecNewProcess(mime, {dataHome() + QStringLiteral("/mime")}, true);
    const QString apps = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!apps.isEmpty())
        ExecNewProcess(apps, {dataHome() + QStringLiteral("/applications")}, true);
}

/** The MIME type as the package installs it: one description for both. */
QString mimePackage()
{
    QFile f(QStringLiteral(":/desktop/ramifex.xml"));
    // An unreadable resource gives an empty string, which SetFileAssociation counts as failure.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

/** Makes the program the default for book files; false when the desktop's tool is absent. */
bool setDefaultWithXdgMime()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(tool, {QStringLiteral("default"), kDesktopId, Association::mimeType()});
    // Waits up to 30 seconds; a timeout, a crash or a nonzero exit code counts as failure, which
    // sends SetFileAssociation to mimeapps.list instead.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Section names of mimeapps.list.
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

} // namespace

namespace Association {

QString mimeType()
{
    return QStringLiteral("application/x-ramifex-book");
}
QString mimePackageFile()
{
    return dataHome() + QStringLiteral("/mime/packages/ramifex.xml");
}
QString desktopFile()
{
    return dataHome() + QStringLiteral("/applications/") + kDesktopId;
}
QString mimeappsFile()
{
    return xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/mimeapps.list");
}

bool packageInstalled()
{
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    // The default the XDG base directory rules give when XDG_DATA_DIRS is unset or empty.
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &dir : std::as_const(dirs)) {
        if (QFileInfo(dir + QStringLiteral("/applications/") + kDesktopId).isFile())
            return true;
    }
    return false;
}

} // namespace Association

bool SetFileAssociation(bool bvalue, const QString &appname)
{
    using namespace Association;
    // The package registers the type and its handler for every user; a second entry of our own
    // would only shadow it.
    if (bvalue && packageInstalled())
        return true;
    IniFile mimeapps(IniFile::Encoding::Utf8);
    // ok starts from the load result and each later step ANDs into it with ok last, so every step
    // still runs after one fails and the result is false if any did.
    bool ok = mimeapps.load(mimeappsFile());
    if (bvalue) {
        const QString package = mimePackage();
        ok = !package.isEmpty() && writeText(mimePackageFile(), package) && ok;
        ok = writeText(desktopFile(), QStringLiteral("[Desktop Entry]\n"
                                                     "Type=Application\n"
                                                     "Name=Ramifex\n"
                                                     "GenericName=Gamebook editor\n"
                                                     "Comment=Write gamebooks of numbered "
                                                     "paragraphs\n"
                                                     "Exec=%1 %f\n"
                                                     "Icon=ramifex\n"
                                                     "Terminal=false\n"
                                                     "MimeType=%2;\n"
                                                     "Categories=Office;\n")
                                          .arg(execArgument(appname), mimeType())) &&
             ok;
        // The registering branch refreshes here, before the default is set, and returns without
        // reaching the refresh at the end.
        refreshDesktopDatabases();
        if (!setDefaultWithXdgMime()) {
            // These exact values are what the removing branch compares against before deleting a
            // key.
            mimeapps.setValue(kDefaults, mimeType(), kDesktopId);
            mimeapps.setValue(kAdded, mimeType(), kDesktopId + QLatin1Char(';'));
            ok = mimeapps.save(mimeappsFile()) && ok;
        }
        return ok;
    } else {
        // Failures of remove are ignored: success is judged by the files being gone afterwards, so
        // a file that never existed counts as removed.
        QFile::remove(mimePackageFile());
        QFile::remove(desktopFile());
        ok = !QFile::exists(mimePackageFile()) && !QFile::exists(desktopFile()) && ok;
        bool changed = false;
        // A key is removed only when it holds the value registering writes, so a handler set to
        // another program stays; the file is saved only when something changed.
        if (mimeapps.value(kDefaults, mimeType()) == kDesktopId)
            changed = mimeapps.removeKey(kDefaults, mimeType()) || changed;
        if (mimeapps.value(kAdded, mimeType()) == kDesktopId + QLatin1Char(';'))
            changed = mimeapps.removeKey(kAdded, mimeType()) || changed;
        if (changed)
            ok = mimeapps.save(mimeappsFile()) && ok;
    }
    refreshDesktopDatabases();
    return ok;
}

bool IsFileAssociated()
{
    // The default handler is not checked: both user files existing is enough.
    if (Association::packageInstalled())
        return true;
    return QFileInfo(Association::mimePackageFile()).isFile() &&
           QFileInfo(Association::desktopFile()).isFile();
}

void CheckFileAssociation(TConfig &config, const QString &appname)
{
    if (IsFileAssociated())
        config.association = true;
    else if (config.association)
        SetFileAssociation(true, appname);
}
