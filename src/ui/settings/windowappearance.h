#pragma once

#include "core/settings/config.h"

#include <QPalette>

class QWidget;

/**
 * The window's colours and font as the author chose them in the preferences: the desktop's (the
 * default, with the classic pale window under a light palette), the classic light look, or dark;
 * the desktop's font or one of the author's. Colours are always set in readable pairs.
 */
namespace WindowAppearance {

/** Applies `settings` to the application (its dialogs follow) and to the main `window`. */
void apply(QWidget *window, const Settings &settings);

/** The dark palette: every text colour at 4.5:1 or more against what it stands on. */
QPalette darkPalette();

} // namespace WindowAppearance
