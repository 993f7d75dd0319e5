#pragma once

#include <QColor>
#include <QString>

class QWidget;

/**
 * Every message box and file chooser of the program goes through here, so that tests can answer
 * them and read their texts without a real dialog.
 */
class UserDialogs
{
public:
    enum class Icon { Information, Warning, Error, Question };
    /** The answers to the question asked before unsaved changes would be lost. */
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~UserDialogs();
    /** A box with an OK button. */
    virtual void message(Icon icon, const QString &text) = 0;
    /** A box with Yes and No; true for Yes. */
    virtual bool confirm(Icon icon, const QString &text) = 0;
    /** A box with Yes and No where No is the default, for questions whose Yes loses text. */
    virtual bool confirmDefaultNo(Icon icon, const QString &text) = 0;
    /** Save / Don't save / Cancel, with Save the default. */
    virtual SaveChoice askSaveChanges(const QString &text) = 0;
    /** `filter` in Qt form ("Books (*.rfx);;All files (*)"); empty when cancelled. */
    virtual QString openFile(const QString &dir, const QString &filter) = 0;
    /** Asks before replacing an existing file; empty when cancelled. */
    virtual QString saveFile(const QString &dir, const QString &filter,
                             const QString &defaultSuffix) = 0;

    /** The first-run question for the interface language: 0 Italian, 1 English, 2 Spanish. */
    virtual int firstRunLanguage() = 0;
    /** A colour chooser opened on `initial`; an invalid colour when cancelled. */
    virtual QColor chooseColor(const QColor &initial) = 0;

    /** The dialogs in use (by default real ones). */
    static UserDialogs &instance();
    /** Installs other dialogs (not owned); null restores the real ones. */
    static void setInstance(UserDialogs *dialogs);
};

/**
 * The text as a message box shows it: a line holding a path alone (starting with "/") is kept
 * whole by the line breaking, which would cut it after any "/" or "-" and at its blanks; the box
 * widens instead, as far as the screen allows. The other lines are left as they are.
 */
QString keepPathLinesWhole(const QString &text);

/**
 * Converts a filter written "Name (*.x)|*.x|Other (*.*)|*.*" into Qt's form, each name translated
 * and "*.*" written as "*".
 */
QString qtFileFilter(const QString &pipeFilter);
