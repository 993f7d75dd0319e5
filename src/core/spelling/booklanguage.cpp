#include "booklanguage.h"

#include "model/listaparagrafi.h"

#include <QSet>
#include <QStringList>

#include <array>

namespace {

/** How many words decide the language: the little words are a good part of any of them. */
constexpr int kGuessWords = 2000;
/** How much of a book is read: spelling differences are rarer than the little words. */
constexpr qsizetype kSampleChars = 200000;

QSet<QString> wordSet(const QString &words)
{
    const QStringList list = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.cbegin(), list.cend());
}

/**
 * Words frequent in one of the three languages and rare in the other two, in setting order:
 * "la", "un", "con" and the like, common to Italian and Spanish, tell nothing and are left out.
 */
const std::array<QSet<QString>, 3> &littleWords()
{
    static const std::array<QSet<QString>, 3> words{
        wordSet(QStringLiteral(
            "il di che è e non della dello delle degli dei gli sono nel nella nelle negli questo "
            "questa questi hai sei ma anche alla alle ed più puoi vai ci suo sua tuo tua tuoi lui "
            "lei io ho già molto quando perché poi dell nell dall sull l ad nei ecco allora ancora "
            "quel quella mentre senza dopo tra fra contro dietro")),
        wordSet(QStringLiteral(
            "the and of to you your is it that with for are on not be have this but at from she "
            "they his her was will if as an or by there what can which would into we them their "
            "were been had my him its who when where out up some than then these those could "
            "should must through back turn does our")),
        wordSet(QStringLiteral(
            "el y los las que es por para su sus pero como más está están muy hay puedes ya les "
            "en de tus tienes eres este esta cuando donde pues hacia sobre entre porque aquí "
            "ahora también usted estás hasta desde él tú qué puede todo todos otro otra cuál tras "
            "mientras después luego sí")),
    };
    return words;
}

/** Spellings that differ between British and American English, each side on its own. */
const QSet<QString> &britishWords()
{
    static const QSet<QString> words = wordSet(QStringLiteral(
        "colour colours coloured favour favourite honour honoured harbour harbours armour "
        "armoured rumour rumours neighbour neighbours labour vapour valour splendour odour "
        "parlour behaviour humour vigour clamour savour endeavour grey greying centre centres "
        "theatre sombre spectre fibre sabre defence offence travelled travelling traveller "
        "travellers cancelled jewellery woollen realise realised recognise recognised apologise "
        "organise organised sceptical moustache pyjamas aluminium manoeuvre mould smoulder "
        "smouldering catalogue analyse paralysed plough axe"));
    return words;
}

const QSet<QString> &americanWords()
{
    static const QSet<QString> words = wordSet(QStringLiteral(
        "color colors colored favor favorite honor honored harbor harbors armor armored rumor "
        "rumors neighbor neighbors labor vapor valor splendor odor parlor behavior humor vigor "
        "clamor savor endeavor gray graying center centers theater somber specter fiber saber "
        "defense offense traveled traveling traveler travelers canceled jewelry woolen realize "
        "realized recognize recognized apologize organize organized skeptical mustache pajamas "
        "aluminum maneuver mold smolder smoldering catalog analyze paralyzed plow ax"));
    return words;
}

/** Calls `word` with each run of letters of `text`, lower-cased, until it returns false. */
template <typename F> void forEachWord(QStringView text, F word)
{
    QString current;
    const auto flush = [&] {
        if (current.isEmpty())
            return true;
        const bool more = word(current);
        current.clear();
        return more;
    };
    for (const QChar c : text) {
        if (c.isLetter() || c.category() == QChar::Mark_NonSpacing) {
            current += c.toLower();
        } else if (!flush()) {
            return;
        }
    }
    flush();
}

QString sampleOf(const ListaParagrafi &lista)
{
    QString sample;
    for (int i = 0; i < lista.count() && sample.size() < kSampleChars; ++i)
        sample += lista.at(i)->testo + QLatin1Char('\n');
    return sample;
}

} // namespace

namespace BookLanguage {

bool britishSpellings(QStringView text)
{
    int british = 0;
    int american = 0;
    forEachWord(text, [&](const QString &w) {
        british += britishWords().contains(w) ? 1 : 0;
        american += americanWords().contains(w) ? 1 : 0;
        return true;
    });
    return british > american;
}

SpellLanguage guess(QStringView text, SpellLanguage fallback)
{
    // Counted in setting order: Italian, English, Spanish.
    std::array<int, 3> hits{0, 0, 0};
    int words = 0;
    forEachWord(text, [&](const QString &w) {
        for (int l = 0; l < 3; ++l)
            hits[l] += littleWords()[l].contains(w) ? 1 : 0;
        return ++words < kGuessWords;
    });
    int best = 0;
    for (int l = 1; l < 3; ++l)
        best = hits[l] > hits[best] ? l : best;
    for (int l = 0; l < 3; ++l) {
        if (l != best && hits[l] == hits[best])
            return fallback; // no language leads: nothing to tell
    }
    if (hits[best] == 0)
        return fallback;
    const SpellLanguage found = SpellDictionaries::fromSetting(best);
    if (found == SpellLanguage::English && britishSpellings(text))
        return SpellLanguage::BritishEnglish;
    return found;
}

SpellLanguage guess(const ListaParagrafi &lista, SpellLanguage fallback)
{
    return guess(sampleOf(lista), fallback);
}

SpellLanguage of(const QString &profileLanguage, const ListaParagrafi &lista,
                 SpellLanguage fallback)
{
    SpellLanguage named = fallback;
    if (SpellDictionaries::fromCode(profileLanguage, &named))
        return named;
    return guess(lista, fallback);
}

} // namespace BookLanguage
