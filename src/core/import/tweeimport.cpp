#include "core/import/tweeimport.h"

#include "core/export/tweeexporter.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/model/links.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <memory>

namespace {

struct Passage
{
    QString name;
    QStringList tags;
    QJsonObject metadata;
    QString text;
    int line = 0;
    qint32 numero = 0;
    bool numbered = false;
};

QString lineError(const QString &message, int line)
{
    return TrMsg(message) + QLatin1Char(' ') + QString::number(line);
}

/** A header field of the book, which has one line: each run of line breaks becomes a blank. */
QString oneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    return text.replace(breaks, QStringLiteral(" "));
}

/** Drops the backslash of each escaped character ("\[" is "["). */
QString unescape(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

/** Position of the first `c` not escaped by a backslash, from `from`; -1 when none. */
qsizetype findUnescaped(QStringView text, QChar c, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == c)
            return i;
    }
    return -1;
}

/** Reads ":: name [tags] {metadata}"; false when it is not well formed. */
bool readHeader(QStringView line, Passage &p)
{
    QStringView rest = line.mid(2).trimmed();
    qsizetype end = rest.size();
    const qsizetype tagsAt = findUnescaped(rest, QLatin1Char('['));
    const qsizetype metaAt = findUnescaped(rest, QLatin1Char('{'));
    if (tagsAt >= 0)
        end = tagsAt;
    if (metaAt >= 0 && metaAt < end)
        end = metaAt;
    p.name = unescape(rest.left(end).trimmed());
    if (p.name.isEmpty())
        return false;
    rest = rest.mid(end).trimmed();
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = findUnescaped(rest, QLatin1Char(']'));
        if (close < 0)
            return false;
        for (const QString &tag :
             rest.mid(1, close - 1)
                 .toString()
                 .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            p.tags << unescape(tag);
        rest = rest.mid(close + 1).trimmed();
    }
    if (rest.startsWith(QLatin1Char('{'))) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(rest.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return false;
        p.metadata = doc.object();
        rest = QStringView();
    }
    return rest.isEmpty();
}

/**
 * A passage name that is a paragraph number: decimal digits, after a minus sign for a number
 * below 0. A book may hold 0 and negative numbers, and its story names them so.
 */
bool numberName(const QString &name, qint32 *value)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(name).hasMatch() && ConvertiNumero(name, value);
}

/** The passage text with its Twee links turned into the book's links. */
QString convertLinks(const QString &text, const QHash<QString, qint32> &numbers,
                     const LinkSymbols &symbols)
{
    QString out;
    qsizetype from = 0;
    while (true) {
        qsizetype open = text.indexOf(QStringLiteral("[["), from);
        if (open < 0)
            break;
        // Half of the backslashes before "[[" are the text's; an odd run makes them brackets
        // of the text, not a link.
        qsizetype run = 0;
        while (open - run - 1 >= from && text.at(open - run - 1) == QLatin1Char('\\'))
            ++run;
        if (run > 0) {
            out += text.mid(from, open - run - from) + QString(run / 2, QLatin1Char('\\'));
            from = open;
            if (run % 2) {
                out += QStringLiteral("[[");
                from = open + 2;
                continue;
            }
        }
        const qsizetype close = open < 0 ? -1 : text.indexOf(QStringLiteral("]]"), open + 2);
        if (close < 0)
            break;
        // "[[a [[5]]": the link is the innermost pair; the stray brackets before it stay text.
        const qsizetype innermost = text.lastIndexOf(QStringLiteral("[["), close - 2);
        if (innermost > open && text.at(innermost - 1) != QLatin1Char('\\'))
            open = innermost;
        const QString inner = text.mid(open + 2, close - open - 2);
        QString shown = inner;
        QString target = inner;
        qsizetype at = -1;
        if ((at = inner.lastIndexOf(QStringLiteral("->"))) >= 0) {
            shown = inner.left(at);
            target = inner.mid(at + 2);
        } else if ((at = inner.indexOf(QStringLiteral("<-"))) >= 0) {
            target = inner.left(at);
            shown = inner.mid(at + 2);
        } else if ((at = inner.lastIndexOf(QLatin1Char('|'))) >= 0) {
            shown = inner.left(at);
            target = inner.mid(at + 1);
        }
        qint32 numero = 0;
        const auto known = numbers.constFind(target.trimmed());
        const bool found = known != numbers.constEnd() ? (numero = *known, true)
                                                       : numberName(target.trimmed(), &numero);
        out += text.mid(from, open - from);
        if (!found) {
            // A link to no passage stays as written.
            out += text.mid(open, close + 2 - open);
        } else {
            if (shown.trimmed() != QString::number(numero))
                out += shown + QLatin1Char(' ');
            out += symbols.in + QString::number(numero) + symbols.out;
        }
        from = close + 2;
    }
    return out + text.mid(from);
}

} // namespace

TweeImportResult ImportTwee(Book &book, const QByteArray &data, const LinkSymbols &symbols)
{
    TweeImportResult result;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        result.error = TrMsg(QStringLiteral("Il file non è un testo UTF-8."));
        return result;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Passages: a header line opens each; the lines up to the next header are its text.
    QList<Passage> passages;
    QStringList body;
    auto closePassage = [&]() {
        if (passages.isEmpty())
            return;
        while (!body.isEmpty() && body.last().trimmed().isEmpty())
            body.removeLast();
        passages.last().text = body.join(QStringLiteral("\r\n"));
        body.clear();
    };
    // A line ends at LF, CR LF or a lone CR: a text of the book holds no CR but in its CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.startsWith(QStringLiteral("::"))) {
            closePassage();
            Passage p;
            p.line = i + 1;
            if (!readHeader(line, p)) {
                result.error =
                    lineError(QStringLiteral("Intestazione di passaggio non valida, riga"), i + 1);
                return result;
            }
            passages << p;
            continue;
        }
        if (passages.isEmpty()) {
            // Words before the first passage would belong to none: refuse rather than drop them.
            if (!line.trimmed().isEmpty()) {
                result.error =
                    lineError(QStringLiteral("Testo prima del primo passaggio, riga"), i + 1);
                return result;
            }
            continue;
        }
        // "\::" is a line that begins with "::"; each further backslash before "::" is one the
        // author wrote.
        static const QRegularExpression escapedHeader(QStringLiteral("^\\\\+::"));
        if (escapedHeader.match(line).hasMatch())
            line.remove(0, 1);
        body << line;
    }
    closePassage();

    QString startName;
    QList<Passage> story;
    for (const Passage &p : std::as_const(passages)) {
        if (p.name == QLatin1String("StoryTitle")) {
            book.libro_titolo =
                p.text.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        } else if (p.name == QLatin1String("StoryData")) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(p.text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject()) {
                result.error = lineError(QStringLiteral("StoryData non valido, riga"), p.line + 1);
                return result;
            }
            const QJsonObject o = doc.object();
            result.ifid = o.value(QStringLiteral("ifid")).toString();
            startName = o.value(QStringLiteral("start")).toString();
            book.libro_autore = oneLine(o.value(QStringLiteral("author")).toString());
            book.libro_versione = oneLine(o.value(QStringLiteral("book-version")).toString());
        } else {
            story << p;
        }
    }
    if (story.isEmpty()) {
        result.error = TrMsg(QStringLiteral("Nessun passaggio nel file."));
        return result;
    }

    // Numbers: a number name keeps its number (its first passage does); the rest take free ones.
    QSet<qint32> used;
    QHash<QString, qint32> numbers;
    for (Passage &p : story) {
        qint32 value = 0;
        if (numberName(p.name, &value) && !used.contains(value)) {
            p.numero = value;
            p.numbered = true;
            used.insert(value);
            numbers.insert(p.name, value);
        }
    }
    qint32 next = 1;
    auto freeNumber = [&]() {
        while (used.contains(next))
            ++next;
        used.insert(next);
        return next;
    };
    for (Passage &p : story) {
        if (!p.numbered && p.name == startName && !used.contains(1)) {
            p.numero = 1;
            p.numbered = true;
            used.insert(1);
            numbers.insert(p.name, 1);
        }
    }
    for (Passage &p : story) {
        if (p.numbered)
            continue;
        p.numero = freeNumber();
        p.numbered = true;
        if (numbers.contains(p.name)) // a second passage of that name: links go to the first
            result.warnings << lineError(QStringLiteral("Passaggio con un nome già usato, riga"),
                                         p.line) +
                                   QStringLiteral(" (") + p.name + QStringLiteral(" -> ") +
                                   QString::number(p.numero) + QLatin1Char(')');
        else
            numbers.insert(p.name, p.numero);
    }

    for (const Passage &p : std::as_const(story)) {
        auto paragrafo = std::make_unique<TParagrafo>();
        paragrafo->numero = p.numero;
        paragrafo->titolo = p.metadata.value(QStringLiteral("title")).toString();
        // A name that is not the paragraph's number stays, as its title.
        if (paragrafo->titolo.isEmpty() && p.name != QString::number(p.numero))
            paragrafo->titolo = p.name;
        paragrafo->titolo = oneLine(paragrafo->titolo);
        paragrafo->note = p.metadata.value(QStringLiteral("note")).toString();
        QStringList otherTags;
        for (const QString &tag : p.tags) {
            if (tag == TweeExporter::fixedTag())
                paragrafo->fisso = true;
            else if (tag == TweeExporter::deadlyTag())
                paragrafo->morte = true;
            else if (tag == TweeExporter::finalTag())
                paragrafo->finale = true;
            else
                otherTags << tag;
        }
        // The book has no tags of its own: the others stay in the note.
        if (!otherTags.isEmpty())
            paragrafo->note += (paragrafo->note.isEmpty() ? QString() : QStringLiteral(" | ")) +
                               QStringLiteral("tags: ") + otherTags.join(QLatin1Char(' '));
        paragrafo->note = oneLine(paragrafo->note);
        paragrafo->testo = convertLinks(p.text, numbers, symbols);
        Parser(paragrafo->testo, symbols.in, symbols.out, paragrafo->link, paragrafo->link_a,
               &paragrafo->link_n);
        const LinkError error = TrovaErroreLink(paragrafo->testo, symbols.in, symbols.out);
        if (error.kind != LinkError::Kind::None)
            result.warnings << MessaggioErroreLink(p.numero, error);
        book.raiseMax(p.numero);
        book.listaParagrafi.append(QString::number(p.numero), std::move(paragrafo));
    }
    book.listaParagrafi.sortByNumero();
    result.passages = int(story.size());
    result.ok = true;
    return result;
}
