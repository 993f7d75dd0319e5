#include "core/document/bookprofile.h"

#include "core/settings/inifile.h"
#include "core/settings/log.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace bookprofile {

namespace {
const QString kId = QStringLiteral("ID");
const QString kLanguage = QStringLiteral("LANGUAGE");
} // namespace

QString sectionFor(const QString &bookPath)
{
    const QFileInfo info(bookPath);
    const QString canonical = info.canonicalFilePath();
    // A path may hold characters the settings file cannot, and ']' would end the section name.
    const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    return QStringLiteral("BOOK_") +
           QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

BookProfile load(const QString &settingsFile, const QString &bookPath)
{
    BookProfile profile;
    if (bookPath.isEmpty())
        return profile;
    IniFile ini;
    if (!ini.load(settingsFile))
        return profile;
    const QString section = sectionFor(bookPath);
    profile.id = QUuid::fromString(ini.value(section, kId));
    profile.language = ini.value(section, kLanguage);
    return profile;
}

void write(IniFile &ini, const QString &bookPath, const BookProfile &profile)
{
    const QString section = sectionFor(bookPath);
    if (!profile.id.isNull())
        ini.setValue(section, kId, profile.id.toString(QUuid::WithoutBraces));
    ini.setValue(section, kLanguage, profile.language);
}

bool store(const QString &settingsFile, const QString &bookPath, const BookProfile &profile)
{
    if (bookPath.isEmpty())
        return false;
    IniFile ini; // the settings file's own encoding: other lines stay as they are
    if (!ini.load(settingsFile)) {
        Log(QStringLiteral("BookProfile"), settingsFile + QStringLiteral(": ") + ini.errorString(),
            1);
        return false; // rewriting a file we could not read would lose the user's own lines
    }
    write(ini, bookPath, profile);
    if (!ini.save(settingsFile)) {
        Log(QStringLiteral("BookProfile"), settingsFile + QStringLiteral(": ") + ini.errorString(),
            1);
        return false;
    }
    return true;
}

} // namespace bookprofile
