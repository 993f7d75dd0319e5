#pragma once

#include "core/spelling/spelldictionary.h"

#include <QList>
#include <QObject>
#include <QSet>

class BookDocument;
class EditorPanel;
class QAction;
class QLabel;
class QMenu;
class QPoint;
class QStatusBar;
class QToolButton;
class SpellChecker;
class SpellHighlighter;
class SpellMenu;
class SettingsStore;

/**
 * The spell-check in the main window: the underline in the paragraph editor while SPELLCHECK is
 * on, the spelling entries on top of the editor's context menu, and the book's language, shown
 * and switched from a submenu of "&Visualizza" and from the status bar. The language is the one
 * the author chose for the book (kept in its profile), else the one its text is written in, else
 * the interface's.
 */
class EditorSpelling : public QObject
{
    Q_OBJECT

public:
    EditorSpelling(BookDocument *document, SettingsStore *settings, EditorPanel *editor,
                   QStatusBar *bar, QObject *parent = nullptr);
    ~EditorSpelling() override;

    SpellChecker *checker() const { return m_checker; }
    SpellHighlighter *highlighter() const { return m_highlighter; }
    /** The language submenu, for the "&Visualizza" menu. */
    QMenu *languageMenu() const { return Linguaortografia1; }

    /** Once the settings are read: the book's language, and the settings applied. */
    void start();
    /** The settings changed: spell-check on or off, the link symbols. */
    void applySettings();
    /** The author chose the book's language: checked at once and kept for the book. */
    void chooseLanguage(SpellLanguage language);
    /** The texts that come from the message catalogue, in the language just loaded. */
    void retranslate();

private:
    /** The language the open book is checked in. */
    SpellLanguage bookLanguage() const;
    void useLanguage(SpellLanguage language);
    void contextMenuAboutToOpen(const QPoint &pos);
    /** Says once per language, in the status bar, which package brings a missing dictionary. */
    void announceMissingDictionary();

    BookDocument *m_doc;
    SettingsStore *m_settings;
    EditorPanel *m_editor;
    QStatusBar *m_bar;
    SpellChecker *m_checker;
    SpellHighlighter *m_highlighter;
    SpellMenu *m_menu;
    /** What the last opening put on the context menu, taken off at the next. */
    QList<QAction *> m_added;
    QSet<int> m_announced;

    // controls, named as the language files know them
    QMenu *Linguaortografia1;
    QToolButton *linguabtn;
    /** The missing dictionary's notice: a text of its own, beside the bar's other texts. */
    QLabel *dizionariolabel;
};
