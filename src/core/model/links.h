#pragma once

#include "core/model/paragrafo.h"
#include "core/text/numbers.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

class Book;
class ListaParagrafi;

/** The link list earlier versions stored for a paragraph with an unreadable link. */
inline const QString kLinkErrore = QStringLiteral("errore");

/** One piece of link notation met in a text. */
struct LinkToken
{
    enum class Kind {
        Link,             ///< an opening symbol, a link text and the next closing symbol
        CloseBeforeOpen,  ///< a closing symbol standing before the next opening symbol
        CloseAtEnd,       ///< a closing symbol after the last link
        OpenWithoutClose, ///< an opening symbol with no closing symbol after it
        /** An opening symbol met by another opening symbol before any closing one: mere text. */
        OpenBeforeOpen,
    };
    Kind kind = Kind::Link;
    /** Position of the opening symbol (Link and the Open kinds) or of the lone closing one. */
    qsizetype pos = 0;
    /**
     * Position just after the closing symbol of a Link; for OpenBeforeOpen, the position of the
     * opening symbol that follows.
     */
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
 * it goes on after that symbol, after an OpenBeforeOpen at the next opening symbol: a link is
 * the last opening symbol before a closing one, so "<12 then <4>" holds the link <4>. The one
 * reading of the notation, shared by the link parser, the renumbering's rewriting and the book
 * check, which reads it more strictly.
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

/**
 * Reads the links of `testo` written between `codice_in` and `codice_out`: fills `links` with the
 * link list and the slots from 0 with every link that can be read, up to MAX_LINK + 1, before or
 * after an unreadable piece; every other slot is cleared. `count` (when given) receives the
 * number of links stored. Returns the first unreadable piece, which is left out; a symbol
 * without its pair that hides no link is not one (TrovaErroreLink names it).
 */
LinkError Parser(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
                 std::array<qint32, MAX_LINK + 1> &alink, int *count = nullptr);

/**
 * What the editor names about a text's links: the piece `Parser` leaves out, else a link symbol
 * without its pair (`<12` never closed); Kind::None when every symbol reads well.
 */
LinkError TrovaErroreLink(QStringView testo, QChar codice_in, QChar codice_out);

/** The translated reason for a link error, naming the link ("il link <abc> non è un numero"). */
QString DescriviErroreLink(const LinkError &error);

/**
 * The full link-error message for a paragraph: "Errore in un link di paragrafo al n° N", then the
 * reason when it is known.
 */
QString MessaggioErroreLink(qint32 numero, const LinkError &error);

/**
 * The link-error message for several paragraphs at once: "Errore in un link di paragrafo al n°",
 * their numbers in a short list (a long one keeps its first numbers and its last), then the first
 * paragraph's reason. For one paragraph it is MessaggioErroreLink's message.
 */
QString MessaggioErroriLink(const QList<qint32> &numeri, const LinkError &first);

/** Numbers the editor creates paragraphs under: 1 to this. */
constexpr qint32 kMaxCreatedNumero = 999;

/**
 * The link list `links` ("3*1200*x*") without the targets no paragraph may be created for: numbers
 * outside 1 to kMaxCreatedNumero that the book lacks. Other pieces are kept as they stand.
 */
QString CreatableLinks(const ListaParagrafi &lista, QStringView links);

/**
 * Creates, empty, each paragraph that the link list names and the book lacks, except the one
 * entered under `chiave` (the paragraph being applied). Returns the positions of the new entries.
 */
QList<int> CreaNuoviLink(Book &book, const QString &stringa, const QString &chiave);

/** True when some link of some paragraph of the book leads to `numpar`. */
bool ThereIsLinkAtPar(const ListaParagrafi &lista, qint32 numpar);

/**
 * How many slots of `p` hold links: its link count, and past it the slots up to the first 0
 * (slots filled without the parser carry no count).
 */
inline int linkCount(const TParagrafo &p)
{
    int n = qBound(0, p.link_n, MAX_LINK + 1);
    while (n <= MAX_LINK && p.link_a[size_t(n)] != 0)
        ++n;
    return n;
}

/** Calls `visit(target)` for every link the paragraph holds, in order, links to 0 included. */
template <typename Visit> void forEachLink(const TParagrafo &p, Visit visit)
{
    const int n = linkCount(p);
    for (int i = 0; i < n; ++i)
        visit(p.link_a[size_t(i)]);
}

/** The targets of every link of `p`, each once, in order of first appearance. */
QList<qint32> DistinctTargets(const TParagrafo &p);
