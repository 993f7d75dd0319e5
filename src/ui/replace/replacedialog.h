#pragma once

#include "core/replace/replace.h"

#include <QDialog>
#include <QList>
#include <QTimer>

class EditSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class ReplaceMatchModel;
class ReplaceSearch;

/**
 * Find and replace in the window: the author sets what to find and what takes its place, lists
 * every match and replaces the chosen ones, or all of them, as one step of the history. The
 * list is searched on a worker over a copy of the book, so the window keeps responding; it
 * follows the book's changes. A replace always works on the book as it stands, after applying
 * what the editor holds.
 */
class ReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    ReplaceDialog(EditSession *session, QWidget *parent);
    ~ReplaceDialog() override;

    /** What the fields and boxes ask for now. */
    replace::Options options() const;
    /** The matches listed, in book order. */
    QList<replace::Match> matches() const;
    /** A search is running on its worker, or waits to run (the book just changed). */
    bool searching() const;
    /** What the last replace or a faulty request said. */
    QString status() const;

    /** Lists the matches of what the fields ask for (on the worker; searched() when shown). */
    void find();
    /** Replaces the matches chosen in the list; returns how many were replaced. */
    int replaceSelected();
    /** Replaces every match in the book; returns how many were replaced. */
    int replaceAll();
    /** Shown and raised, the find field ready for typing. */
    void focusFind();
    /** Takes the texts it makes itself anew, after the language file's lines were applied. */
    void takeTexts();

Q_SIGNALS:
    /** The list shows the result of a search. */
    void searched();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void optionsChanged();
    /** The list no longer shows the book: searched again while shown. */
    void bookChanged();
    void search(const replace::Options &options);
    void searchStarted();
    void searchFound(const replace::Options &options, const QList<replace::Match> &found);
    void searchDropped();
    void showMatches(const QList<replace::Match> &found);
    void showCount();
    void goToCurrent();
    int replaceMatches(bool all);
    /** Shows why `options` cannot be used; true when they can. */
    bool usable(const replace::Options &options);
    void setStatus(const QString &text, bool error = false);

    EditSession *m_session;
    QLabel *m_findLabel;
    QLineEdit *m_find;
    QLabel *m_withLabel;
    QLineEdit *m_with;
    QCheckBox *m_ignoreCase;
    QCheckBox *m_titles;
    QCheckBox *m_words;
    QCheckBox *m_regex;
    QCheckBox *m_links;
    QLabel *m_regexNote;
    QLabel *m_listLabel;
    QLabel *m_count;
    QTreeView *m_list;
    ReplaceMatchModel *m_model;
    QLabel *m_status;
    QPushButton *m_findButton;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QPushButton *m_closeButton;
    QLabel *m_titleLabel;

    /** The search the list shows, once one was shown. */
    replace::Options m_listed;
    bool m_hasList = false;
    /** The book changed since the list's copy was taken. */
    bool m_stale = false;
    QTimer m_refresh;

    ReplaceSearch *m_search;
    /** The row to make current once the list is shown again. */
    int m_restoreRow = -1;
};
