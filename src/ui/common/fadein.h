#pragma once

class QWidget;

/**
 * Fades a window in as the program's dialogs appear: opacity 12, 24, ... 240 of 255 in 20 steps,
 * then fully opaque. Where the window system has no opacity this changes nothing.
 */
void fadeIn(QWidget *window);
