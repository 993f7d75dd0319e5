#include "ui/settings/keysound.h"

#include <QFile>
#include <QFileInfo>

#include <canberra.h>

KeySound::KeySound(const QString &wavFile, QObject *parent)
    : QObject(parent), m_file(wavFile), m_localFile(QFile::encodeName(wavFile))
{}

KeySound::~KeySound()
{
    if (m_context)
        ca_context_destroy(m_context);
}

bool KeySound::play()
{
    if (!m_enabled || !QFileInfo(m_file).isFile())
        return false;
    if (!m_context && !m_unavailable) {
        // Made on first use: opening the sound system costs time at start-up.
        m_unavailable = ca_context_create(&m_context) != CA_SUCCESS;
        if (!m_unavailable)
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Ramifex",
                                    CA_PROP_APPLICATION_ID, "ramifex", nullptr);
    }
    if (m_context) {
        // Id 0: every key is its own event, so fast typing is not cut short.
        ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, m_localFile.constData(),
                        CA_PROP_EVENT_DESCRIPTION, "key", CA_PROP_CANBERRA_CACHE_CONTROL,
                        "permanent", nullptr);
    }
    return true;
}
