#pragma once

#include <QObject>
#include <QString>

struct ca_context;

/**
 * The key sound of the paragraph editor, played through the desktop's event-sound library without
 * waiting. A missing file or a machine without a sound device simply stays silent.
 */
class KeySound : public QObject
{
    Q_OBJECT

public:
    explicit KeySound(const QString &wavFile, QObject *parent = nullptr);
    ~KeySound() override;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /** Plays the sound when enabled; returns whether it asked the device to play. */
    bool play();

private:
    QString m_file;
    QByteArray m_localFile;
    ca_context *m_context = nullptr;
    bool m_enabled = true;
    /** The library could not start (no sound system): it is not asked again. */
    bool m_unavailable = false;
};
