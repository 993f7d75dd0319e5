#pragma once

#include <QObject>
#include <QString>

class AppActions;
class BookDocument;
class FileCommands;
class MainToolBar;
class QLabel;
class QMainWindow;

/**
 * What the window shows of the book as a whole, following the document and the file commands:
 * the caption with its unsaved-changes mark, the path in the status bar, the book's picture and
 * the commands that need a book.
 */
class BookStatusView : public QObject
{
    Q_OBJECT

public:
    BookStatusView(QMainWindow *window, BookDocument *doc, FileCommands *files, AppActions *actions,
                   MainToolBar *toolBar, QLabel *sideBar);

    void setVersion(const QString &version) { m_version = version; }
    /** The caption the window should show now. */
    QString expectedCaption() const;
    void updateCaption();
    /** Greets the author while no book is open or started. */
    void showWelcome();
    QString sideBarText() const;
    bool bookPictureOpen() const;

private:
    /** The document holds another book, or the same one renumbered. */
    void bookReplaced();

    QMainWindow *m_window;
    BookDocument *m_doc;
    FileCommands *m_files;
    AppActions *m_actions;
    MainToolBar *m_toolBar;
    QLabel *m_sideBar;
    QString m_version;
};
