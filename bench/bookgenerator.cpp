#include "bookgenerator.h"

#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"

#include <QBuffer>

#include <random>

namespace BookGenerator {
namespace {

const char *const kWords[] = {"the",    "lantern", "storm",  "keeper", "door",   "stairs",
                              "cold",   "you",     "hear",   "waves",  "beyond", "rock",
                              "slowly", "light",   "shadow", "rope",   "and",    "tide"};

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
            while (text.size() < 230)
                text += sentence(rng) + QLatin1Char(' ');
            text += QStringLiteral("Go to <%1>.").arg(target(rng));
            if (line == 3)
                text.chop(text.size() - text.lastIndexOf(QLatin1Char('.')) - 1);
            lines << text;
            rtf::Paragraph para;
            rtf::Run plain{text.left(40), rtf::CharFormat()};
            rtf::Run bold{text.mid(40, 20), rtf::CharFormat()};
            bold.format.bold = true;
            rtf::Run rest{text.mid(60), rtf::CharFormat()};
            rest.format.italic = line % 2 == 1;
            para.runs = {plain, bold, rest};
            doc.paragraphs.append(para);
        }
        lines.removeLast(); // three links per paragraph
        doc.paragraphs.removeLast();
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
        const bool ending = n > count - count / 20 && eighth(rng) < 3;
        if (ending) {
            (eighth(rng) < 4 ? p->finale : p->morte) = true;
        } else {
            for (int c = choices(rng); c > 0; --c) {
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
        const QString link = QLatin1Char('<') + QString::number(2 + i % 9) + QLatin1Char('>');
        text += words + link;
        para.runs.append(rtf::Run{words, i % 2 ? bold : rtf::CharFormat()});
        para.runs.append(rtf::Run{link, rtf::CharFormat()});
    }
    first->testo = text;
    rtf::Document doc;
    doc.paragraphs.append(para);
    first->stream = rtf::write(doc);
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
