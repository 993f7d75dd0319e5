/*
 * Holds the settings in memory and writes them to the file named at load. load and change emit
 * changed() once the values are set. save and writeSection write only when a file was named;
 * writeSection rereads the file first, so lines it does not touch survive.
 */
#include "core/settings/settingsstore.h"

#include "core/settings/inifile.h"

void SettingsStore::load(const QString &file, qint32 firstRunLanguage,
                         const FontStyle &standardFont, const QString &programDir)
{
    m_file = file;
    m_settings = LoadConfig(file, firstRunLanguage, standardFont, programDir);
    Q_EMIT changed();
}

void SettingsStore::change(const std::function<void(Settings &)> &edit)
{
    edit(m_settings);
    Q_EMIT changed();
}

bool SettingsStore::save() const
{
    return !m_file.isEmpty() && SaveConfig(m_file, m_settings);
}

bool SettingsStore::writeSection(const std::function<void(IniFile &)> &write, QString *error) const
{
    IniFile ini;
    // A file that cannot be read is not rewritten: that would lose the user's own lines.
    bool ok = !m_file.isEmpty() && ini.load(m_file);
    if (ok) {
        write(ini);
        ok = ini.save(m_file);
    }
    if (!ok && error)
        *error = m_file.isEmpty() ? QStringLiteral("no settings file") : ini.errorString();
    return ok;
}
