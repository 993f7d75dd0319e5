#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/** The languages the spell-check knows; the numbers are those of the interface language. */
enum class SpellLanguage { Italian = 0, English = 1, Spanish = 2 };

namespace SpellDictionaries {

/** The three languages, in setting order. */
const QList<SpellLanguage> &all();
/** The language of an interface language setting (0, 1, 2); Italian for anything else. */
SpellLanguage fromSetting(int language);
/** "it", "en", "es". */
QString code(SpellLanguage language);
/** Reads "it", "en" or "es" (also "it_IT" and the like); false for anything else. */
bool fromCode(const QString &text, SpellLanguage *language);
/** The language's name in the interface language: "Italiano", "Inglese", "Spagnolo". */
QString displayName(SpellLanguage language);
/** The Debian package that installs the language's dictionary. */
QString packageFor(SpellLanguage language);

/** Where dictionaries are looked for: RAMIFEX_DICTIONARIES when set, else /usr/share/hunspell. */
QStringList defaultDirs();
/**
 * The .aff file of the language's dictionary: it_IT, en_US or es_ES first, else the first (by
 * name) of the same language, such as es_MX; empty when no folder has one with its .dic beside it.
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
