#pragma once

#include "core/settings/config.h"

#include <QObject>
#include <QString>

#include <functional>

class IniFile;

/**
 * The program's settings while it runs: the one owner of the values and the one writer of the
 * settings file. Whoever shows a setting reads it here and follows changed().
 */
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QObject *parent = nullptr) : QObject(parent) {}

    /** Reads `file`, which save() writes back; see LoadConfig for the other arguments. */
    void load(const QString &file, qint32 firstRunLanguage = 0,
              const FontStyle &standardFont = FontStyle(), const QString &programDir = QString());
    const Settings &get() const { return m_settings; }
    const TConfig &config() const { return m_settings.config; }
    /** Changes the values in memory and says so; the file is written by save() alone. */
    void change(const std::function<void(Settings &)> &edit);
    /** Writes the values to the settings file; false when it could not (the log says why). */
    bool save() const;
    /**
     * Writes a section that another part keeps in the settings file (the RTF export's styles):
     * `write` edits the file as it is now, every other line stays as it was. False with `error`
     * set when the file could not be read or written.
     */
    bool writeSection(const std::function<void(IniFile &)> &write, QString *error = nullptr) const;
    QString file() const { return m_file; }

Q_SIGNALS:
    void changed();

private:
    QString m_file;
    Settings m_settings;
};
