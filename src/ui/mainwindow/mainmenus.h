#pragma once

class AppActions;
class QMainWindow;
class QMenu;

/** The menus other parts add to or retitle. */
struct MainMenus
{
    QMenu *book = nullptr;
    QMenu *view = nullptr;
    QMenu *about = nullptr;
};

/**
 * Fills `window`'s menu bar from the actions, each menu named as the language files know it, and
 * gives the window the keys that work wherever the focus is.
 */
MainMenus buildMainMenus(QMainWindow *window, AppActions *actions);
