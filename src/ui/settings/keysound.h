#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

/**
 * The key sound of the paragraph editor, played without waiting. A missing file or a machine
 * without a sound device simply stays silent.
 */
class KeySound : public QObject
{
    Q_OBJECT

public:
    explicit KeySound(const QString &wavFile, QObject *parent = nullptr);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /** Plays the sound when enabled; returns whether it asked the device to play. */
    bool play();

private:
    QString m_file;
    QSoundEffect *m_effect = nullptr;
    bool m_enabled = true;
};
