#pragma once

#include <QModelIndexList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppActions;
class BookDocument;
class BookGridModel;
class EditorPanel;
class QMenu;
class QPoint;
class QTableView;
class TParagrafo;

/**
 * The book grid: one row per paragraph, its model following the document; the clicks that open
 * a paragraph in the editor, sorting, the hover card, the context menu with the flag commands
 * and the paragraphs pointing to a row, and the state grid window.
 */
class GridPanel : public QWidget
{
    Q_OBJECT

public:
    GridPanel(BookDocument *document, AppActions *actions, const QString &gfxDir,
              QWidget *parent = nullptr);
    /** The editor the grid opens paragraphs in. */
    void setEditor(EditorPanel *editor) { m_editor = editor; }

    BookGridModel *model() const { return m_gridModel; }
    QTableView *view() const { return bookGrid; }

    /** The column titles (translated, with their pictures) and widths. */
    void CreateToolBar();
    /**
     * Shows the paragraphs of `keys` (all of them when null); then, with -1, the editor opens
     * the first paragraph of the book, else the paragraph `gotoPar` when it has a row.
     */
    void FillGrid(const QStringList *keys, int gotoPar);
    /** After the rows were filled: the sort indicator, and the paragraph to show. */
    void showFilledGrid(int gotoPar);
    void FillGridRow(int row);
    /** Selects one row from the program (no apply, no load). */
    void selectGridRow(int row);
    /** Selects the row of the paragraph, when it has one. */
    void selectParagraph(const TParagrafo *paragrafo);
    /** Selects the row of `numero` and scrolls to it, when it has one. */
    void showRowOf(qint32 numero);
    /** The current row becomes the one of `numero`, if it has one (the editor moved there). */
    void followEditor(qint32 numero);

    /** Sets (1), clears (0) or leaves (-1) each flag on the paragraphs of the selected rows. */
    void SettaFlagSelezionati(int fisso, int morte, int finale);
    /** Prepares the grid's context menu for the row under the pointer (-1 for none). */
    void paragrafiPopupMenuPopup(int row);
    /** A right-button press on a row: selects it unless selected, and opens its paragraph. */
    void bookGridMouseDown(int row);
    /** After a header click sorted the grid: back to the row of the paragraph being edited. */
    void bookGridClickSort();
    void EliminaParagrafiSelezionati();
    void Visualizzagrigliadistato1Click();

Q_SIGNALS:
    /** The selected paragraphs were deleted (a search must filter anew). */
    void selectedDeleted();

private:
    void gridCurrentRowChanged(int row);
    void gridContextMenu(const QPoint &pos);
    void applyKeepingSelection();
    void loadGridRow(int row);

    BookDocument *m_document;
    AppActions *m_actions;
    EditorPanel *m_editor = nullptr;
    QString m_gfxDir;
    /** The program moves the selection: the grid opens nothing. */
    bool m_gridSync = false;
    /** The author picked a row: the editor follows the grid, not the other way. */
    bool m_gridLeads = false;

    // controls, named as the language files know them
    QTableView *bookGrid = nullptr;
    BookGridModel *m_gridModel = nullptr;
    QMenu *paragrafiPopupMenu = nullptr;
};
