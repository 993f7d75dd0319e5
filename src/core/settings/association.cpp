#include "core/settings/association.h"

#include "core/settings/desktop.h"
#include "core/settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kDesktopId = QStringLiteral("ramifex.desktop");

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
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        ExecNewProcess(mime, {dataHome() + QStringLiteral("/mime")}, true);
    const QString apps = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!apps.isEmpty())
        ExecNewProcess(apps, {dataHome() + QStringLiteral("/applications")}, true);
}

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

} // namespace Association

bool SetFileAssociation(bool bvalue, const QString &appname)
{
    using namespace Association;
    IniFile mimeapps(IniFile::Encoding::Utf8);
    bool ok = mimeapps.load(mimeappsFile());
    if (bvalue) {
        ok = writeText(
                 mimePackageFile(),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info "
                                "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"%1\">\n"
                                "    <comment>Ramifex gamebook</comment>\n"
                                "    <glob pattern=\"*.rfx\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n")
                     .arg(mimeType())) &&
             ok;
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
        mimeapps.setValue(kDefaults, mimeType(), kDesktopId);
        mimeapps.setValue(kAdded, mimeType(), kDesktopId + QLatin1Char(';'));
        ok = mimeapps.save(mimeappsFile()) && ok;
    } else {
        QFile::remove(mimePackageFile());
        QFile::remove(desktopFile());
        ok = !QFile::exists(mimePackageFile()) && !QFile::exists(desktopFile()) && ok;
        bool changed = false;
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
