#pragma once

#include <QModelIndexList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppActions;
class BookDocument;
class BookGridModel;
class EditSession;
class QMenu;
class QPoint;
class QTableView;
class TParagrafo;

/**
 * The book grid: one row per paragraph, its model following the document and its current row
 * the edit session's paragraph; the clicks that open a paragraph, sorting, the hover card, the
 * context menu with the flag commands and the paragraphs pointing to a row, and the state grid
 * window.
 */
class GridPanel : public QWidget
{
    Q_OBJECT

public:
    GridPanel(EditSession *session, AppActions *actions, const QString &gfxDir,
              QWidget *parent = nullptr);

    BookGridModel *model() const { return m_gridModel; }
    QTableView *view() const { return bookGrid; }

    /** The column titles (translated, with their pictures) and widths. */
    void CreateToolBar();
    /**
     * Shows the paragraphs of `keys` (all of them when null); then, with -1, the session shows
     * the first paragraph of the book, else goes to `gotoPar` when it has a row.
     */
    void FillGrid(const QStringList *keys, int gotoPar);
    void FillGridRow(int row);
    /** The current row becomes the one of `numero` and shows, if it has one. */
    void followSession(qint32 numero);

    /** Sets (1), clears (0) or leaves (-1) each flag on the paragraphs of the selected rows. */
    void setFlagsOfSelected(int fisso, int morte, int finale);
    /** Prepares the grid's context menu for the row under the pointer (-1 for none). */
    void prepareContextMenu(int row);
    /** A right-button press on a row: selects it unless selected, and opens its paragraph. */
    void rightPress(int row);
    void deleteSelected();
    void showStateGrid();

Q_SIGNALS:
    /** The selected paragraphs were deleted (a search must filter anew). */
    void selectedDeleted();

private:
    /** The author made `row` current: the session goes to its paragraph. */
    void pick(int row);
    /** True when the session shows the paragraph of `row` as it is. */
    bool shows(int row) const;
    void gridContextMenu(const QPoint &pos);
    void showSortIndicator();

    EditSession *m_session;
    BookDocument *m_document;
    AppActions *m_actions;
    QString m_gfxDir;

    // controls, named as the language files know them
    QTableView *bookGrid = nullptr;
    BookGridModel *m_gridModel = nullptr;
    QMenu *paragrafiPopupMenu = nullptr;
};
