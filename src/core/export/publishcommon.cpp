/*
 * Helpers shared by the web exports. They order paragraphs by number and pick the start, derive
 * stable identifiers and check language tags, escape text for HTML, and turn one paragraph into
 * HTML. bodyDocument() reads a paragraph's stored formatting or plain text, prints its game marks
 * and turns its links into link runs, recording effects and guarded choices when asked; runsHtml()
 * and bodyHtml() write those runs, and bodiesHtml() spreads bodyHtml() over threads.
 */
#include "core/export/publishcommon.h"

#include "core/export/rtfexporter.h"
#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/rtf/rtfreader.h"
#include "core/spelling/booklanguage.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <thread>
#include <vector>

namespace publish {

QList<const TParagrafo *> numberOrder(const ListaParagrafi &lista)
{
    QList<const TParagrafo *> out;
    out.reserve(lista.count());
    for (int i = 0; i < lista.count(); ++i)
        out << lista.at(i);
    // stable_sort keeps paragraphs with the same number in list order, so the first of them is the
    // one the play page gives the id.
    std::stable_sort(out.begin(), out.end(), [](const TParagrafo *a, const TParagrafo *b) {
        return a->numero < b->numero;
    });
    return out;
}

qint32 startNumber(const QList<const TParagrafo *> &ordered)
{
    // Paragraph 1 wins wherever it stands: numbers 3, 5 and 1 start at 1, while 3 and 5 alone
    // start at 3, the first in the given order. An empty list gives 0.
    for (const TParagrafo *p : ordered) {
        if (p->numero == 1)
            return 1;
    }
    return ordered.isEmpty() ? 0 : ordered.first()->numero;
}

QString defaultIdentifier(const QString &bookPath)
{
    // The URL namespace of RFC 4122, with the file's URL as the name.
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    // The absolute path makes the name, and so the UUID, the same for one file whatever the
    // working directory; moving or renaming the file gives another.
    const QString url = QStringLiteral("file://") + QFileInfo(bookPath).absoluteFilePath();
    // A version 5 UUID is derived from the name alone, so the same URL always gives the same
    // identifier.
    return QUuid::createUuidV5(urlNamespace, url).toString(QUuid::WithoutBraces);
}

QString identifierUrn(const QString &identifier, const QString &bookPath)
{
    // A blank identifier derives one from the book path; text QUuid can parse becomes "urn:uuid:"
    // plus its lowercase form without braces, so braced and bare spellings agree; anything else
    // passes through unchanged.
    const QString id = identifier.trimmed();
    if (id.isEmpty())
        return QStringLiteral("urn:uuid:") + defaultIdentifier(bookPath);
    const QUuid uuid(id);
    if (!uuid.isNull())
        return QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
    return id;
}

bool isLanguageTag(const QString &tag)
{
    // Two or three letters, then any number of hyphenated subtags of one to eight letters or
    // digits: "en" and "es-MX" pass, while "e", "en_US" and "en-" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    return re.match(tag).hasMatch();
}

QString titlePageHtml(const ExportBook &book)
{
    QString html = QStringLiteral("<h1 class=\"book\">") + escape(displayTitle(book)) +
                   QStringLiteral("</h1>\n");
    // Author and version lines appear only when they hold more than blanks.
    if (!book.autore.trimmed().isEmpty())
        html +=
            QStringLiteral("<p class=\"author\">") + escape(book.autore) + QStringLiteral("</p>\n");
    if (!book.versione.trimmed().isEmpty())
        html += QStringLiteral("<p class=\"version\">") + escape(book.versione) +
                QStringLiteral("</p>\n");
    return html;
}

QString languageTagOf(QString language)
{
    // Underscores become hyphens first, so "pt_BR" yields "pt-BR"; a string that still fails gives
    // an empty tag.
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    return isLanguageTag(language) ? language : QString();
}

QString bookLanguageTag(const QString &profileLanguage, const ListaParagrafi &lista,
                        int interfaceLanguage)
{
    // A valid profile language wins; otherwise the language is guessed from the paragraphs, with
    // the dictionary the interface setting names given to the guess.
    const QString own = languageTagOf(profileLanguage);
    if (!own.isEmpty())
        return own;
    return SpellDictionaries::tag(
        BookLanguage::guess(lista, SpellDictionaries::fromSetting(interfaceLanguage)));
}

QString languageTagError(const QString &tag)
{
    const QString trimmed = tag.trimmed();
    // A blank tag is no error; callers fall back to a default.
    if (trimmed.isEmpty() || isLanguageTag(trimmed))
        return QString();
    return TrMsg(QStringLiteral("Codice di lingua non valido:")) + QLatin1Char(' ') + trimmed;
}

QString displayTitle(const ExportBook &book)
{
    // The title, else the file name up to its first dot ("story.v2.rfx" gives "story"), else
    // "Ramifex" when that is empty.
    if (!book.titolo.trimmed().isEmpty())
        return book.titolo;
    const QString base = QFileInfo(book.filename).baseName();
    return base.isEmpty() ? QStringLiteral("Ramifex") : base;
}

QString escape(QStringView text)
{
    // Replaces &, <, > and the double quote, which covers text and double-quoted attributes;
    // single quotes are left as they are.
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        case u'"':
            out += QLatin1String("&quot;");
            continue;
        default:
            break;
        }
        const char16_t u = c.unicode();
        // A surrogate pair is copied whole, both halves together.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue; // half a pair names no character
        }
        // Lone low halves and the noncharacters U+FFFE and U+FFFF are dropped.
        if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Control characters other than tab, line feed and carriage return are dropped as well.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += c;
    }
    return out;
}

namespace {

QString alignClass(rtf::Align a)
{
    // Left alignment gives no attribute, leaving the browser's default.
    switch (a) {
    case rtf::Align::Center:
        return QStringLiteral(" class=\"center\"");
    case rtf::Align::Right:
        return QStringLiteral(" class=\"right\"");
    case rtf::Align::Justify:
        return QStringLiteral(" class=\"justify\"");
    case rtf::Align::Left:
        break;
    }
    return QString();
}

QString runText(const QString &text)
{
    QString out = escape(text);
    // U+2028 passes escaping unchanged and becomes a <br/> here.
    out.replace(QChar(0x2028), QLatin1String("<br/>"));
    return out;
}

QString styled(const rtf::Run &run)
{
    // Wrapped from the inside out: underline, then italic, then bold, with the colour span
    // outermost, so bold italic text gives <b><i>text</i></b>.
    QString out = runText(run.text);
    const rtf::CharFormat &f = run.format;
    if (f.underline)
        out = QLatin1String("<u>") + out + QLatin1String("</u>");
    if (f.italic)
        out = QLatin1String("<i>") + out + QLatin1String("</i>");
    if (f.bold)
        out = QLatin1String("<b>") + out + QLatin1String("</b>");
    if (!f.color.automatic) {
        // Each channel as two lowercase hex digits: 255, 0 and 16 give "#ff0010".
        const QString rgb = QStringLiteral("#%1%2%3")
                                .arg(f.color.r, 2, 16, QLatin1Char('0'))
                                .arg(f.color.g, 2, 16, QLatin1Char('0'))
                                .arg(f.color.b, 2, 16, QLatin1Char('0'));
        out = QLatin1String("<span style=\"color:") + rgb + QLatin1String("\">") + out +
              QLatin1String("</span>");
    }
    return out;
}

} // namespace

namespace {

/** Where the links of a document stand, as its link items will: line, then place in the line. */
QList<std::pair<int, qsizetype>> linkPlaces(const rtf::Document &doc, const LinkSymbols &symbols)
{
    // Lines are walked in order and offsets grow within a line, so the list comes out sorted, as
    // the lower_bound in bodyDocument needs.
    QList<std::pair<int, qsizetype>> places;
    for (int line = 0; line < doc.paragraphs.size(); ++line) {
        qsizetype pos = 0;
        // As RtfExporter::convertLinks reads them.
        exportutil::scanLinks(
            doc.paragraphs.at(line).text(), symbols.in, symbols.out,
            [&](QStringView plain) { pos += plain.size(); },
            [&](QStringView inner) {
                // Only links whose inside is a number are counted, one entry per link convertLinks
                // turns into an item, so places and items share indices. The offset counts the
                // plain text before plus each earlier link with its two symbols: with [ and ] as
                // symbols, "Go to [12] or [7]" has links at 6 and 14.
                qint32 value = 0;
                if (ConvertiNumero(inner, &value))
                    places.append({line, pos});
                pos += inner.size() + 2;
            });
    }
    return places;
}

} // namespace

rtf::Document bodyDocument(const TParagrafo &p, const LinkSymbols &symbols,
                           const gameprint::Printing &printing, BodyGame *game)
{
    rtf::Document doc;
    // Records whether the stored formatting was read.
    bool own = false;
    if (!p.stream.isEmpty()) {
        rtf::ReadResult read = rtf::read(p.stream);
        if (read.ok) {
            doc = std::move(read.document);
            own = true;
        }
    }
    // The stored formatting is dropped when it cannot be read, or when it is blank while the plain
    // text is not, or the other way round.
    if (!own || doc.plainText().trimmed().isEmpty() != p.testo.trimmed().isEmpty())
        doc = rtf::Document::fromPlainText(p.testo); // the plain text is what the links come from
    QList<gameprint::Placed> placed;
    // Marks are printed first; with a game, placed receives each mark with its line and offset.
    gameprint::printDocument(doc, symbols, printing, game ? &placed : nullptr);
    if (!game) {
        // Without a game the links are converted and nothing is recorded.
        RtfExporter::convertLinks(doc, symbols, rtf::CharFormat(), false);
        return doc;
    }
    // A condition guards the first link after it in the paragraph, whatever line that is on.
    const QList<std::pair<int, qsizetype>> places = linkPlaces(doc, symbols);
    // One (line, run) per converted link, in the same order as places.
    QList<std::pair<int, int>> items;
    RtfExporter::convertLinks(doc, symbols, rtf::CharFormat(), false, &items);
    // Effects are kept in the order they were placed; conditions are paired with a link.
    for (const gameprint::Placed &mark : std::as_const(placed)) {
        if (!mark.mark.isCondition()) {
            game->effects.append(mark.mark);
            continue;
        }
        const auto next =
            std::lower_bound(places.cbegin(), places.cend(), std::pair{mark.paragraph, mark.at});
        if (next == places.cend())
            continue; // no link to guard: the check names it
        const std::pair<int, int> &item = items.at(next - places.cbegin());
        game->guards.append(BodyGame::Guard{mark.mark, item.first, item.second});
    }
    return doc;
}

QString alignAttribute(rtf::Align align)
{
    return alignClass(align);
}

QString runsHtml(const QList<rtf::Run> &runs, const LinkSymbols &symbols,
                 const std::function<QString(qint32)> &href, LinkElement element)
{
    QString out;
    for (const rtf::Run &run : runs) {
        const QString &link = run.format.link;
        qint32 target = 0;
        bool isTarget = false;
        // Only a "#p" link with a number can be a choice: "#p12" targets 12, while "#pabc" fails
        // toInt and the run is written as styled text.
        if (link.startsWith(QLatin1String("#p")))
            target = link.mid(2).toInt(&isTarget);
        const QString to = isTarget ? href(target) : QString();
        if (!isTarget || to.isEmpty()) {
            if (isTarget) // no such paragraph: the link reads as the author wrote it
                out += escape(QString(symbols.in) + run.text + symbols.out);
            else
                out += styled(run);
            continue;
        }
        // An anchor carries href for reading without scripts and data-to for the script; the span
        // form keeps the target in a title. Either way the link text loses its bold, italic and
        // colour.
        if (element == LinkElement::Anchor)
            out += QLatin1String("<a class=\"choice\" href=\"") + escape(to) +
                   QLatin1String("\" data-to=\"") + QString::number(target) + QLatin1String("\">") +
                   runText(run.text) + QLatin1String("</a>");
        else
            out += QLatin1String("<span class=\"choice\" title=\"") + escape(to) +
                   QLatin1String("\">") + runText(run.text) + QLatin1String("</span>");
    }
    return out;
}

QStringList bodiesHtml(const QList<const TParagrafo *> &paragraphs, qsizetype from, qsizetype to,
                       const LinkSymbols &symbols, const std::function<QString(qint32)> &href,
                       const gameprint::Printing &printing)
{
    // Pre-sized, so each thread writes only the slots of its own range.
    QStringList bodies(to - from);
    const qsizetype count = to - from;
    // Below a few dozen paragraphs a thread costs more than it saves.
    constexpr qsizetype kWorthAThread = 64;
    // One thread per 64 paragraphs, at least one and at most the ideal count: 200 paragraphs on 8
    // cores give 3 threads covering slots 0 to 65, 66 to 132 and 133 to 199, while 50 paragraphs
    // stay on the calling thread.
    const int threads = int(
        std::clamp<qsizetype>(count / kWorthAThread, 1, std::max(1, QThread::idealThreadCount())));
    const auto range = [&](int t) {
        const qsizetype first = from + count * t / threads;
        const qsizetype last = from + count * (t + 1) / threads;
        for (qsizetype i = first; i < last; ++i)
            bodies[i - from] = bodyHtml(*paragraphs.at(i), symbols, href, printing);
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(range, t);
    // The calling thread takes range 0 itself, then waits for the others, so every slot is filled
    // on return.
    range(0);
    for (std::thread &w : workers)
        w.join();
    return bodies;
}

QString bodyHtml(const TParagrafo &p, const LinkSymbols &symbols,
                 const std::function<QString(qint32)> &href, const gameprint::Printing &printing)
{
    const rtf::Document doc = bodyDocument(p, symbols, printing);
    QString out;
    for (const rtf::Paragraph &para : doc.paragraphs) {
        // Blank lines give no <p>.
        if (para.text().trimmed().isEmpty())
            continue;
        out += QLatin1String("<p") + alignClass(para.align) + QLatin1Char('>') +
               runsHtml(para.runs, symbols, href, LinkElement::Anchor) + QLatin1String("</p>\n");
    }
    return out;
}

} // namespace publish
