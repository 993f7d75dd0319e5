/*
 * Reads the link notation of paragraph texts, a number between an opening and a closing symbol,
 * and acts on the links found. ScanLinks is the single walk: it yields tokens to a visitor that
 * decides whether to go on. FindLinks, Parser and TrovaErroreLink differ only in how they treat
 * each token kind. The message functions turn a LinkError into translated text, while
 * CreaNuoviLink, CreatableLinks and the target helpers work on links already stored in paragraphs.
 */
#include "core/model/links.h"

#include "core/i18n/trmsg.h"
#include "core/model/book.h"

void ScanLinks(QStringView testo, QChar codice_in, QChar codice_out,
               const std::function<bool(const LinkToken &)> &visit)
{
    // Where the next search starts; each token moves it just past the symbol it used.
    qsizetype rest = 0;
    const qsizetype n = testo.size();
    while (rest < n) {
        LinkToken token;
        qsizetype open = testo.indexOf(codice_in, rest);
        if (open < 0) {
            // With no opening symbol left, only a stray closing one can remain, and the walk ends
            // either way.
            const qsizetype stray = testo.indexOf(codice_out, rest);
            if (stray >= 0) {
                token.kind = LinkToken::Kind::CloseAtEnd;
                token.pos = stray;
                visit(token);
            }
            return;
        }
        qsizetype close = testo.indexOf(codice_out, rest);
        if (close == open) // same symbol both ways: the opening one does not close
            close = testo.indexOf(codice_out, open + 1);
        if (close < 0) {
            token.kind = LinkToken::Kind::OpenWithoutClose;
            token.pos = open;
            visit(token);
            return;
        }
        // With < and >, in "a>b<3>" the > at 1 comes first, so it is reported and the walk resumes
        // at 2, where <3> is read as a link.
        if (close < open) {
            token.kind = LinkToken::Kind::CloseBeforeOpen;
            token.pos = close;
            if (!visit(token))
                return;
            rest = close + 1;
            continue;
        }
        if (codice_in != codice_out) {
            // An opening symbol that meets another before any closing one is text: the link, if
            // any, starts at the last of them.
            qsizetype next = testo.sliced(open + 1, close - open - 1).indexOf(codice_in);
            while (next >= 0) {
                token.kind = LinkToken::Kind::OpenBeforeOpen;
                token.pos = open;
                token.end = open + 1 + next;
                if (!visit(token))
                    return;
                open = token.end;
                next = testo.sliced(open + 1, close - open - 1).indexOf(codice_in);
            }
            // Reset so the Link token carries no kind or end left by the OpenBeforeOpen tokens.
            token = LinkToken();
        }
        token.pos = open;
        token.end = close + 1;
        token.text = testo.mid(open + 1, close - open - 1);
        // A text that is not a number still yields a Link token, with valid false.
        token.valid = ConvertiNumero(token.text, &token.value);
        if (!visit(token))
            return;
        rest = close + 1;
    }
}

bool FindLinks(QStringView testo, QChar codice_in, QChar codice_out, QList<LinkSpan> &spans)
{
    spans.clear();
    bool ok = true;
    ScanLinks(testo, codice_in, codice_out, [&](const LinkToken &token) {
        switch (token.kind) {
        case LinkToken::Kind::CloseBeforeOpen: // read as a link with an empty text
            ok = false;
            return false;
        case LinkToken::Kind::CloseAtEnd:
        case LinkToken::Kind::OpenWithoutClose:
            return false;
        case LinkToken::Kind::OpenBeforeOpen: // text; the link after it counts
            return true;
        case LinkToken::Kind::Link:
            break;
        }
        // The size test rejects the link after MAX_LINK + 1 have been stored; earlier spans stay
        // in spans.
        if (!token.valid || spans.size() > MAX_LINK) {
            ok = false;
            return false;
        }
        // close is the closing symbol's own position, one before token.end.
        spans.append(LinkSpan{token.pos, token.end - 1, token.value});
        return true;
    });
    return ok;
}

namespace {

/** A lone symbol as the editor names it: the text from the symbol on, a short piece. */
LinkError unpaired(QStringView testo, qsizetype pos, qsizetype length)
{
    // At most 30 characters from the symbol on are quoted.
    constexpr qsizetype kExcerpt = 30;
    LinkError error;
    error.kind = LinkError::Kind::Unpaired;
    error.text = testo.mid(pos, qMin(length, kExcerpt)).toString();
    error.position = pos;
    return error;
}

/**
 * The parser's walk. `lone` (when given) receives the first symbol without its pair that hides
 * no link.
 */
LinkError readLinks(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
                    std::array<qint32, MAX_LINK + 1> &alink, int &slot, LinkError *lone)
{
    // Slots and list are cleared first, so nothing from a previous text remains.
    alink.fill(0);
    links.clear();
    slot = 0;
    LinkError error;
    // Only the first error met is recorded; the walk goes on past later ones.
    const auto keep = [&error](LinkError found) {
        if (error.kind == LinkError::Kind::None)
            error = std::move(found);
    };
    ScanLinks(testo, codice_in, codice_out, [&](const LinkToken &token) {
        switch (token.kind) {
        case LinkToken::Kind::CloseBeforeOpen: {
            // The stray symbol is left out; the links after it still count.
            const qsizetype open = testo.indexOf(codice_in, token.pos + 1);
            keep(unpaired(testo, token.pos, open - token.pos + 1));
            return true;
        }
        // A lone symbol goes only to lone, not to the returned error, so Parser never counts it as
        // unreadable.
        case LinkToken::Kind::OpenBeforeOpen:
            // Named up to the opening symbol that took its place; the links after it count.
            if (lone && lone->kind == LinkError::Kind::None)
                *lone = unpaired(testo, token.pos, token.end - token.pos + 1);
            return true;
        case LinkToken::Kind::CloseAtEnd:
        case LinkToken::Kind::OpenWithoutClose:
            // Both kinds end the walk; the excerpt runs toward the end of the text, capped by
            // unpaired.
            if (lone && lone->kind == LinkError::Kind::None)
                *lone = unpaired(testo, token.pos, testo.size() - token.pos);
            return false;
        case LinkToken::Kind::Link:
            break;
        }
        // An unreadable or surplus link is recorded and left out, and the walk goes on, so a valid
        // link after a non-number still takes a slot.
        if (!token.valid || slot > MAX_LINK) {
            LinkError faulty;
            // A valid number reaching this point can only mean the slots are full.
            faulty.kind = token.valid ? LinkError::Kind::TooMany : LinkError::Kind::NotANumber;
            faulty.text = testo.mid(token.pos, token.end - token.pos).toString();
            faulty.position = token.pos;
            keep(std::move(faulty));
            return true;
        }
        // Each link text is followed by '*': links 3 and 12 give "3*12*".
        links += token.text;
        links += QLatin1Char('*');
        // slot ends as the number of links stored.
        alink[size_t(slot++)] = token.value;
        return true;
    });
    return error;
}

} // namespace

LinkError Parser(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
                 std::array<qint32, MAX_LINK + 1> &alink, int *count)
{
    int slot = 0;
    // No lone pointer: for the parser a lone symbol is not an error.
    LinkError error = readLinks(testo, codice_in, codice_out, links, alink, slot, nullptr);
    if (count)
        *count = slot;
    return error;
}

LinkError TrovaErroreLink(QStringView testo, QChar codice_in, QChar codice_out)
{
    QString links;
    std::array<qint32, MAX_LINK + 1> alink;
    int slot = 0;
    LinkError lone;
    LinkError error = readLinks(testo, codice_in, codice_out, links, alink, slot, &lone);
    // An error the parser also reports wins over a lone symbol.
    return error.kind != LinkError::Kind::None ? error : lone;
}

QString DescriviErroreLink(const LinkError &error)
{
    switch (error.kind) {
    case LinkError::Kind::None:
        break;
    case LinkError::Kind::NotANumber:
        return TrMsg(QStringLiteral("il link ")) + error.text +
               TrMsg(QStringLiteral(" non è un numero"));
    case LinkError::Kind::Unpaired:
        // error.text starts with the symbol itself, so its first character names it.
        return TrMsg(QStringLiteral("il simbolo di link ")) + error.text.left(1) +
               TrMsg(QStringLiteral(" non ha la sua coppia")) + QStringLiteral(": ") + error.text;
    case LinkError::Kind::TooMany:
        return TrMsg(QStringLiteral("il link ")) + error.text +
               TrMsg(QStringLiteral(" supera il massimo di 21 link per paragrafo"));
    }
    return QString();
}

QString MessaggioErroreLink(qint32 numero, const LinkError &error)
{
    QString text = TrMsg(QStringLiteral("Errore in un link di paragrafo al n°")) +
                   QLatin1Char(' ') + QString::number(numero);
    const QString reason = DescriviErroreLink(error);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

QString MessaggioErroriLink(const QList<qint32> &numeri, const LinkError &first)
{
    if (numeri.size() == 1)
        return MessaggioErroreLink(numeri.first(), first);
    // A question about hundreds of paragraphs names the first few and the last.
    constexpr qsizetype kAll = 12;
    constexpr qsizetype kHead = 10;
    QStringList shown;
    // With 13 numbers, the list shows the first 10, then "…" and the 13th; 12 or fewer are all
    // shown.
    for (qsizetype i = 0; i < numeri.size(); ++i) {
        if (numeri.size() > kAll && i == kHead) {
            shown << QStringLiteral("…") << QString::number(numeri.last());
            break;
        }
        shown << QString::number(numeri.at(i));
    }
    QString text = TrMsg(QStringLiteral("Errore in un link di paragrafo al n°")) +
                   QLatin1Char(' ') + shown.join(QStringLiteral(", "));
    const QString reason = DescriviErroreLink(first);
    // The reason is tied to the first number, the paragraph it was found in.
    if (!numeri.isEmpty() && !reason.isEmpty())
        text += QStringLiteral(" (") + QString::number(numeri.first()) + QStringLiteral(": ") +
                reason + QLatin1Char(')');
    return text;
}

QList<int> CreaNuoviLink(Book &book, const QString &stringa, const QString &chiave)
{
    QList<int> created;
    // Normalised like the list's keys, so "05" and "5" compare equal below.
    const QString current = ListaParagrafi::normalizeKey(chiave);
    const auto pieces = QStringView(stringa).split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        if (!ConvertiNumero(piece, &value))
            continue; // never in a list that the parser accepted
        const QString key = QString::number(value);
        // A number named twice is created once: after the first append, find sees it.
        if (key == current || book.listaParagrafi.find(key) >= 0)
            continue;
        auto p = std::make_unique<TParagrafo>();
        p->numero = value;
        book.raiseMax(value);
        // append's return value is the new entry's position, collected for the caller.
        created.append(book.listaParagrafi.append(key, std::move(p)));
    }
    return created;
}

QString CreatableLinks(const ListaParagrafi &lista, QStringView links)
{
    QString creatable;
    const auto pieces = links.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        // A piece is dropped only if it is a number outside 1 to kMaxCreatedNumero that the list
        // lacks; anything that is not a number passes through.
        if (ConvertiNumero(piece, &value) && (value < 1 || value > kMaxCreatedNumero) &&
            lista.find(value) < 0)
            continue;
        creatable += piece;
        creatable += QLatin1Char('*');
    }
    return creatable;
}

bool ThereIsLinkAtPar(const ListaParagrafi &lista, qint32 numpar)
{
    for (int i = 0; i < lista.count(); ++i) {
        bool found = false;
        // forEachLink cannot be stopped, so found only latches and each paragraph is read through.
        forEachLink(*lista.at(i), [&](qint32 target) { found = found || target == numpar; });
        if (found)
            return true;
    }
    return false;
}

QList<qint32> DistinctTargets(const TParagrafo &p)
{
    QList<qint32> targets;
    forEachLink(p, [&targets](qint32 target) {
        // contains is a linear search, which keeps the order of first appearance.
        if (!targets.contains(target))
            targets.append(target);
    });
    return targets;
}
