#pragma once

#include <QList>
#include <QObject>

class QToolButton;
class QWidget;
class SettingsStore;

/**
 * The interface language of a window: the language file the settings name, and Qt's own texts,
 * applied to the window, to the hints of its tool buttons and, on a switch, to every dialog it
 * owns. Texts the window makes itself follow the signals.
 */
class WindowLanguage : public QObject
{
    Q_OBJECT

public:
    WindowLanguage(QWidget *window, const SettingsStore *settings);

    /**
     * Tool buttons that show an action: the hint the language file gives a button goes to its
     * action, with the action's shortcut.
     */
    void setHintedButtons(const QList<QToolButton *> &buttons) { m_buttons = buttons; }

    /** Loads the language and applies it to the window; then translated(). */
    void translate();
    /** Translates the window and every dialog it owns, hidden ones included, anew. */
    void retranslateWindows();

    /** Tells the author that a language file could not be read, when `error` says so. */
    static void reportUnreadable(const QString &error);

Q_SIGNALS:
    /** The window's controls have the texts of the language file. */
    void translated();
    /** The window and its dialogs were translated anew. */
    void retranslated();

private:
    /** Each button's hint names the shortcut of its command too. */
    void addShortcutsToHints();

    QWidget *m_window;
    const SettingsStore *m_settings;
    QList<QToolButton *> m_buttons;
};
