#pragma once

#include "paragrafo.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

class Book;
class ListaParagrafi;

/** The link list of a paragraph whose links cannot be read. */
inline const QString kLinkErrore = QStringLiteral("errore");

/**
 * Reads a whole number the way links and number lines are written: leading spaces, an optional
 * sign, then decimal digits in the 32-bit range or a hexadecimal prefix ($, x, X, 0x, 0X) with at
 * most eight significant digits taken as a 32-bit pattern. Anything else fails.
 */
bool ConvertiNumero(QStringView text, qint32 *value);

/** One link of a text: the positions of its two symbols and its target. */
struct LinkSpan
{
    qsizetype open = 0;
    qsizetype close = 0;
    qint32 value = 0;
    /** First character and length of the link text, between the symbols. */
    qsizetype textStart() const { return open + 1; }
    qsizetype textLength() const { return close - open - 1; }
};

/**
 * Finds the links of `testo` the way the link parser reads them. Returns false when a link text
 * is not a number or there are more than MAX_LINK + 1 links; `spans` then holds the links before
 * the faulty one.
 */
bool FindLinks(QStringView testo, QChar codice_in, QChar codice_out, QList<LinkSpan> &spans);

/**
 * Reads the links of `testo` written between `codice_in` and `codice_out`: fills `links` with the
 * link list (or "errore") and the slots from 0. Slot 20 is left alone unless a 21st link fills it.
 */
void Parser(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
            std::array<qint32, MAX_LINK + 1> &alink);

/**
 * Creates, empty, each paragraph that the link list names and the book lacks, except the one
 * entered under `chiave` (the paragraph being applied). Returns the positions of the new entries.
 */
QList<int> CreaNuoviLink(Book &book, const QString &stringa, const QString &chiave);

/** True when some paragraph of the book links to `numpar` (slots 0 to 19). */
bool ThereIsLinkAtPar(const ListaParagrafi &lista, qint32 numpar);

/** Calls `visit(slot value)` for each link a slot reader sees: slots 0 to 19 up to the first 0. */
template <typename Visit> void forEachLink(const TParagrafo &p, Visit visit)
{
    for (int i = 0; i < LINK_SLOTS_READ && p.link_a[i] != 0; ++i)
        visit(p.link_a[i]);
}
