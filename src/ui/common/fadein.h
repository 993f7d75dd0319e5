#pragma once

class QWidget;

/**
 * The modal dialogs' fade-in: opacity 0, then 12, 24, ... 240 of 255 in twenty timer steps, then
 * fully opaque. Where the window system has no opacity the steps change nothing.
 */
namespace FadeIn {

/** Starts the fade of `window`; call from its showEvent. */
void start(QWidget *window);

} // namespace FadeIn
