#pragma once

#include "core/settings/config.h"
#include "core/settings/settingsstore.h"
#include "ui/common/appactions.h"
#include "ui/mainwindow/bookstatusview.h"
#include "ui/mainwindow/mainmenus.h"

#include <QMainWindow>
#include <QPointer>

class Autosave;
class Book;
class BookDocument;
class BookGridModel;
class BookHeaderFields;
class CheckCommand;
class EditSession;
class EditorSpelling;
class EditorPanel;
class ExportCommands;
class FileCommands;
class FontCommand;
class FormatBar;
class GraphCommands;
class GridPanel;
class HistoryCommands;
class MainToolBar;
class MapDock;
class PreferencesCommand;
class PublishCommands;
class ReplaceCommand;
class SearchBar;
class ShuffleCommand;
class TaboutForm;
class Tformsplash;
class TracePanel;
class WindowLanguage;

/** The document, the session, the panels and the commands; commands are null until start-up. */
struct WindowParts
{
    BookDocument *document = nullptr;
    EditSession *session = nullptr;
    FileCommands *files = nullptr;
    FontCommand *font = nullptr;
    EditorPanel *editor = nullptr;
    GridPanel *grid = nullptr;
    SearchBar *search = nullptr;
    MapDock *map = nullptr;
    EditorSpelling *spelling = nullptr;
    ExportCommands *exports = nullptr;
    PublishCommands *publishing = nullptr;
    GraphCommands *graphs = nullptr;
    ShuffleCommand *shuffle = nullptr;
    CheckCommand *checks = nullptr;
    Autosave *autosave = nullptr;
    PreferencesCommand *preferences = nullptr;
    /** The interface language of the window and its dialogs. */
    WindowLanguage *language = nullptr;
    ReplaceCommand *replace = nullptr;
};

/**
 * The main window: builds the menus and tool bars from AppActions, places the panels (grid,
 * editor, trace), creates the commands and wires them to the document, which holds the book; it
 * runs the start-up and shows the book's caption.
 */
class TmainForm : public QMainWindow
{
    Q_OBJECT

public:
    /** Runs the whole start-up; `arguments` are the command-line arguments after the program. */
    explicit TmainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TmainForm() override;

    /** False when start-up could not finish (a missing picture): the program must end. */
    bool startedUp() const { return m_startedUp; }
    /**
     * The program is being ended from outside (log-out, a service stop, a terminal closed): the
     * unsaved work goes into the recovery copy, which the next start offers, and the program ends
     * without asking anything, leaving any box or dialog open now.
     */
    void endWithoutAsking();

    /** The window's parts, for whoever drives them from outside (tests, benchmarks). */
    const WindowParts &parts() const { return m_parts; }
    /** The settings, their one owner and writer. */
    SettingsStore &settings() { return *m_settings; }
    QString version() const { return m_version; }
    /** Where another feature puts its menu entries: the "&Libro" menu. */
    QMenu *bookMenu() const { return m_menus.book; }

    /** Enables or disables the commands that need a book. */
    void ImpostaMenu(bool valore) { m_actions->setBookCommandsEnabled(valore); }

    // State shown to the author
    QString sideBarText() const { return m_status->sideBarText(); }
    bool bookPictureOpen() const { return m_status->bookPictureOpen(); }
    /** The caption the window should show now. */
    QString expectedCaption() const { return m_status->expectedCaption(); }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // building and wiring (mainform.cpp)
    void buildUi();
    void buildToolBars();
    void connectActions();
    /** The map follows the editor, the search and the trace; a click on it opens a paragraph. */
    void connectMap();
    /** The texts the window makes itself follow its language. */
    void connectLanguage();

    // start-up and end (mainform_startup.cpp)
    void FormCreate(const QStringList &arguments);
    /** The preferences command, which configures the document from the settings. */
    void createPreferences();
    /** The commands and dialogs that live as long as the window. */
    void createCommands();
    void FormDestroy();
    void setProgress(int value);
    /** What ending the program leaves behind: no undo copy, the settings written. */
    void windUp();

    WindowParts m_parts;
    SettingsStore *m_settings = nullptr;
    AppActions *m_actions = nullptr;
    QString m_version;
    QString m_resourceDir;
    bool m_startedUp = false;
    /** Closing on a signal: nothing is asked. */
    bool m_endingFromOutside = false;

    BookHeaderFields *m_header = nullptr;
    TracePanel *m_trace = nullptr;
    FormatBar *m_format = nullptr;
    HistoryCommands *m_history = nullptr;
    Tformsplash *formsplash = nullptr;
    QPointer<TaboutForm> aboutForm;
    MainToolBar *m_toolBar = nullptr;
    BookStatusView *m_status = nullptr;
    MainMenus m_menus;
};
