#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * The languages the spell-check knows; the first three numbers are those of the interface
 * language, British English (checked with its own dictionary) comes after them.
 */
enum class SpellLanguage { Italian = 0, English = 1, Spanish = 2, BritishEnglish = 3 };

namespace SpellDictionaries {

/** The languages, in the order a menu offers them (British English after English). */
const QList<SpellLanguage> &all();
/** The language of an interface language setting (0, 1, 2); Italian for anything else. */
SpellLanguage fromSetting(int language);
/** "it", "en", "es", "en_GB": what a book's profile keeps. */
QString code(SpellLanguage language);
/** The language tag of `language`: "it", "en", "es", "en-GB". */
QString tag(SpellLanguage language);
/**
 * Reads "it", "en" or "es", also with a region ("it_IT", "es-MX"); "en_GB" (or "en-GB") is British
 * English. False for anything else.
 */
bool fromCode(const QString &text, SpellLanguage *language);
/** The language's name in the interface language: "Italiano", "Inglese", "Spagnolo". */
QString displayName(SpellLanguage language);
/** The Debian package that installs the language's dictionary. */
QString packageFor(SpellLanguage language);

/** Where dictionaries are looked for: RAMIFEX_DICTIONARIES when set, else /usr/share/hunspell. */
QStringList defaultDirs();
/**
 * The .aff file of the language's dictionary: it_IT, en_US, en_GB or es_ES first, else the first
 * (by name) of the same language, such as es_MX; empty when no folder has one with its .dic
 * beside it.
 */
QString locate(SpellLanguage language, const QStringList &dirs);

} // namespace SpellDictionaries

/**
 * One Hunspell dictionary. Words cross into the dictionary's own encoding (the SET line of its
 * .aff file) and back; a word that encoding cannot hold is unknown. Answers are cached, and every
 * call may come from any thread.
 */
class SpellDictionary
{
public:
    /** Loads `affPath` and the .dic beside it; null with `error` set when they cannot be read. */
    static std::unique_ptr<SpellDictionary> load(const QString &affPath, QString *error = nullptr);
    ~SpellDictionary();
    SpellDictionary(const SpellDictionary &) = delete;
    SpellDictionary &operator=(const SpellDictionary &) = delete;

    /** "it_IT": the file name without its extension. */
    QString name() const;
    /** The encoding the dictionary declares ("UTF-8", "ISO8859-1", ...). */
    QString encoding() const;
    bool spell(const QString &word) const;
    QStringList suggest(const QString &word) const;
    /** Takes `word` as known until the dictionary is released (the personal list, for one). */
    void add(const QString &word);

private:
    SpellDictionary();
    struct Private;
    std::unique_ptr<Private> d;
};
