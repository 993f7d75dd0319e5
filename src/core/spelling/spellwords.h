#pragma once

#include "core/model/bookfile.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

/** A word of a text as the spell-check reads it. */
struct SpellWord
{
    /** Where the word stands in the text, in UTF-16 units, and how long it is there. */
    qsizetype pos = 0;
    qsizetype length = 0;
    /** The word to look up: typographic apostrophes made plain, accents composed. */
    QString word;
};

/**
 * The words of `text` worth checking: letters with apostrophes inside ("dell'uomo", "don't") or
 * closing one ("po'"). Never link notation written with `symbols` (`<12>`, `<abc>`), nothing with
 * a digit in it, no word of one letter, no piece of an address (a@b, www.site.it, a/b), nothing
 * inside a game mark (`@+brass key@`).
 */
QList<SpellWord> SplitSpellWords(QStringView text, const LinkSymbols &symbols);

/** Stretches of a text, [first, second), where no word is checked. */
using SpellSpans = QList<std::pair<qsizetype, qsizetype>>;

/**
 * The link notation of `text` written with `symbols` and its game marks, in order: the words in
 * them are not read.
 */
SpellSpans SpellLinkSpans(QStringView text, const LinkSymbols &symbols);

/**
 * The words SplitSpellWords(text, symbols) gives that start in [from, to), `links` being
 * SpellLinkSpans(text, symbols): a piece of a long text read again. `from` is 0 or follows a
 * blank, where no word goes on.
 */
QList<SpellWord> SplitSpellWords(QStringView text, const SpellSpans &links, qsizetype from,
                                 qsizetype to);
