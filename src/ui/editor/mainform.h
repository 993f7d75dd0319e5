#pragma once

#include "editor/appactions.h"
#include "editor/navigationhistory.h"
#include "model/book.h"
#include "model/textsearch.h"
#include "settings/config.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class Autosave;
class BookGridModel;
class ExportCommands;
class GraphCommands;
class KeySound;
class NumberField;
class QCheckBox;
class ParagraphEdit;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
class ShuffleCommand;
class TaboutForm;
class TcheckForm;
class Tconfigform;
class Timportform;
class Tformsplash;
struct LoadResult;
struct LoadOptions;
struct SaveOptions;

/**
 * The main window: the open book, its editor, grid, link buttons and trace, and every command
 * of the program. Its behaviour is split by concern over several source files (editing cycle,
 * navigation, book commands, grid); this file declares the whole window.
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

    Book &book() { return m_book; }
    const Settings &settings() const { return m_settings; }
    Settings &settings() { return m_settings; }
    QString version() const { return m_version; }
    /** The export commands and their dialogs; null until start-up created them. */
    ExportCommands *exports() const { return m_exports; }
    /** The Graphviz and trace commands; null until start-up created them. */
    GraphCommands *graphs() const { return m_graphs; }

    // Editing cycle
    void CaricaParagrafo(int index);
    void AddBtnClick();
    void NuovoParagrafo();
    /** The new-paragraph button: applies, then starts a paragraph under the first free number. */
    void nuovoparbtnClick();
    void vaiOCrea(const QString &stringa);
    void SettaModificato(bool newval);
    bool modificato() const { return m_book.modificato; }
    /** The lowest number that no paragraph has, or the highest seen plus one. */
    qint32 primoLibero() const;
    void InserisciPrimoLibero();
    void delbtnClick();
    void EliminaParagrafiSelezionati();
    void numeroeditEnter();

    // Navigation
    /** Shows one link button for each target, in order; the ones left over are hidden. */
    void CreaBottoni(const QList<qint32> &targets);
    void followLink(int button);
    void backClick();
    void VaiAlParagrafo(const QString &caption);
    /** Alt+Left: applies and goes one step back along the paragraphs moved through. */
    void historyBack();
    /** Alt+Right: applies and goes one step forward again. */
    void historyForward();
    /** The history of moves starts anew: a new book, or numbers that a renumbering changed. */
    void clearHistory();

    // Book commands
    void ResettaLibro();
    void ImpostaMenu(bool valore);
    void Carica1Click();
    void Chiudi1Click();
    /** True when the book was written. */
    bool Salva1Click();
    bool Salvaconnome1Click();
    /**
     * Before unsaved changes would be lost: Save / Don't save / Cancel. True when the caller may
     * go on (saved, or the author chose not to save).
     */
    bool offerToSave();
    /**
     * Opens a book as the open command does after its questions; true when it was read. A book
     * that cannot be read leaves the open one as it was.
     */
    bool apriLibro(const QString &path);
    /** A book file dropped on the editor; true when the drop was taken. */
    bool bookDropped(const QString &path);
    /** Shows a book that was just read: header fields, titles, side bar, grid, first paragraph. */
    void showLoadResult(const LoadResult &result);
    /** The header fields as typed go into the book. */
    void copyHeaderFields();

    // Renumbering (the command and its undo live in ShuffleCommand)
    void shufflebtnClick();
    void Undoshuffle1Click();
    ShuffleCommand *shuffleCommand() const { return m_shuffle; }
    /**
     * Empties the reading trace and the history of moves: they name numbers that a renumbering
     * changed.
     */
    void clearTrace();
    AppActions *actions() const { return m_actions; }

    // Grid
    void FillGrid(const QStringList *keys, int gotoPar);
    void FillGridRow(int row);
    int addGridRow(TParagrafo *p);
    BookGridModel *gridModel() const { return m_gridModel; }
    /** Selects one grid row from the program (no apply, no load). */
    void selectGridRow(int row);
    // -- more grid commands (mainform_grid.cpp) --
    /** Sets (1), clears (0) or leaves (-1) each flag on the paragraphs of the selected rows. */
    void SettaFlagSelezionati(int fisso, int morte, int finale);
    /** Prepares the grid's context menu for the row under the pointer (-1 for none). */
    void paragrafiPopupMenuPopup(int row);
    /** A right-button press on a row: selects it unless selected, and opens its paragraph. */
    void bookGridMouseDown(int row);
    /** After a header click sorted the grid: back to the row of the paragraph being edited. */
    void bookGridClickSort();
    void Visualizzagrigliadistato1Click();
    /** Applies the paragraph, checks the book and shows the check window, which stays open. */
    void Verificalibro1Click();
    /** Checks the book again into the check window, when it is shown; no apply. */
    void refreshCheckForm();

    // -- formatting commands (mainform_format.cpp) --
    /**
     * Converts the text style of each selected piece, or the caret's when nothing is selected, in
     * the one property of `code`: 1 bold, 2 italic, 3 underline (as their buttons show), 4 font
     * name (FontName), 6 size (FontSize), 7 colour (the colour last chosen).
     */
    void convertTextStyle(int code);
    /** Code 1: the selected paragraphs, or the caret's, take the alignment the buttons show. */
    void convertParaStyle(int code);
    void btnBoldClick(int code);
    void btnLeftClick();
    void fonteditSelect();
    void fontsizeeditClick();
    void fontcolorSelectColor();
    Qt::Alignment GetAlignmentFromUI() const;
    void SetAlignmentToUI(Qt::Alignment alignment);

    // -- search commands (mainform_search.cpp) --
    void CercaTesto();
    void toglicercabtnClick();
    /** The next search filters the grid anew, even for the same word. */
    void forgetSearchWord();
    /** How the search compares, as the options beside the search box stand. */
    SearchOptions searchOptions() const;

    // -- preferences and import --
    /** Opens the preferences and applies them on OK. */
    void Preferenze1Click();
    /** Opens the import dialog and then the book it wrote. */
    void Importadatesto1Click();
    /**
     * Gives every paragraph the font and size (points), showing progress; the paragraph being
     * edited is applied first. The book counts as modified when any paragraph changed.
     */
    void RiscriviFont(const QString &name, int size);
    /** Translates the main window and every dialog it owns, hidden ones included, anew. */
    void retranslateWindows();

    /**
     * Where the file choosers start: the open book's folder, else the folder last used, else the
     * user's documents folder.
     */
    QString dialogDir() const;
    /** Remembers the folder of a file the author chose, for the next chooser. */
    void rememberDir(const QString &path);

    // State shown to the author
    QString sideBarText() const;
    bool bookPictureOpen() const { return m_bookPictureOpen; }
    bool traceon = false;

    /** The caption the window should show now. */
    QString expectedCaption() const;

    // -- recovery copies (src/ui/recovery) --
    /** A copy of the book with what the editor shows applied to it; the book is untouched. */
    std::unique_ptr<Book> bookAsTyped() const;
    /** How the book is written now: link symbols, version, standard font. */
    SaveOptions saveOptions() const;
    /** How the window reads books: the symbols in use, and the link-error question asked. */
    LoadOptions loadOptions() const;
    /** Opens a recovery copy as the book at `bookPath`, modified; false when it did not load. */
    bool recoverBook(const QString &copyFile, const QString &bookPath);
    Autosave *autosave() const { return m_autosave; }

Q_SIGNALS:
    /** The unsaved-changes mark changed. */
    void bookModifiedChanged(bool modified);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // start-up and layout (mainform.cpp)
    void buildUi();
    QWidget *buildLeftColumn();
    QWidget *buildCentre();
    QWidget *buildRightColumn();
    void buildToolBars();
    void buildMenus();
    void FormCreate(const QStringList &arguments);
    bool loadToolbarPictures();
    void CreateToolBar();
    void DoTranslate();
    /** Each toolbar picture's hint names the shortcut of its command too. */
    void addShortcutsToHints();
    void FormDestroy();
    void setProgress(int value);
    void setBookPicture(bool open);
    void updateCaption();
    void connectActions();
    QString gfx(const QString &name) const;

    // editing (mainform_editing.cpp)
    void connectEditing();
    void applyEditorFont(const FontStyle &font);
    void editorContextMenu(const QPoint &pos);
    void markModifiedByUser();
    QString numeroText() const;
    /** Shows `numero` in the number field as the paragraph the editor holds. */
    void setNumeroEditor(qint32 numero);
    /** Stores the editor under `key`, creating the paragraph and its missing targets. */
    void storeEditor(const QString &key);
    /** Creates the missing targets of a link list; true when any was created. */
    bool createTargets(const QString &links, const QString &key);
    /** What the author should hear about a text's links: unreadable pieces, uncreatable targets. */
    QStringList linkProblems(const QString &testo, qint32 numero) const;
    /**
     * Shows the link marker for `problems` (hidden when there are none); when `announce`, also
     * tells them in the status bar and the log.
     */
    void showLinkNotice(const QStringList &problems, bool announce);
    /** The refusal of a number the field cannot take. */
    static QString numberRangeMessage(qint32 typed);
    void refreshRowsLinkingTo(qint32 numero);
    bool editorHoldsSomething() const;
    void refreshTitleList(const QStringList &titles);
    void addTitle(const QString &titolo);
    void clearEditor();

    // navigation (mainform_navigation.cpp)
    void connectNavigation();
    void goToKey(const QString &key);
    /** The editor moved from `from` to `to`: the history remembers `from`. */
    void noteMove(qint32 from, qint32 to);
    void walkHistory(bool forward);
    void updateHistoryActions();
    NavigationHistory m_history;
    /** Moves that the history does not record: its own walks, and rebuilding the grid. */
    bool m_quietMove = false;

    // book commands (mainform_bookcommands.cpp)
    bool scriviLibro(const QString &path, bool backup);
    /** The save dialog and the write of Save as, without the apply; true when written. */
    bool saveAsDialog();
    /** The book's path for the status bar, marked when the book cannot be written in place. */
    QString bookStatusText() const;
    /** The undo copy of a renumbering no longer applies. */
    void forgetUndo();

    // grid (mainform_grid.cpp)
    void connectGrid();
    void gridCurrentRowChanged(int row);
    void gridContextMenu(const QPoint &pos);
    // -- more grid members (mainform_grid.cpp) --
    void applyKeepingSelection();
    void loadGridRow(int row);
    /** The grid's current row is the one of the paragraph the editor holds, if it has one. */
    void followEditorInGrid();
    bool m_gridLeads = false;

    // formatting (mainform_format.cpp)
    void connectFormatting();
    // -- more formatting members (mainform_format.cpp) --
    void paragrafoeditCurTextStyleChanged();
    /** The font box's entry for a family, added when the system lacks it; -1 for none. */
    int showFontFamily(const QString &family);
    void paragrafoeditCurParaStyleChanged();
    /** The scope of one formatting command: modified when the stored text changed. */
    struct FormatCommand;
    void sizeBoxLeft();
    QString FontName;
    qint32 FontSize = 10;
    bool IgnoreChanges = false;
    QColor m_chosenColor = Qt::black;
    bool m_sizeEdited = false;

    // search (mainform_search.cpp)
    void connectSearch();
    // -- more search members (mainform_search.cpp) --
    /** The grid row the search continues from: the current row when selected, else -1. */
    int searchRow() const;
    /** Selects the next occurrence in the paragraph shown, title first; false when none. */
    bool searchInParagraph(const QString &word);
    void showSearchOptions();
    QString m_oldSearchKeyword;
    /** The paragraph whose title the search steps through, and where it goes on; -1 when done. */
    qint32 m_searchTitleNumero = 0;
    qsizetype m_searchTitleFrom = -1;

    Book m_book;
    Settings m_settings;
    QString m_version;
    QString cfgfilename;
    QString filedir;
    QString m_resourceDir;
    bool m_bCambioParagrafo = false;
    /** The link notice last shown in the status bar. */
    QString m_linkNotice;
    /** The paragraph the editor holds, whatever is typed in the number field meanwhile. */
    qint32 m_numeroEditor = 1;
    /** The open book is (or is about to be) stored in the UTF-8 layout: told once. */
    bool m_bookIsUtf8 = false;
    bool m_gridSync = false;
    bool m_startedUp = false;
    bool m_bookPictureOpen = false;

    AppActions *m_actions = nullptr;
    Tformsplash *formsplash = nullptr;
    QPointer<TaboutForm> aboutForm;
    QPointer<TcheckForm> checkForm;
    ShuffleCommand *m_shuffle = nullptr;
    QPointer<Tconfigform> configform;
    QPointer<Timportform> importform;
    bool m_rewritingFont = false;
    ExportCommands *m_exports = nullptr;
    GraphCommands *m_graphs = nullptr;
    KeySound *m_keySound = nullptr;

    // controls, named as the language files know them
    QToolButton *immagine = nullptr, *savebtn = nullptr, *RTFbtn = nullptr, *shufflebtn = nullptr,
                *htmlbtn = nullptr, *graphexportbtn = nullptr, *checkbtn = nullptr;
    QFontComboBox *fontedit = nullptr;
    QComboBox *fontsizeedit = nullptr;
    QToolButton *fontcolor = nullptr, *btnBold = nullptr, *btnItalic = nullptr,
                *btnUnderline = nullptr, *btnLeft = nullptr, *btnCenter = nullptr,
                *btnJustify = nullptr, *btnRight = nullptr;
    QLineEdit *cercaEdit = nullptr;
    QToolButton *cercabtn = nullptr, *toglicercabtn = nullptr;
    QCheckBox *maiuscolecheck = nullptr, *titolicheck = nullptr;
    NumberField *numeroedit = nullptr;
    QToolButton *delbtn = nullptr, *nuovoparbtn = nullptr, *addBtn = nullptr;
    QTableView *bookGrid = nullptr;
    BookGridModel *m_gridModel = nullptr;
    QMenu *paragrafiPopupMenu = nullptr;
    QComboBox *titoloedit = nullptr;
    QLineEdit *titololibroedit = nullptr, *versionelibroEdit = nullptr, *autorelibroedit = nullptr;
    ParagraphEdit *paragrafoedit = nullptr;
    QMenu *editAdvPopupMenu = nullptr;
    QLineEdit *collegaedit = nullptr;
    QPushButton *backbtn = nullptr;
    /** One link button for each link a paragraph can hold; F1 to F10 press the first ten. */
    std::array<QPushButton *, MAX_LINK + 1> bottoni{};
    QLabel *linkerrorlabel = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *tracebtn = nullptr, *deltrace = nullptr, *savetrace = nullptr,
                *grapftracebtn = nullptr, *grafototalebtn = nullptr;
    QListWidget *tracelist = nullptr;
    QLabel *m_sideBarPanel = nullptr;
    QWidget *ElabPanel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QMenu *m_aboutMenu = nullptr;

    Autosave *m_autosave = nullptr;
};
