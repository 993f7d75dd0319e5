#pragma once

#include <QObject>

class AppActions;
class EditSession;
class QWidget;
class ReplaceDialog;

/**
 * "Trova e sostituisci": opens the find-and-replace dialog beside the editor, or brings it to the
 * front; the dialog stays open while the author edits and steps through the matches.
 */
class ReplaceCommand : public QObject
{
    Q_OBJECT

public:
    /** `window` parents the dialog; the action opens it. */
    ReplaceCommand(EditSession *session, AppActions *actions, QWidget *window);

    ReplaceDialog *dialog() const { return m_dialog; }

    /** Shows the dialog, the text to find ready to type over. */
    void open();

private:
    ReplaceDialog *m_dialog;
};
