#pragma once

#include "core/model/bookfile.h"
#include "core/spelling/spelldictionary.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QPoint;
class QTextEdit;
class SpellChecker;

/**
 * The spelling entries of an editor's context menu, put above the entries it already has: the
 * corrections of the word under the mouse (choosing one replaces the word, keeping its format, as
 * one undo step), "Aggiungi al dizionario" and "Ignora" for that word, then the language.
 */
class SpellMenu : public QObject
{
    Q_OBJECT

public:
    SpellMenu(QTextEdit *editor, SpellChecker *checker, QObject *parent = nullptr);

    void setLinkSymbols(const LinkSymbols &symbols) { m_symbols = symbols; }
    /** Adds the entries for the word at `pos` (in the editor's viewport) on top of `menu`. */
    void addEntries(QMenu *menu, const QPoint &pos);
    /**
     * Fills `menu` anew with the three languages as radio items, the checker's own checked; a
     * language without its dictionary is disabled and names the package that brings it.
     */
    static void fillLanguageMenu(QMenu *menu, SpellChecker *checker,
                                 const std::function<void(SpellLanguage)> &chosen);

Q_SIGNALS:
    /** A correction replaced a word: the text changed as by typing. */
    void wordReplaced();
    /** The author chose another language for the book; the checker already uses it. */
    void languageChosen(SpellLanguage language);

private:
    QPointer<QTextEdit> m_editor;
    QPointer<SpellChecker> m_checker;
    LinkSymbols m_symbols;
};
