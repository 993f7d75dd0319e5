#pragma once

#include "paragrafo.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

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

/** One piece of link notation met in a text. */
struct LinkToken
{
    enum class Kind {
        Link,             ///< an opening symbol, a link text and the next closing symbol
        CloseBeforeOpen,  ///< a closing symbol standing before the next opening symbol
        CloseAtEnd,       ///< a closing symbol after the last link
        OpenWithoutClose, ///< an opening symbol with no closing symbol after it
    };
    Kind kind = Kind::Link;
    /** Position of the opening symbol (Link, OpenWithoutClose) or of the lone closing one. */
    qsizetype pos = 0;
    /** Position just after the closing symbol of a Link. */
    qsizetype end = 0;
    /** The link text between the symbols (Link only). */
    QStringView text;
    qint32 value = 0;
    /** The link text is a number (Link only). */
    bool valid = false;
};

/**
 * Walks the link notation of `testo` in order and calls `visit` for each piece; the walk stops
 * when `visit` returns false, at a CloseAtEnd and at an OpenWithoutClose. After a CloseBeforeOpen
 * it goes on after that symbol. Shared by the link parser and the book check, which reads the
 * same notation more strictly.
 */
void ScanLinks(QStringView testo, QChar codice_in, QChar codice_out,
               const std::function<bool(const LinkToken &)> &visit);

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

/** Why a text's links cannot be read: the first faulty link, as the parser meets it. */
struct LinkError
{
    enum class Kind { None, NotANumber, Unpaired, TooMany };
    Kind kind = Kind::None;
    /** The faulty link with its symbols, or for an unpaired symbol the text from it on. */
    QString text;
    /** Where `text` starts in the paragraph's text; -1 for none. */
    qsizetype position = -1;
};

/** Finds the link that makes `Parser` give "errore"; Kind::None when the links read well. */
LinkError TrovaErroreLink(QStringView testo, QChar codice_in, QChar codice_out);

/** The translated reason for a link error, naming the link ("il link <abc> non è un numero"). */
QString DescriviErroreLink(const LinkError &error);

/**
 * The full link-error message for a paragraph: "Errore in un link di paragrafo al n° N", then the
 * reason when it is known.
 */
QString MessaggioErroreLink(qint32 numero, const LinkError &error);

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
