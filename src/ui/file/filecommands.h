#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppActions;
class BookDocument;
class EditSession;
class Timportform;
class QWidget;
class SettingsStore;

/**
 * The book's life as a file: open, drop, close, save, save as, import from text, and the question
 * before unsaved changes would be lost; where the file choosers start. Every question goes
 * through UserDialogs; the document holds the book and says what became of it.
 */
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(EditSession *session, SettingsStore *settings, const QString &resourceDir,
                 QWidget *window);

    /** Makes the import dialog, in the language of the window (once the language is loaded). */
    void createDialogs();
    /** While `busy` says so (a font rewrite runs), importing waits. */
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }
    /**
     * Connects open, close, save, save as and import from text to these commands; "Salva" works
     * while the book holds unsaved changes.
     */
    void connectCommands(AppActions &actions);

    /**
     * The book the program starts with: the one the command line names (a path with blanks may
     * arrive split into several arguments), else the one open at the last close when it is
     * still there.
     */
    void openAtStart(const QStringList &arguments);
    /**
     * What ending the program leaves of the book: no undo copy (nor one a crash left behind),
     * its path remembered in the settings for the next start.
     */
    void windUp();

    /** The open command: the question, the file chooser, the book read. */
    void open();
    /**
     * Opens a book as the open command does after its questions; true when it was read. A book
     * that cannot be read leaves the open one as it was.
     */
    bool openPath(const QString &path);
    /** A book file dropped on the editor; true when the drop was taken. */
    bool dropped(const QString &path);
    void close();
    /** True when the book was written. */
    bool save();
    bool saveAs();
    /** A book made from a plain text, opened when the conversion wrote it. */
    void importText();
    /**
     * Before unsaved changes would be lost: Save / Don't save / Cancel. True when the caller may
     * go on (saved, or the author chose not to save).
     */
    bool offerToSave();

    /**
     * Where the file choosers start: the open book's folder, else the folder last used, else the
     * user's documents folder.
     */
    QString dialogDir() const;
    /** The book's path for the status bar, marked when the book cannot be written in place. */
    QString statusText() const;

Q_SIGNALS:
    /** The book was written to its file. */
    void saved();
    /** The author closed the book. */
    void closed();

private:
    /** Writes the book to `path`, as a save (with backups) or a save as. */
    bool write(const QString &path, bool backup);
    /** The save dialog and the write of Save as, without the apply; true when written. */
    bool saveAsDialog();
    /** Remembers the folder of a file the author chose, for the next chooser. */
    void rememberDir(const QString &path);

    EditSession *m_session;
    BookDocument *m_doc;
    SettingsStore *m_settings;
    QString m_resourceDir;
    QWidget *m_window;
    std::function<bool()> m_busy;
    QPointer<Timportform> m_import;
};
