#pragma once

#include "core/spelling/spelldictionary.h"

#include <QString>
#include <QStringView>

class ListaParagrafi;

/**
 * The language a book is written in, found cheaply from its commonest little words ("the",
 * "che", "y") and, for English, from its spellings ("colour" against "color"): no dictionary is
 * loaded, so the window and the command line can both ask it at once.
 */
namespace BookLanguage {

/**
 * The language of `text` (its first 100,000 characters): the one whose little words it holds most
 * of, English made British when British spellings ("grey", "harbour") outnumber American ones;
 * `fallback` when no language leads.
 */
SpellLanguage guess(QStringView text, SpellLanguage fallback);

/** The same for a book, from the plain texts of its paragraphs. */
SpellLanguage guess(const ListaParagrafi &lista, SpellLanguage fallback);

/**
 * The language a book is checked in: the one its profile names ("it", "en_GB", ...; the author's
 * word, taken as it is), else the one its text is written in, else `fallback`.
 */
SpellLanguage of(const QString &profileLanguage, const ListaParagrafi &lista,
                 SpellLanguage fallback);

} // namespace BookLanguage
