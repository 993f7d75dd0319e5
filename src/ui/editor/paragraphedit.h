#pragma once

#include <QTextEdit>

class QCompleter;

#include <functional>

/**
 * The rich-text editor of the paragraph. It takes over the keys the window gives a meaning of its
 * own (Ctrl+A inserts a link to the first free number, Ctrl+W applies, Shift+Tab goes to the grid,
 * Ctrl+Tab and Ctrl+Shift+Tab leave it forwards and backwards while Tab types a tab, Ctrl+B,
 * Ctrl+I and Ctrl+U ask for bold, italic and underline), reports Enter after inserting the line
 * break, and offers a dropped book file to the window first.
 */
class ParagraphEdit : public QTextEdit
{
    Q_OBJECT

public:
    /** Shows and edits `text` (a document of its own when null), which it does not own. */
    explicit ParagraphEdit(QTextDocument *text = nullptr, QWidget *parent = nullptr);

    /** Whether typing not yet applied may be undone here; unset: whatever the editor holds. */
    std::function<bool()> typingUndoable;

    /** The list of names offered while a mark is typed: its keys go to it while it is open. */
    void setCompleter(QCompleter *completer) { m_completer = completer; }

    /** Asked with the path of one dropped .rfx file; true when the window took the drop. */
    std::function<bool(const QString &path)> bookDropped;

Q_SIGNALS:
    void enterPressed();
    void enterReleased();
    void applyRequested();
    void insertFirstFreeRequested();
    /** Ctrl+B, Ctrl+I, Ctrl+U: the formatting code 1 (bold), 2 (italic) or 3 (underline). */
    void formatRequested(int code);
    void focusGridRequested();
    /** Undo or Redo with no typing of the editor's own to take back or do again: the book's. */
    void undoRequested();
    void redoRequested();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    QCompleter *m_completer = nullptr;
    static QString droppedBook(const QMimeData *mime);
    /** Keeps the whole layout of the long blocks among those that changed (see the .cpp). */
    void keepLongLayouts(int position, int charsRemoved, int charsAdded);
};
