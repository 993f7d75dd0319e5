/*
 * Builds synthetic books in memory for the benchmarks, each random stream seeded from the size
 * (and, for games, the name count), so the same arguments always give the same book. generate
 * writes long paragraphs of random sentences with three links each, plus an RTF stream of plain,
 * bold and italic runs. generateStructured writes one-sentence paragraphs that mostly link
 * forward, with endings near the close; generateGame starts from it and writes item, condition and
 * stamina marks into the text. generateLinkLine crowds one paragraph with links. fileOf and
 * generateFile turn a book into file bytes.
 */
#include "bookgenerator.h"

#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"

#include <QBuffer>
#include <QMap>

#include <random>

namespace BookGenerator {
namespace {

const char *const kWords[] = {"the",    "lantern", "storm",  "keeper", "door",   "stairs",
                              "cold",   "you",     "hear",   "waves",  "beyond", "rock",
                              "slowly", "light",   "shadow", "rope",   "and",    "tide"};

// Twelve words drawn from kWords, joined by single spaces and closed by a full stop. Each call
// takes twelve draws from the caller's rng, so every later draw depends on how many sentences came
// before.
QString sentence(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
    QString s;
    for (int i = 0; i < 12; ++i) {
        if (i)
            s += QLatin1Char(' ');
        s += QLatin1String(kWords[pick(rng)]);
    }
    return s + QLatin1Char('.');
}

} // namespace

void generate(Book &book, int count, int targetSpread)
{
    std::mt19937 rng(20261213u + unsigned(count));
    // Links may point anywhere from 1 to count * targetSpread, so with a spread above 1 some
    // targets lie past the last paragraph.
    std::uniform_int_distribution<int> target(1, count * targetSpread);
    book.libro_titolo = QStringLiteral("Generated book");
    book.libro_versione = QStringLiteral("1");
    book.libro_autore = QStringLiteral("bench");
    for (int n = 1; n <= count; ++n) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = n;
        p->titolo = QStringLiteral("Paragraph %1").arg(n);
        rtf::Document doc;
        QStringList lines;
        for (int line = 0; line < 4; ++line) {
            QString text;
            // A line grows by whole sentences until it holds at least 230 characters, so the 40-
            // and 60-character splits below always fall inside the text.
            while (text.size() < 230)
                text += sentence(rng) + QLatin1Char(' ');
            text += QStringLiteral("Go to <%1>.").arg(target(rng));
            if (line == 3)
                text.chop(text.size() - text.lastIndexOf(QLatin1Char('.')) - 1);
            lines << text;
            rtf::Paragraph para;
            // Three runs per line: the first 40 characters plain, the next 20 bold, the rest
            // italic on odd lines only.
            rtf::Run plain{text.left(40), rtf::CharFormat()};
            rtf::Run bold{text.mid(40, 20), rtf::CharFormat()};
            bold.format.bold = true;
            rtf::Run rest{text.mid(60), rtf::CharFormat()};
            rest.format.italic = line % 2 == 1;
            para.runs = {plain, bold, rest};
            doc.paragraphs.append(para);
        }
        // Four lines are drawn but the fourth, and its RTF paragraph, are dropped. The text and
        // the stream therefore both keep three lines, and the fourth line's draws still shape the
        // paragraphs that follow.
        lines.removeLast(); // three links per paragraph
        doc.paragraphs.removeLast();
        // The text keeps CRLF between lines, while the stream has every CR and LF stripped.
        p->testo = lines.join(QStringLiteral("\r\n"));
        p->stream = rtf::write(doc);
        p->stream.remove(QLatin1Char('\r'));
        p->stream.remove(QLatin1Char('\n'));
        Parser(p->testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a, &p->link_n);
        book.raiseMax(n);
        book.listaParagrafi.append(QString::number(n), std::move(p));
    }
}

void generateStructured(Book &book, int count)
{
    std::mt19937 rng(7919u + unsigned(count));
    std::uniform_int_distribution<int> choices(1, 3);
    std::uniform_int_distribution<int> ahead(1, 12);
    std::uniform_int_distribution<int> eighth(0, 7);
    book.libro_titolo = QStringLiteral("Structured book");
    book.libro_versione = QStringLiteral("1");
    book.libro_autore = QStringLiteral("bench");
    for (int n = 1; n <= count; ++n) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = n;
        p->titolo = QStringLiteral("Paragraph %1").arg(n);
        QString text = sentence(rng);
        // Only the last twentieth can end: with count 100, paragraphs 96 to 100, each with a
        // 3-in-8 chance. An ending is finale on 4 of 8 draws and otherwise morte, and it gets no
        // links.
        const bool ending = n > count - count / 20 && eighth(rng) < 3;
        if (ending) {
            (eighth(rng) < 4 ? p->finale : p->morte) = true;
        } else {
            for (int c = choices(rng); c > 0; --c) {
                // Each link goes 1 to 12 paragraphs ahead, or on a 1-in-8 draw back to an earlier
                // one, and is capped at count.
                int target = n + ahead(rng);
                if (eighth(rng) == 0 && n > 1)
                    target = std::uniform_int_distribution<int>(1, n - 1)(rng);
                text += QStringLiteral(" Go to <%1>.").arg(qMin(target, count));
            }
        }
        p->testo = text;
        Parser(p->testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a, &p->link_n);
        book.raiseMax(n);
        book.listaParagrafi.append(QString::number(n), std::move(p));
    }
}

void generateGame(Book &book, int count, int names, bool stamina)
{
    static const char *const kNames[] = {
        "brass key", "silver coin", "rope",    "lantern", "dagger", "map",     "compass",
        "amulet",    "bread",       "flint",   "crowbar", "letter", "ring",    "candle",
        "shovel",    "mirror",      "whistle", "herbs",   "chalk",  "bell",    "Crimson",
        "Raven",     "Tempest",     "Ember",   "Harbour", "Wolf",   "Saffron", "Onyx",
        "Lark",      "Gale",        "Thistle", "Marrow",  "Quill",  "Vesper",  "Hollow"};
    generateStructured(book, count);
    book.libro_titolo = QStringLiteral("Game book");
    std::mt19937 rng(4242u + unsigned(count) + unsigned(names));
    const auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    // Names are capped at the 35 in kNames and the first two thirds become items: with names 12,
    // eight items and four others.
    const int total = qMin(names, int(std::size(kNames)));
    const int items = total * 2 / 3;
    QList<QString> before(count), after(count);
    // The conditions of each paragraph, by its link: marks written just before the link.
    QList<QMap<int, QString>> guards(count);
    for (int k = 0; k < total; ++k) {
        const QString name = QLatin1String(kNames[k]);
        const bool item = k < items;
        // Every fourth item (k % 4 == 3) is also taken away in one paragraph from count/4 on. On
        // every tenth name (k % 10 == 9), the last guard of its loop is negative.
        const bool lost = item && k % 4 == 3;
        const bool bothWays = k % 10 == 9;
        for (int g = pick(2, 4); g > 0; --g) {
            // Items are gained, and other names set, only in the first half of the book; guards
            // and losses fall from count/4 on.
            const int at = pick(1, count / 2);
            before[at - 1] +=
                (item ? QStringLiteral("@+%1@ ") : QStringLiteral("@*%1@ ")).arg(name);
        }
        if (lost)
            after[pick(count / 4, count - 1) - 1] += QStringLiteral(" @-%1@").arg(name);
        for (int t = pick(2, 5); t > 0; --t) {
            const int at = pick(count / 4, count - 1);
            const TParagrafo &p = *book.listaParagrafi.at(at - 1);
            // A paragraph with fewer than two links gets no guard, so at least one of its choices
            // stays open.
            if (linkCount(p) < 2)
                continue; // a guarded choice needs another open one
            const bool negative = bothWays && t == 1;
            guards[at - 1][pick(0, linkCount(p) - 1)] +=
                (negative ? QStringLiteral("@!%1@ ") : QStringLiteral("@?%1@ ")).arg(name);
        }
    }
    for (int n = 1; n <= count; ++n) {
        TParagrafo &p = *book.listaParagrafi.at(n - 1);
        QString text = before[n - 1];
        if (stamina && n == 1)
            text += QStringLiteral("@stamina =20@ ");
        else if (stamina && pick(0, 9) == 0)
            text += QStringLiteral("@stamina -%1@ ").arg(pick(1, 3));
        // The sentence, then each link with its conditions written before it.
        const QStringList parts = p.testo.split(QStringLiteral(" Go to "));
        text += parts.first();
        for (int l = 1; l < parts.size(); ++l)
            text += QStringLiteral(" ") + guards[n - 1].value(l - 1) + QStringLiteral("Go to ") +
                    parts.at(l);
        if (stamina && linkCount(p) > 0 && pick(0, 9) == 0)
            text += QStringLiteral(" @?stamina ..0@ If you are too weary, go to <%1>.").arg(count);
        text += after[n - 1];
        p.testo = text;
        Parser(p.testo, QLatin1Char('<'), QLatin1Char('>'), p.link, p.link_a, &p.link_n);
    }
    // The last paragraph is where the weary die.
    TParagrafo &last = *book.listaParagrafi.at(count - 1);
    last.finale = false;
    last.morte = true;
}

void generateLinkLine(Book &book, int links)
{
    book.libro_titolo = QStringLiteral("Link line");
    book.libro_versione = QStringLiteral("1");
    book.libro_autore = QStringLiteral("bench");
    auto first = std::make_unique<TParagrafo>();
    first->numero = 1;
    QString text;
    rtf::Paragraph para;
    rtf::CharFormat bold;
    bold.bold = true;
    for (int i = 0; i < links; ++i) {
        const QString words = i % 2 ? QStringLiteral(" or go to ") : QStringLiteral(" then ");
        // Targets cycle through 2 to 10 (2 + i % 9), so each one names a paragraph created below.
        // The connecting words alternate, with " or go to " set in bold.
        const QString link = QLatin1Char('<') + QString::number(2 + i % 9) + QLatin1Char('>');
        text += words + link;
        para.runs.append(rtf::Run{words, i % 2 ? bold : rtf::CharFormat()});
        para.runs.append(rtf::Run{link, rtf::CharFormat()});
    }
    first->testo = text;
    rtf::Document doc;
    doc.paragraphs.append(para);
    first->stream = rtf::write(doc);
    // The link count is not asked for here, unlike in the other generators.
    Parser(first->testo, QLatin1Char('<'), QLatin1Char('>'), first->link, first->link_a);
    book.listaParagrafi.append(QStringLiteral("1"), std::move(first));
    for (int n = 2; n <= 10; ++n) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = n;
        p->testo = QStringLiteral("The end.");
        Parser(p->testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a);
        book.listaParagrafi.append(QString::number(n), std::move(p));
    }
    book.raiseMax(10);
}

QByteArray fileOf(const Book &book)
{
    QByteArray bytes;
    // The book is written through ScriviLibro into a buffer in memory, marked with the version
    // "bench", and never touches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveOptions options;
    options.version = QStringLiteral("bench");
    ScriviLibro(book, buffer, options);
    return bytes;
}

QByteArray generateFile(int count)
{
    Book book;
    generate(book, count);
    return fileOf(book);
}

} // namespace BookGenerator
