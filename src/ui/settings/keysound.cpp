#include "ui/settings/keysound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

KeySound::KeySound(const QString &wavFile, QObject *parent) : QObject(parent), m_file(wavFile) {}

bool KeySound::play()
{
    if (!m_enabled || !QFileInfo(m_file).isFile())
        return false;
    if (!m_effect) {
        // Created on first use: opening the audio device costs time at start-up.
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl::fromLocalFile(m_file));
    }
    m_effect->play();
    return true;
}
