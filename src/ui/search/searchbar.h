#pragma once

#include "core/model/textsearch.h"

#include <QList>
#include <QObject>
#include <QString>

class BookDocument;
class EditSession;
class EditorPanel;
class GridPanel;
class QCheckBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class SettingsStore;

/**
 * The search bar: a word filters the grid to the paragraphs that hold it, and each further
 * search steps through its occurrences, title first; the options beside the box say how it
 * compares.
 */
class SearchBar : public QObject
{
    Q_OBJECT

public:
    /** Places its controls on `bar`. */
    SearchBar(QToolBar *bar, EditSession *session, SettingsStore *settings, EditorPanel *editor,
              GridPanel *grid);

    void search();
    void clearSearch();
    /** The next search filters the grid anew, even for the same word. */
    void forgetSearchWord();
    /** Another book: no word, no filter to go back from. */
    void reset();
    /** The pictures of the search buttons, from `gfxDir`. */
    void showPictures(const QString &gfxDir);
    /** The options show the settings as they stand. */
    void showSearchOptions();
    /** The box's hint, in the language of the window. */
    void retranslate();
    /** How the search compares, as the options beside the search box stand. */
    SearchOptions searchOptions() const;

Q_SIGNALS:
    /** The paragraphs the last search found, in book order; empty when the filter is off. */
    void matchesChanged(const QList<qint32> &numbers);

private:
    /** The grid row the search continues from: the current row when selected, else -1. */
    int searchRow() const;
    /** Selects the next occurrence in the paragraph shown, title first; false when none. */
    bool searchInParagraph(const QString &word);

    EditSession *m_session;
    BookDocument *m_doc;
    SettingsStore *m_settings;
    EditorPanel *m_editor;
    GridPanel *m_grid;
    QString m_oldSearchKeyword;
    /** The paragraph whose title the search steps through, and where it goes on; -1 when done. */
    qint32 m_searchTitleNumero = 0;
    qsizetype m_searchTitleFrom = -1;

    // controls, named as the language files know them
    QLineEdit *cercaEdit = nullptr;
    QToolButton *cercabtn = nullptr, *toglicercabtn = nullptr;
    QCheckBox *maiuscolecheck = nullptr, *titolicheck = nullptr;
};
