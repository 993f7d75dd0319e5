#pragma once

#include "core/spelling/spelldictionary.h"
#include "core/spelling/spellwords.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <memory>

class ListaParagrafi;

/**
 * The spell-check of the open book: the dictionary of one language, the author's personal word
 * list (a file in the settings folder, one UTF-8 word a line, shared by every book and language)
 * and the words ignored until the program closes. Dictionaries are loaded once and kept. Every
 * const function may run on a worker while the window uses the same checker.
 */
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    /** Dictionaries from SpellDictionaries::defaultDirs(), the personal list in the settings. */
    explicit SpellChecker(QObject *parent = nullptr);
    SpellChecker(const QStringList &dictionaryDirs, const QString &personalFile,
                 QObject *parent = nullptr);
    ~SpellChecker() override;

    /** The personal word list's file in the settings folder. */
    static QString defaultPersonalFile();

    /** Checks in `language` from now on; false when its dictionary is missing or unreadable. */
    bool setLanguage(SpellLanguage language);
    SpellLanguage language() const;
    /** Whether the current language has a dictionary; without one no word is flagged. */
    bool hasDictionary() const;
    /** Whether `language` has a dictionary in the folders searched. */
    bool isInstalled(SpellLanguage language) const;
    /** The package that would bring the current language's dictionary; empty when it is here. */
    QString missingPackage() const;
    /** Says, translated, which package to install; empty when the dictionary is here. */
    QString missingDictionaryMessage() const;

    bool isCorrect(const QString &word) const;
    /** The dictionary's corrections for `word`, best first, at most `max`. */
    QStringList suggestions(const QString &word, int max = 8) const;
    /** The words of `text` the dictionary does not know (none without a dictionary). */
    QList<SpellWord> misspelledWords(QStringView text, const LinkSymbols &symbols) const;
    /** The same, each word once, in the order first met. */
    QStringList unknownWords(QStringView text, const LinkSymbols &symbols) const;

    /**
     * Adds `word` to the personal list and its file. Returns an error text (translated) when the
     * file cannot be written; the word then stays known until the program closes.
     */
    QString addToPersonal(const QString &word);
    QStringList personalWords() const;
    /** Takes `word` as known until the program closes. */
    void ignore(const QString &word);

    /**
     * The language `text` is written in, found from its little words without loading any
     * dictionary (BookLanguage::guess); `fallback` (the interface language) when none leads.
     */
    SpellLanguage detectLanguage(QStringView text, SpellLanguage fallback) const;
    /** The same for a book: the plain texts of its paragraphs. */
    SpellLanguage detectLanguage(const ListaParagrafi &lista, SpellLanguage fallback) const;

Q_SIGNALS:
    /** The language, the personal list or the ignored words changed: check again. */
    void changed();

private:
    std::shared_ptr<SpellDictionary> dictionary(SpellLanguage language) const;
    std::shared_ptr<SpellDictionary> current() const;
    bool knownByUser(const QString &word) const;

    QStringList m_dirs;
    QString m_personalFile;
    SpellLanguage m_language = SpellLanguage::Italian;
    mutable QMutex m_mutex;
    std::shared_ptr<SpellDictionary> m_current;
    /** Dictionaries loaded so far, by language. */
    mutable QHash<int, std::shared_ptr<SpellDictionary>> m_loaded;
    QSet<QString> m_personal;
    QStringList m_personalOrder;
    QSet<QString> m_ignored;
};
