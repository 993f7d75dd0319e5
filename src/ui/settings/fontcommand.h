#pragma once

#include <QObject>
#include <QString>

class BookDocument;
class EditSession;
class QLabel;
class QProgressBar;
class QWidget;

/**
 * The font rewrite of the preferences: every paragraph of the book in one font and size, worked
 * out on a thread of its own while a progress panel stands over `host`, then stored as one change.
 */
class FontCommand : public QObject
{
    Q_OBJECT

public:
    FontCommand(EditSession *session, QWidget *host);

    /** True while a rewrite runs: commands that would change the book wait. */
    bool isRunning() const { return m_running; }
    /**
     * Gives every paragraph the font `name` and `size` points; the paragraph being edited is
     * applied first and shown again after. The book counts as modified when any paragraph changed.
     */
    void rewrite(const QString &name, int size);

private:
    void showPanel();

    EditSession *m_session;
    BookDocument *m_document;
    QWidget *m_host;
    bool m_running = false;

    // controls, named as the language files know them
    QWidget *ElabPanel = nullptr;
    QLabel *ElabLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
