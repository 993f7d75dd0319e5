#pragma once

#include "model/bookfile.h"

#include <QList>
#include <QString>
#include <QStringView>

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
 * a digit in it, no word of one letter, no piece of an address (a@b, www.site.it, a/b).
 */
QList<SpellWord> SplitSpellWords(QStringView text, const LinkSymbols &symbols);
