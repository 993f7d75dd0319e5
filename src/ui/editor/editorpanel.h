#pragma once

#include "document/bookdocument.h"
#include "editor/navigationhistory.h"

#include <QList>
#include <QWidget>

#include <array>
#include <memory>

class AppActions;
class BookHeaderFields;
class FormatBar;
class GraphCommands;
class GridPanel;
class KeySound;
class NumberField;
class ParagraphEdit;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
struct FontStyle;
struct Settings;

/**
 * The paragraph editor: number field, title box, the rich-text editor, the link buttons with
 * back and the history of moves, and the apply cycle that stores what it holds through the
 * document. The number field and its buttons form a bar of their own that the window places.
 */
class EditorPanel : public QWidget
{
    Q_OBJECT

public:
    EditorPanel(BookDocument *document, Settings *settings, AppActions *actions,
                const QString &resourceDir, QWidget *parent = nullptr);

    /** The grid, the formatting bar, the trace and the status bar the editor works with. */
    void setGrid(GridPanel *grid) { m_grid = grid; }
    void setFormatBar(FormatBar *format) { m_format = format; }
    void setTrace(GraphCommands *trace) { m_trace = trace; }
    void setStatusBar(QStatusBar *bar) { m_statusBar = bar; }
    /** The book-header fields stand beside the title box. */
    void setHeaderFields(BookHeaderFields *fields);

    /** The number field with the delete, new and apply buttons. */
    QWidget *numberBar() const { return m_numberBar; }
    /** The rich-text editor, for a highlighter or more entries in its context menu. */
    ParagraphEdit *textEdit() const { return paragrafoedit; }
    /** The editor's context menu, shown on a right click. */
    QMenu *contextMenu() const { return editAdvPopupMenu; }
    QComboBox *titleBox() const { return titoloedit; }
    NumberField *numberField() const { return numeroedit; }

    // The apply cycle
    void CaricaParagrafo(int index);
    void AddBtnClick();
    void NuovoParagrafo();
    /** The new-paragraph button: applies, then starts a paragraph under the first free number. */
    void nuovoparbtnClick();
    void vaiOCrea(const QString &stringa);
    void InserisciPrimoLibero();
    void delbtnClick();
    void numeroeditEnter();
    /** The paragraph the editor holds, whatever is typed in the number field meanwhile. */
    qint32 numeroEditor() const { return m_numeroEditor; }
    /** The number field's text. */
    QString numeroText() const;
    /** Shows the paragraph at `index` of the book as a rebuild does: the history ignores it. */
    void loadQuietly(int index);

    // Loads are no edits: while loading, changes to the controls leave the book's mark alone.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    /** The author changed something the book does not hold yet. */
    void markModifiedByUser();

    // Navigation
    /** Shows one link button for each target, in order; the ones left over are hidden. */
    void CreaBottoni(const QList<qint32> &targets);
    void followLink(int button);
    void backClick();
    void VaiAlParagrafo(const QString &caption);
    /** Goes to a paragraph by its key; a missing target gets the number field first. */
    void goToKey(const QString &key);
    /** Alt+Left: applies and goes one step back along the paragraphs moved through. */
    void historyBack();
    /** Alt+Right: applies and goes one step forward again. */
    void historyForward();
    /** The history of moves starts anew: a new book, or numbers that a renumbering changed. */
    void clearHistory();

    // The book as a whole
    /** Empties the editor for another book. */
    void resetForOtherBook();
    /** The titles of the book just read or renumbered. */
    void refreshTitleList(const QStringList &titles);
    /** A copy of the book with what the editor shows applied to it; the book is untouched. */
    std::unique_ptr<Book> bookAsTyped() const;

Q_SIGNALS:
    /** The editor's paragraph was stored: the book has at least one paragraph. */
    void applied();
    /** The editor holds this paragraph number (shown, or about to be created). */
    void currentParagraphChanged(qint32 numero);
    /**
     * The context menu is about to open at `pos` (in the editor's viewport), its own entries
     * set: the moment to put more on top of them.
     */
    void contextMenuAboutToOpen(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildNumberBar();
    void buildCentre();
    void connectEditing();
    void connectNavigation();
    void editorContextMenu(const QPoint &pos);
    /** Shows `numero` in the number field as the paragraph the editor holds. */
    void setNumeroEditor(qint32 numero);
    /**
     * Stores the editor under `key`, creating the paragraph and its missing targets; anything
     * but Applied stored nothing and is the caller's to answer.
     */
    ApplyResult storeEditor(const QString &key, bool replaceConfirmed = false);
    /** What the author should hear about a text's links: unreadable pieces, uncreatable targets. */
    QStringList linkProblems(const QString &testo, qint32 numero) const;
    /**
     * Shows the link marker for `problems` (hidden when there are none); when `announce`, also
     * tells them in the status bar and the log.
     */
    void showLinkNotice(const QStringList &problems, bool announce);
    /** The refusal of a number the field cannot take. */
    static QString numberRangeMessage(qint32 typed);
    bool editorHoldsSomething() const;
    void addTitle(const QString &titolo);
    /** The editor moved from `from` to `to`: the history remembers `from`. */
    void noteMove(qint32 from, qint32 to);
    void walkHistory(bool forward);
    void updateHistoryActions();

    BookDocument *m_doc;
    Settings *m_settings;
    AppActions *m_actions;
    GridPanel *m_grid = nullptr;
    FormatBar *m_format = nullptr;
    GraphCommands *m_trace = nullptr;
    QStatusBar *m_statusBar = nullptr;
    BookHeaderFields *m_header = nullptr;
    KeySound *m_keySound = nullptr;

    bool m_loading = false;
    /** The link notice last shown in the status bar. */
    QString m_linkNotice;
    qint32 m_numeroEditor = 1;
    NavigationHistory m_history;
    /** Moves that the history does not record: its own walks, and rebuilding the grid. */
    bool m_quietMove = false;

    // controls, named as the language files know them
    QWidget *m_numberBar = nullptr;
    NumberField *numeroedit = nullptr;
    QToolButton *delbtn = nullptr, *nuovoparbtn = nullptr, *addBtn = nullptr;
    /** The title box, and the header fields beside it. */
    QHBoxLayout *m_titleRow = nullptr;
    QComboBox *titoloedit = nullptr;
    ParagraphEdit *paragrafoedit = nullptr;
    QMenu *editAdvPopupMenu = nullptr;
    QLineEdit *collegaedit = nullptr;
    QPushButton *backbtn = nullptr;
    /** One link button for each link a paragraph can hold; F1 to F10 press the first ten. */
    std::array<QPushButton *, MAX_LINK + 1> bottoni{};
    QLabel *linkerrorlabel = nullptr;
};
