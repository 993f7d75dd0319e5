#pragma once

#include <QString>

/**
 * Qt's own texts (standard buttons, the file and colour choosers) in the program's language,
 * from the qtbase catalogues the system installs.
 */
namespace QtTranslations {

/** The Qt catalogue name for a language setting: 0 Italian, 1 English, 2 Spanish. */
QString catalogueName(int language);

/**
 * Installs qtbase_<lang>.qm for the language, replacing the one installed before; false when the
 * catalogue is not installed (Qt's texts then stay English).
 */
bool apply(int language);

} // namespace QtTranslations
