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
/** The package's desktop entry is installed (in $XDG_DATA_DIRS): it handles book files. */
bool packageInstalled();

} // namespace Association

/**
 * Registers (true) or removes (false) the association for the program at `appname`: the MIME
 * type and a desktop entry in the user's folders, the default handler through `xdg-mime` (or in
 * mimeapps.list where it is absent). Nothing to do where the package is installed. Removing
 * deletes only what registering wrote. Returns whether every file was written or removed.
 */
bool SetFileAssociation(bool bvalue, const QString &appname);

/** True when the MIME type and the desktop entry are registered, or the package is installed. */
bool IsFileAssociated();

/**
 * The start-up check: an existing association turns the setting on; a missing one is registered
 * only when the setting asks for it, so an association the user removed stays removed. Errors
 * are ignored.
 */
void CheckFileAssociation(TConfig &config, const QString &appname);
