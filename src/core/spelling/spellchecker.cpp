/*
 * Loads dictionaries per language on demand and keeps them. It judges words by the current
 * dictionary plus the author's personal and ignored words, and keeps the personal list's file in
 * step. One mutex guards the language, the current dictionary, the cache and the word sets. The
 * private helpers lock it themselves, so no method calls another while holding it. No word is
 * flagged until setLanguage has found a dictionary, since m_current starts empty.
 */
#include "core/spelling/spellchecker.h"

#include "core/spelling/booklanguage.h"

#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"
#include "core/settings/apppaths.h"
#include "core/settings/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A missing or unreadable file gives an empty list; each line is trimmed, blank lines are skipped
// and duplicates are kept.
QStringList readWordList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // The byte-order mark survives trimming, so it is stripped here or the first word would
        // never match.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (!line.isEmpty())
            words << line.toString();
    }
    return words;
}

} // namespace

SpellChecker::SpellChecker(QObject *parent)
    : SpellChecker(SpellDictionaries::defaultDirs(), defaultPersonalFile(), parent)
{}

SpellChecker::SpellChecker(const QStringList &dictionaryDirs, const QString &personalFile,
                           QObject *parent)
    : QObject(parent), m_dirs(dictionaryDirs), m_personalFile(personalFile)
{
    // The set answers lookups; the list keeps file order without repeats, for personalWords and
    // for feeding dictionaries loaded later.
    for (const QString &word : readWordList(m_personalFile)) {
        if (!m_personal.contains(word)) {
            m_personal.insert(word);
            m_personalOrder << word;
        }
    }
}

SpellChecker::~SpellChecker() = default;

QString SpellChecker::defaultPersonalFile()
{
    return AppPaths::configDir() + QStringLiteral("/dizionario-personale.txt");
}

// The mutex stays held while a dictionary loads, so a second caller waits instead of loading the
// same files twice.
std::shared_ptr<SpellDictionary> SpellChecker::dictionary(SpellLanguage language) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_loaded.constFind(int(language));
    if (found != m_loaded.cend())
        return *found;
    std::shared_ptr<SpellDictionary> dict;
    // An empty path means no complete .aff/.dic pair was found; only a pair that fails to load is
    // logged.
    const QString aff = SpellDictionaries::locate(language, m_dirs);
    if (!aff.isEmpty()) {
        QString error;
        dict = SpellDictionary::load(aff, &error);
        if (!dict)
            Log(QStringLiteral("SpellChecker"), error, 1);
    }
    if (!dict)
        return dict; // looked for again next time: the author may install it meanwhile
    // The author's words count in every language, also for the dictionary's suggestions.
    for (const QString &word : m_personalOrder)
        dict->add(word);
    m_loaded.insert(int(language), dict);
    return dict;
}

std::shared_ptr<SpellDictionary> SpellChecker::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

// dictionary() runs before this lock is taken because it locks the same non-recursive mutex. The
// language changes even when nothing loads: m_current becomes null, hasDictionary turns false and
// missingPackage names what to install.
bool SpellChecker::setLanguage(SpellLanguage language)
{
    std::shared_ptr<SpellDictionary> dict = dictionary(language);
    {
        QMutexLocker lock(&m_mutex);
        m_language = language;
        m_current = dict;
    }
    Q_EMIT changed();
    return dict != nullptr;
}

SpellLanguage SpellChecker::language() const
{
    QMutexLocker lock(&m_mutex);
    return m_language;
}

bool SpellChecker::hasDictionary() const
{
    return current() != nullptr;
}

bool SpellChecker::isInstalled(SpellLanguage language) const
{
    return !SpellDictionaries::locate(language, m_dirs).isEmpty();
}

QString SpellChecker::missingPackage() const
{
    return hasDictionary() ? QString() : SpellDictionaries::packageFor(language());
}

QString SpellChecker::missingDictionaryMessage() const
{
    const QString package = missingPackage();
    if (package.isEmpty())
        return QString();
    return TrMsg(QStringLiteral("Controllo ortografico: manca il dizionario per la lingua")) +
           QLatin1Char(' ') + SpellDictionaries::displayName(language()) + QStringLiteral(". ") +
           TrMsg(QStringLiteral("Installare il pacchetto")) + QLatin1Char(' ') + package;
}

bool SpellChecker::knownByUser(const QString &word) const
{
    QMutexLocker lock(&m_mutex);
    return m_personal.contains(word) || m_ignored.contains(word);
}

// Without a dictionary every word passes, so nothing is flagged. The whole word is tried first, so
// a known "po'" stays correct; only then is "dogs'" tried as "dogs".
bool SpellChecker::isCorrect(const QString &word) const
{
    const std::shared_ptr<SpellDictionary> dict = current();
    if (!dict || knownByUser(word) || dict->spell(word))
        return true;
    // "po'" is a word of its own, "dogs'" is "dogs" and a closing quote.
    if (word.endsWith(QLatin1Char('\'')) && word.size() > 1) {
        const QString bare = word.chopped(1);
        return knownByUser(bare) || dict->spell(bare);
    }
    return false;
}

// The apostrophe is dropped only when the whole word is unknown; only the first max suggestions
// are kept.
QStringList SpellChecker::suggestions(const QString &word, int max) const
{
    const std::shared_ptr<SpellDictionary> dict = current();
    if (!dict)
        return {};
    QString lookup = word;
    if (lookup.endsWith(QLatin1Char('\'')) && lookup.size() > 1 && !dict->spell(lookup))
        lookup.chop(1);
    QStringList out = dict->suggest(lookup);
    if (out.size() > max)
        out.erase(out.begin() + max, out.end());
    return out;
}

QList<SpellWord> SpellChecker::misspelledWords(QStringView text, const LinkSymbols &symbols) const
{
    QList<SpellWord> out;
    if (!hasDictionary())
        return out;
    for (const SpellWord &w : SplitSpellWords(text, symbols)) {
        if (!isCorrect(w.word))
            out.append(w);
    }
    return out;
}

QStringList SpellChecker::unknownWords(QStringView text, const LinkSymbols &symbols) const
{
    QStringList out;
    // Duplicates are dropped by exact, case-sensitive match, so "Casa" and "casa" both appear.
    for (const SpellWord &w : misspelledWords(text, symbols)) {
        if (!out.contains(w.word))
            out << w.word;
    }
    return out;
}

// The word becomes known in memory and in every loaded dictionary before the file is touched, so a
// failed write still leaves it known for this session.
QString SpellChecker::addToPersonal(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return QString();
    {
        QMutexLocker lock(&m_mutex);
        if (!m_personal.contains(w)) {
            m_personal.insert(w);
            m_personalOrder << w;
        }
        for (const std::shared_ptr<SpellDictionary> &dict : std::as_const(m_loaded)) {
            if (dict)
                dict->add(w);
        }
    }
    Q_EMIT changed();

    // Append to the bytes as they are: whatever the file holds, another program's lines or
    // bytes that are not UTF-8, stays.
    QByteArray bytes;
    QFile old(m_personalFile);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return TrMsg(QStringLiteral("Impossibile salvare il dizionario personale:")) +
                   QLatin1Char(' ') + m_personalFile + QStringLiteral(": ") + old.errorString();
        bytes = old.readAll();
        old.close();
    }
    // The file is read again as words, so a word another instance already appended is not written
    // twice.
    if (readWordList(m_personalFile).contains(w))
        return QString(); // another window of the program added it meanwhile
    // Without this the word would join the last line: "ciao" becomes "ciao\nparola\n", not
    // "ciaoparola\n".
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes.append('\n');
    bytes.append(w.toUtf8());
    bytes.append('\n');
    QDir().mkpath(QFileInfo(m_personalFile).path());
    // QSaveFile replaces the file only on commit, so a failed write leaves the old list whole.
    QSaveFile file(m_personalFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error =
            TrMsg(QStringLiteral("Impossibile salvare il dizionario personale:")) +
            QLatin1Char(' ') + m_personalFile + QStringLiteral(": ") + file.errorString();
        Log(QStringLiteral("SpellChecker"), error, 1);
        return error;
    }
    return QString();
}

QStringList SpellChecker::personalWords() const
{
    QMutexLocker lock(&m_mutex);
    return m_personalOrder;
}

// Ignored words stay only in this set, never in the dictionaries, so unlike personal words they do
// not change suggestions.
void SpellChecker::ignore(const QString &word)
{
    {
        QMutexLocker lock(&m_mutex);
        m_ignored.insert(word);
    }
    Q_EMIT changed();
}

SpellLanguage SpellChecker::detectLanguage(QStringView text, SpellLanguage fallback) const
{
    return BookLanguage::guess(text, fallback);
}

SpellLanguage SpellChecker::detectLanguage(const ListaParagrafi &lista,
                                           SpellLanguage fallback) const
{
    return BookLanguage::guess(lista, fallback);
}
