#include "core/settings/settingsstore.h"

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
