#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppActions;
class BookDocument;
class FontCommand;
class SettingsStore;
class Tconfigform;
class QWidget;

/**
 * The preferences command: the dialog filled from the settings, and on OK the settings changed,
 * applied in order and saved, the file association set, the book's font rewritten when asked.
 * Whoever shows a setting follows the signals.
 */
class PreferencesCommand : public QObject
{
    Q_OBJECT

public:
    /** `version` is written into the books; the dialog will be a child of `window`. */
    PreferencesCommand(BookDocument *document, SettingsStore *settings, FontCommand *font,
                       const QString &version, QWidget *window);

    /** Connects "Preferenze" to show(). */
    void connectCommands(AppActions &actions);
    /** Makes the dialog, in the language of the window (once the language is loaded). */
    void createDialog(const QString &gfxDir);
    /** The command: nothing while the dialog is not made yet or the font is being rewritten. */
    void show();
    /** The document reads and writes books as the settings say; then configured(). */
    void configureDocument();

Q_SIGNALS:
    /** The settings were applied to the document. */
    void configured();
    /** The author chose another interface language: the windows are translated anew first. */
    void languageChanged();
    /** The author's choices are in the settings and the document, before they are saved. */
    void accepted();

private:
    BookDocument *m_document;
    SettingsStore *m_settings;
    FontCommand *m_font;
    QString m_version;
    QWidget *m_window;
    QPointer<Tconfigform> m_dialog;
};
