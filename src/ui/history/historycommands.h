#pragma once

#include <QObject>
#include <QString>

class AppActions;
class EditSession;

/**
 * Undo and Redo: one sequence for the author, the typing not yet applied first, then the book's
 * steps. The actions name what they would take back or do again, in the interface's language.
 */
class HistoryCommands : public QObject
{
    Q_OBJECT

public:
    /** `gfxDir` holds the tool-bar pictures. */
    HistoryCommands(EditSession *session, AppActions *actions, const QString &gfxDir,
                    QObject *parent = nullptr);

    /** Names the actions anew, in the interface's language. */
    void refresh();

private:
    EditSession *m_session;
    AppActions *m_actions;
};
