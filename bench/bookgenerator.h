#pragma once

#include "core/model/book.h"

#include <QByteArray>

/**
 * Builds books for the benchmarks: `count` paragraphs of about 1 KB of text with three links
 * each and an RTF document with some bold and italic words. The same count gives the same book.
 */
namespace BookGenerator {

/** Fills the empty `book`. Links go to numbers up to `count * targetSpread`. */
void generate(Book &book, int count, int targetSpread = 1);

/**
 * Fills the empty `book` with the shape of a real gamebook: links mostly a few paragraphs
 * forward, one in eight back to an earlier paragraph (loops), one to three choices each, and
 * some deadly and final paragraphs near the end. Short texts: the structure is what counts.
 */
void generateStructured(Book &book, int count);

/**
 * Fills the empty `book` with a structured gamebook (as generateStructured) that plays a game:
 * `names` items and codewords (two in three items, a quarter of the items lost again, a few
 * names tested both ways), each given in a few paragraphs and tested on links further on; with
 * `stamina`, a score set at the start, lowered here and there, whose end leads to death.
 */
void generateGame(Book &book, int count, int names, bool stamina);

/**
 * Fills the empty `book` with one paragraph whose one line holds `links` links, to paragraphs 2
 * to 10, and their nine short paragraphs. Its stored rich text holds the same line, every link in
 * a run of its own between bold and plain words, so converting it touches many runs.
 */
void generateLinkLine(Book &book, int links);

/** The book file's bytes for a generated book. */
QByteArray generateFile(int count);
/** The book file's bytes for any book. */
QByteArray fileOf(const Book &book);

} // namespace BookGenerator
