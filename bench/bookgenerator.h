#pragma once

#include "model/book.h"

#include <QByteArray>

/**
 * Builds books for the benchmarks: `count` paragraphs of about 1 KB of text with three links
 * each and an RTF document with some bold and italic words. The same count gives the same book.
 */
namespace BookGenerator {

/** Fills the empty `book`. Links go to numbers up to `count * targetSpread`. */
void generate(Book &book, int count, int targetSpread = 1);

/** The book file's bytes for a generated book. */
QByteArray generateFile(int count);

} // namespace BookGenerator
