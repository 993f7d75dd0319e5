/*
 * Finds, names and loads Hunspell dictionaries for the supported languages, and wraps one loaded
 * dictionary in SpellDictionary. SpellDictionaries maps each language to codes, display names,
 * packages and the .aff file to load. SpellDictionary::load opens the .aff and .dic pair. spell,
 * suggest and add convert each QString into the dictionary's own encoding before calling Hunspell.
 * Each dictionary has one mutex, which guards its Hunspell object and a cache of spell results
 * that add empties.
 */
#include "core/spelling/spelldictionary.h"

#include "core/i18n/trmsg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

namespace SpellDictionaries {

const QList<SpellLanguage> &all()
{
    static const QList<SpellLanguage> languages{SpellLanguage::Italian, SpellLanguage::English,
                                                SpellLanguage::BritishEnglish,
                                                SpellLanguage::Spanish};
    return languages;
}

// Maps the index BookLanguage::guess counts in: 1 is English, 2 Spanish, and 0 or any other value
// Italian.
SpellLanguage fromSetting(int language)
{
    switch (language) {
    case 1:
        return SpellLanguage::English;
    case 2:
        return SpellLanguage::Spanish;
    default:
        return SpellLanguage::Italian;
    }
}

namespace {
/** The language's two letters, whatever its region. */
QString primaryCode(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::Italian:
        return QStringLiteral("it");
    case SpellLanguage::English:
    case SpellLanguage::BritishEnglish:
        return QStringLiteral("en");
    case SpellLanguage::Spanish:
        return QStringLiteral("es");
    }
    return QString();
}
} // namespace

QString code(SpellLanguage language)
{
    // Only British English carries a region; plain English is just "en".
    return language == SpellLanguage::BritishEnglish ? QStringLiteral("en_GB")
                                                     : primaryCode(language);
}

QString tag(SpellLanguage language)
{
    return code(language).replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Accepts two letters alone, or two letters then '_' or '-' and anything after. "it", "it_CH" and
// "EN-gb" pass; "english" fails on its third letter. The prefix compares case-insensitively, and
// on false *language is not written.
bool fromCode(const QString &text, SpellLanguage *language)
{
    const QString prefix = text.left(2).toLower();
    if (text.size() != 2 &&
        (text.size() < 3 || (text.at(2) != QLatin1Char('_') && text.at(2) != QLatin1Char('-'))))
        return false;
    // British English is not looped because it shares "en"; the region "GB" picks it below, so
    // "en_US" gives English and "en_gb" British English.
    for (const SpellLanguage l :
         {SpellLanguage::Italian, SpellLanguage::English, SpellLanguage::Spanish}) {
        if (primaryCode(l) == prefix) {
            *language = l == SpellLanguage::English &&
                                text.mid(3).compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0
                            ? SpellLanguage::BritishEnglish
                            : l;
            return true;
        }
    }
    return false;
}

QString displayName(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::Italian:
        return TrMsg(QStringLiteral("Italiano"));
    case SpellLanguage::English:
        return TrMsg(QStringLiteral("Inglese"));
    case SpellLanguage::BritishEnglish:
        return TrMsg(QStringLiteral("Inglese britannico"));
    case SpellLanguage::Spanish:
        return TrMsg(QStringLiteral("Spagnolo"));
    }
    return QString();
}

QString packageFor(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::Italian:
        return QStringLiteral("hunspell-it");
    case SpellLanguage::English:
        return QStringLiteral("hunspell-en-us");
    case SpellLanguage::BritishEnglish:
        return QStringLiteral("hunspell-en-gb");
    case SpellLanguage::Spanish:
        return QStringLiteral("hunspell-es");
    }
    return QString();
}

QStringList defaultDirs()
{
    // A set variable replaces the system folder instead of adding to it.
    const QString dir = qEnvironmentVariable("RAMIFEX_DICTIONARIES");
    if (!dir.isEmpty())
        return {dir};
    return {QStringLiteral("/usr/share/hunspell")};
}

// The first pass looks for the preferred name in every folder, in the given order. The second
// takes any region of the language, alphabetically within each folder. For English with only en_AU
// and en_GB installed, en_AU.aff is returned. A base counts only when its .aff and .dic are both
// files; no match gives an empty path.
QString locate(SpellLanguage language, const QStringList &dirs)
{
    QString preferred;
    switch (language) {
    case SpellLanguage::Italian:
        preferred = QStringLiteral("it_IT");
        break;
    case SpellLanguage::English:
        preferred = QStringLiteral("en_US");
        break;
    case SpellLanguage::BritishEnglish:
        preferred = QStringLiteral("en_GB");
        break;
    case SpellLanguage::Spanish:
        preferred = QStringLiteral("es_ES");
        break;
    }
    const auto complete = [](const QDir &dir, const QString &base) {
        return QFileInfo(dir.filePath(base + QStringLiteral(".aff"))).isFile() &&
               QFileInfo(dir.filePath(base + QStringLiteral(".dic"))).isFile();
    };
    for (const QString &path : dirs) {
        const QDir dir(path);
        if (complete(dir, preferred))
            return dir.filePath(preferred + QStringLiteral(".aff"));
    }
    for (const QString &path : dirs) {
        const QDir dir(path);
        const QStringList affs = dir.entryList({primaryCode(language) + QStringLiteral("_*.aff")},
                                               QDir::Files, QDir::Name);
        for (const QString &aff : affs) {
            const QString base = aff.chopped(4);
            if (complete(dir, base))
                return dir.filePath(aff);
        }
    }
    return QString();
}

} // namespace SpellDictionaries

// Every call into the Hunspell object and the cache goes through the mutex, since const methods
// may run on several threads at once.
struct SpellDictionary::Private
{
    std::unique_ptr<Hunspell> hunspell;
    QString name;
    QString encoding;
    /** The name Qt knows the encoding by; empty for UTF-8. */
    QByteArray qtEncoding;
    mutable QMutex mutex;
    // Remembers each spell answer, including false for words the encoding cannot hold.
    mutable QHash<QString, bool> known;

    /** False when the encoding cannot hold the word. */
    bool encode(const QString &word, std::string &out) const
    {
        // A UTF-8 dictionary takes the word's UTF-8 bytes directly. Other encodings go through a
        // stateless encoder, where a character the encoding lacks sets hasError and the word is
        // refused.
        if (qtEncoding.isEmpty()) {
            out = word.toStdString();
            return true;
        }
        QStringEncoder encoder(qtEncoding.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(word);
        if (encoder.hasError())
            return false;
        out.assign(bytes.constData(), size_t(bytes.size()));
        return true;
    }

    QString decode(const std::string &text) const
    {
        if (qtEncoding.isEmpty())
            return QString::fromStdString(text);
        QStringDecoder decoder(qtEncoding.constData(), QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }
};

SpellDictionary::SpellDictionary() : d(std::make_unique<Private>()) {}

SpellDictionary::~SpellDictionary() = default;

namespace {

/** Hunspell's names of encodings in the names Qt's converters take. */
QByteArray qtEncodingName(const QString &hunspellName)
{
    // "ISO8859-15" becomes "ISO-8859-15" and "microsoft-cp1251" becomes "windows-1251"; any other
    // name passes upper-cased, and load refuses it if Qt cannot convert it.
    const QString upper = hunspellName.trimmed().toUpper();
    if (upper.isEmpty() || upper == QLatin1String("UTF-8") || upper == QLatin1String("UTF8"))
        return QByteArray();
    if (upper.startsWith(QLatin1String("ISO8859-")))
        return QByteArrayLiteral("ISO-8859-") + upper.mid(8).toLatin1();
    if (upper.startsWith(QLatin1String("MICROSOFT-CP")))
        return QByteArrayLiteral("windows-") + upper.mid(12).toLatin1();
    return upper.toLatin1();
}

} // namespace

std::unique_ptr<SpellDictionary> SpellDictionary::load(const QString &affPath, QString *error)
{
    const QFileInfo aff(affPath);
    // The .dic comes from the .aff's complete base name: "it_IT.aff" gives "it_IT.dic" in the same
    // folder.
    const QString dicPath =
        aff.path() + QLatin1Char('/') + aff.completeBaseName() + QStringLiteral(".dic");
    // Hunspell reads missing files as empty dictionaries: check first, to say what is wrong.
    for (const QString &path : {affPath, dicPath}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = path + QStringLiteral(": ") + file.errorString();
            return nullptr;
        }
    }
    std::unique_ptr<SpellDictionary> dict(new SpellDictionary);
    dict->d->hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                                   QFile::encodeName(dicPath).constData());
    dict->d->name = aff.completeBaseName();
    dict->d->encoding = QString::fromStdString(dict->d->hunspell->get_dict_encoding());
    dict->d->qtEncoding = qtEncodingName(dict->d->encoding);
    // An encoding Qt cannot convert is refused, since encode and decode could not work with it;
    // the error names the file and Hunspell's encoding name.
    if (!dict->d->qtEncoding.isEmpty() &&
        !QStringEncoder(dict->d->qtEncoding.constData()).isValid()) {
        if (error)
            *error = affPath + QStringLiteral(": ") + dict->d->encoding;
        return nullptr;
    }
    return dict;
}

QString SpellDictionary::name() const
{
    return d->name;
}

QString SpellDictionary::encoding() const
{
    return d->encoding;
}

bool SpellDictionary::spell(const QString &word) const
{
    QMutexLocker lock(&d->mutex);
    const auto cached = d->known.constFind(word);
    if (cached != d->known.cend())
        return *cached;
    std::string bytes;
    // A word the encoding cannot hold never reaches Hunspell and is cached as misspelled.
    const bool ok = d->encode(word, bytes) && d->hunspell->spell(bytes);
    d->known.insert(word, ok);
    return ok;
}

// Suggestions are not cached; each is decoded back from the dictionary's encoding, and an
// unencodable word gets none.
QStringList SpellDictionary::suggest(const QString &word) const
{
    QMutexLocker lock(&d->mutex);
    std::string bytes;
    if (!d->encode(word, bytes))
        return {};
    QStringList out;
    for (const std::string &s : d->hunspell->suggest(bytes))
        out << d->decode(s);
    return out;
}

void SpellDictionary::add(const QString &word)
{
    QMutexLocker lock(&d->mutex);
    std::string bytes;
    if (d->encode(word, bytes))
        d->hunspell->add(bytes);
    // Any cached false may now be wrong, so the whole cache goes.
    d->known.clear();
}
