#pragma once

#include <QObject>
#include <QString>

class AppActions;
class BookDocument;
class QWidget;
class Tformshuffle;

/**
 * The renumbering command and its one-step undo: shows the block operations dialog, has the
 * document renumber the book (it keeps the undo copy) with a progress indicator, and shows the
 * result. The views follow the document's signals.
 */
class ShuffleCommand : public QObject
{
    Q_OBJECT

public:
    /**
     * `window` parents the dialogs; the shuffle and undo actions run these commands, and the undo
     * action follows the document's undo copy.
     */
    ShuffleCommand(BookDocument *document, AppActions *actions, QWidget *window,
                   const QString &gfxDir);

    Tformshuffle *dialog() const { return m_dialog; }

    /** The command itself (toolbar button and "&Libro" menu). */
    void shuffle();
    /** "Undo shuffle": back to the book as it was before the last renumbering. */
    void undoShuffle();

    /** Books of at least this many paragraphs show a progress window while renumbered. */
    static constexpr int kProgressFrom = 1000;

private:
    BookDocument *m_document;
    QWidget *m_window;
    Tformshuffle *m_dialog;
};
