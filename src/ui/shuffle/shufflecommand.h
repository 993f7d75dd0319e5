#pragma once

#include <QObject>
#include <QString>

class TmainForm;
class Tformshuffle;

/**
 * The renumbering command of the main window and its one-step undo: shows the block operations
 * dialog, keeps an undo copy of the book as it stands in memory, runs the renumbering with a
 * progress indicator and shows the result.
 */
class ShuffleCommand : public QObject
{
    Q_OBJECT

public:
    ShuffleCommand(TmainForm *form, const QString &gfxDir);
    ~ShuffleCommand() override;

    Tformshuffle *dialog() const { return m_dialog; }

    /** The command itself (toolbar button and "&Libro" menu). */
    void shufflebtnClick();
    /** "Undo shuffle": back to the book as it was before the last renumbering. */
    void Undoshuffle1Click();
    /** The undo copy no longer applies (save, open, close): delete it and disable undo. */
    void forgetUndo();

    /** Books of at least this many paragraphs show a progress window while renumbered. */
    static constexpr int kProgressFrom = 1000;

private:
    void setModified(bool modified);
    void showRenumberedBook();

    TmainForm *m_form;
    Tformshuffle *m_dialog;
    QString m_undoCopy;
    QString m_undoFilename;
    bool m_undoModified = false;
};
