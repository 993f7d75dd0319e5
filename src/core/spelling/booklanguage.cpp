#include "core/spelling/booklanguage.h"

#include "core/model/listaparagrafi.h"

#include <QHash>
#include <QStringList>

#include <array>

namespace {

/** How many words decide the language: the little words are a good part of any of them. */
constexpr int kGuessWords = 2000;
/** How much of a book is read: spelling differences are rarer than the little words. */
constexpr qsizetype kSampleChars = 100000;

/** What a word tells: the language whose little word it is, or the spelling it shows. */
enum Mark : quint8 {
    Italian = 1 << 0, // setting order: the bit of language l is 1 << l
    English = 1 << 1,
    Spanish = 1 << 2,
    BritishSpelling = 1 << 3,
    AmericanSpelling = 1 << 4,
};

/**
 * Little words, frequent in one of the three languages and rare in the other two ("la", "un",
 * "con", common to Italian and Spanish, tell nothing and are left out), and the spellings that
 * differ between British and American English. One table: each word is looked up once.
 */
const QHash<QString, quint8> &marks()
{
    static const QHash<QString, quint8> table = [] {
        QHash<QString, quint8> t;
        const auto add = [&t](const QString &words, quint8 mark) {
            for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                t[w] |= mark;
        };
        add(QStringLiteral(
                "il di che è e non della dello delle degli dei gli sono nel nella nelle "
                "negli questo questa questi hai sei ma anche alla alle ed più puoi vai ci "
                "suo sua tuo tua tuoi lui lei io ho già molto quando perché poi dell nell "
                "dall sull l ad nei ecco allora ancora quel quella mentre senza dopo tra "
                "fra contro dietro"),
            Italian);
        add(QStringLiteral(
                "the and of to you your is it that with for are on not be have this but at "
                "from she they his her was will if as an or by there what can which would "
                "into we them their were been had my him its who when where out up some "
                "than then these those could should must through back turn does our"),
            English);
        add(QStringLiteral(
                "el y los las que es por para su sus pero como más está están muy hay "
                "puedes ya les en de tus tienes eres este esta cuando donde pues hacia "
                "sobre entre porque aquí ahora también usted estás hasta desde él tú qué "
                "puede todo todos otro otra cuál tras mientras después luego sí"),
            Spanish);
        add(QStringLiteral(
                "colour colours coloured favour favourite honour honoured harbour harbours "
                "armour armoured rumour rumours neighbour neighbours labour vapour valour "
                "splendour odour parlour behaviour humour vigour clamour savour endeavour "
                "grey greying centre centres theatre sombre spectre fibre sabre defence "
                "offence travelled travelling traveller travellers cancelled jewellery "
                "woollen realise realised recognise recognised apologise organise "
                "organised sceptical moustache pyjamas aluminium manoeuvre mould smoulder "
                "smouldering catalogue analyse paralysed plough axe"),
            BritishSpelling);
        add(QStringLiteral(
                "color colors colored favor favorite honor honored harbor harbors armor "
                "armored rumor rumors neighbor neighbors labor vapor valor splendor odor "
                "parlor behavior humor vigor clamor savor endeavor gray graying center "
                "centers theater somber specter fiber saber defense offense traveled "
                "traveling traveler travelers canceled jewelry woolen realize realized "
                "recognize recognized apologize organize organized skeptical mustache "
                "pajamas aluminum maneuver mold smolder smoldering catalog analyze "
                "paralyzed plow ax"),
            AmericanSpelling);
        return t;
    }();
    return table;
}

bool isWordChar(QChar c)
{
    if (c.unicode() < 0x80)
        return (c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'z';
    return c.isLetter() || c.category() == QChar::Mark_NonSpacing;
}

/** The marks of each run of letters of `text`, lower-cased, in order. */
template <typename F> void forEachMark(QStringView text, F mark)
{
    const QHash<QString, quint8> &table = marks();
    QString current; // one buffer for every word: a large book is read quickly
    current.reserve(64);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isWordChar(text.at(i)))
            ++i;
        if (i == n)
            return;
        current.resize(0);
        for (; i < n && isWordChar(text.at(i)); ++i)
            current += text.at(i).toLower();
        mark(table.value(current, 0));
    }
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

SpellLanguage guess(QStringView text, SpellLanguage fallback)
{
    // Counted in setting order: Italian, English, Spanish; the spellings over the whole sample.
    text = text.left(kSampleChars);
    std::array<int, 3> hits{0, 0, 0};
    int words = 0;
    int british = 0;
    int american = 0;
    forEachMark(text, [&](quint8 m) {
        if (words++ < kGuessWords) {
            for (int l = 0; l < 3; ++l)
                hits[l] += (m & (1 << l)) ? 1 : 0;
        }
        british += (m & BritishSpelling) ? 1 : 0;
        american += (m & AmericanSpelling) ? 1 : 0;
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
    if (found == SpellLanguage::English && british > american)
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
