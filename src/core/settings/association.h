#pragma once

#include "core/settings/config.h"

#include <QString>

/**
 * The association of book files (*.rfx) with the program, in the user's own freedesktop folders:
 * a MIME type with its glob, a desktop entry that opens the file, and the default handler.
 */
namespace Association {

QString mimeType();
/** $XDG_DATA_HOME/mime/packages/ramifex.xml */
QString mimePackageFile();
/** $XDG_DATA_HOME/applications/ramifex.desktop */
QString desktopFile();
/** $XDG_CONFIG_HOME/mimeapps.list */
QString mimeappsFile();

} // namespace Association

/**
 * Registers (true) or removes (false) the association for the program at `appname`. Removing
 * deletes only what registering wrote. Returns whether every file was written or removed.
 */
bool SetFileAssociation(bool bvalue, const QString &appname);

/** True when the MIME type and the desktop entry are registered. */
bool IsFileAssociated();

/**
 * The start-up check: an existing association turns the setting on; a missing one is registered
 * only when the setting asks for it, so an association the user removed stays removed. Errors
 * are ignored.
 */
void CheckFileAssociation(TConfig &config, const QString &appname);
