// The PDF read back by real readers from Debian (poppler's pdftotext, pdfinfo, pdffonts and
// qpdf): every paragraph's text, the title page, the page size, embedded fonts, every link a
// jump to a destination that exists on the paragraph's own page, and books of hostile shapes
// (very long lines and words, lines full of links) whole and on the page.

#include "bookbuilder.h"
#include "gamebook.h"
#include "testenv.h"

#include "bookgenerator.h"
#include "core/export/publishcommon.h"
#include "core/i18n/translator.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"
#include "pdf/pdfexporter.h"
#include "pdf/pdfpages.h"
#include "pdf/pdfpieces.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <random>

namespace {

void add(Book &book, qint32 n, const QString &testo, const QString &stream = QString(),
         const QString &titolo = QString())
{
    BookBuilder::addParagraph(book, n, testo, titolo, stream);
}

ExportBook input(const Book &book, const QString &filename)
{
    return BookBuilder::exportInput(book, filename);
}

/** Accents, Greek and an emoji the installed fonts can draw; the book's order is not the
 * numbers'; a number given twice; a link to no paragraph; formatting from the stored text. */
void worldBook(Book &book)
{
    book.libro_titolo = QStringLiteral("Ὀδύσσεια & città");
    book.libro_autore = QStringLiteral("Ὅμηρος");
    book.libro_versione = QStringLiteral("2.0");
    add(book, 3, QStringLiteral("Morte sull'isola. Torna al <77>."));
    add(book, 1, QStringLiteral("Κύκλωψ: perché? vai al <2> o al <3> 😀"),
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\pard\\qc\\f0 {\\b \\u922?\\u973?\\u954?\\u955?\\u969?\\u968?}: "
                       "{\\cf1 perch\\'e9?} vai al <2> o al <3> \\u-10179?\\u-8704?\\par}"),
        QStringLiteral("L'inizio"));
    add(book, 2, QStringLiteral("Fine del viaggio: ¡olé, ñandú!"));
    add(book, 3, QStringLiteral("Un secondo 3, mai perso"));
}

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

/** Whether qpdf finds the file sound: a wrong cross-reference table, which poppler mends
 * silently, shows here. */
bool structureSound(const QString &pdf)
{
    int code = -1;
    run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
    return code == 0;
}

bool haveReaders()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "qpdf"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    }
    return true;
}

/** Text as compared: no blanks (nor the zero-width spaces that let a long word break, nor
 * noncharacters, which are no text), ligatures ("ﬁ") as their letters, and no characters beyond
 * the BMP, which Qt 6.4 draws but leaves out of the PDF's text map (checked apart). */
QString squeezed(const QString &text)
{
    static const QRegularExpression blanks(
        QStringLiteral("[\\s\\x{200B}\\x{2028}\\x{2029}\\x{FDD0}-\\x{FDEF}]+"));
    static const QRegularExpression astral(QStringLiteral("[\\x{10000}-\\x{10FFFF}]"));
    return text.normalized(QString::NormalizationForm_KC).remove(blanks).remove(astral);
}

/** The text of each page, as pdftotext reads it (pages end with a form feed). */
QStringList pageTexts(const QString &pdf)
{
    QStringList pages =
        run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/** Named destinations from pdfinfo: name to page (from 1). */
QHash<QString, int> destinations(const QString &pdf)
{
    QHash<QString, int> out;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+\\[.*\\]\\s+\"(.*)\"$"));
    const QStringList lines =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-dests"), pdf}).split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            out.insert(m.captured(2), m.captured(1).toInt());
    }
    return out;
}

/** Every link annotation of the PDF, per page (from 1), read by qpdf in its plain form: the
 * destination names of the jumps with their boxes (points from the page's top left corner), and
 * how many links still open an address. */
struct Links
{
    QMultiHash<int, QString> jumps;
    QMultiHash<int, QPair<QString, QRectF>> boxes;
    int addresses = 0;
};

/** The words pdftotext finds on each page (from 1), with their boxes from the top left corner. */
QMultiHash<int, QPair<QString, QRectF>> words(const QString &pdf)
{
    QMultiHash<int, QPair<QString, QRectF>> out;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QStringList pages = html.split(QStringLiteral("<page "));
    for (int i = 1; i < pages.size(); ++i) {
        for (auto it = word.globalMatch(pages.at(i)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            out.insert(i, {m.captured(5), box});
        }
    }
    return out;
}

Links links(const QString &pdf)
{
    Links out;
    const QString json =
        run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=pages"),
                                     QStringLiteral("--json-key=qpdf"), pdf});
    const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject objects = root.value("qpdf").toArray().at(1).toObject();
    const auto object = [&](const QString &ref) {
        return objects.value("obj:" + ref).toObject().value("value").toObject();
    };
    const QJsonArray pages = root.value("pages").toArray();
    for (int i = 0; i < pages.size(); ++i) {
        const QJsonObject page = object(pages.at(i).toObject().value("object").toString());
        QJsonValue annots = page.value("/Annots");
        if (annots.isString()) // an indirect array
            annots = objects.value("obj:" + annots.toString()).toObject().value("value");
        for (const QJsonValue &a : annots.toArray()) {
            const QJsonObject annot = a.isString() ? object(a.toString()) : a.toObject();
            if (annot.value("/Subtype").toString() != "/Link")
                continue;
            QJsonValue action = annot.value("/A");
            if (action.isString()) // an indirect action
                action = object(action.toString());
            const QJsonObject act = action.toObject();
            if (act.value("/S").toString() == "/GoTo") {
                const QString name = act.value("/D").toString().mid(2); // "u:p12"
                out.jumps.insert(i + 1, name);
                const QJsonArray media = page.value("/MediaBox").toArray();
                const QJsonArray r = annot.value("/Rect").toArray();
                const double top = media.at(3).toDouble();
                out.boxes.insert(
                    i + 1, {name, QRectF(QPointF(r.at(0).toDouble(), top - r.at(3).toDouble()),
                                         QPointF(r.at(2).toDouble(), top - r.at(1).toDouble()))});
            } else
                ++out.addresses;
        }
    }
    return out;
}

} // namespace

class TstPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readersFindTheBook_data();
    void readersFindTheBook();
    void everyLinkJumpsToItsParagraph_data();
    void everyLinkJumpsToItsParagraph();
    void sharingTheWorkChangesNothing_data();
    void sharingTheWorkChangesNothing();
    void hostileShapesComeOutWhole_data();
    void hostileShapesComeOutWhole();
    void longBlocksAndWords_data();
    void longBlocksAndWords();
    void documentsAsTheHtmlReadsThem_data();
    void documentsAsTheHtmlReadsThem();
    void pageBreaks_data();
    void pageBreaks();
    void badOptionsWriteNothing_data();
    void badOptionsWriteNothing();
    void gameBookHasItsSheet_data();
    void gameBookHasItsSheet();
};

void TstPdf::initTestCase()
{
    if (!haveReaders())
        QSKIP("poppler-utils and qpdf are not installed");
}

void TstPdf::readersFindTheBook_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("pdfinfoSize");
    QTest::newRow("example book, A5") << "example"
                                      << "A5"
                                      << "420 x 595 pts (A5)";
    QTest::newRow("accents, Greek, emoji, A4") << "world"
                                               << "A4"
                                               << "595 x 842 pts (A4)";
}

void TstPdf::readersFindTheBook()
{
    QFETCH(QString, book);
    QFETCH(QString, pageSize);
    QFETCH(QString, pdfinfoSize);
    Book b;
    if (book == "world") {
        worldBook(b);
    } else {
        const LoadResult r = CaricaLibro(
            b, QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), LoadOptions());
        QVERIFY(r.status == LoadResult::Status::Loaded);
    }
    const QString dir = TestEnv::current().makeDir(book);
    const QString pdf = dir + "/b.rfx.pdf";
    PdfOptions options;
    options.pageSize = pageSize;
    const ExportResult r = PdfExporter::write(input(b, dir + "/b.rfx"), options, pdf);
    QVERIFY2(r.ok, qPrintable(r.message()));
    QVERIFY(structureSound(pdf));

    const QString info = run("pdfinfo", {pdf});
    const auto field = [&](const QString &name, const QString &value) {
        for (const QString &line : info.split('\n')) {
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed() == value;
        }
        return false;
    };
    QVERIFY2(field("Page size", pdfinfoSize), qPrintable(info));
    QVERIFY2(field("Title", b.libro_titolo), qPrintable(info));
    if (!b.libro_autore.isEmpty())
        QVERIFY2(field("Author", b.libro_autore), qPrintable(info));

    const QStringList pages = pageTexts(pdf);
    QVERIFY(pages.size() >= 2);
    // The title page holds the header and nothing of the paragraphs.
    QVERIFY2(squeezed(pages.first()).contains(squeezed(b.libro_titolo)), qPrintable(pages.first()));
    QVERIFY(squeezed(pages.first()).contains(squeezed(b.libro_autore)));
    const QString all = squeezed(pages.mid(1).join(QString()));
    int from = 0;
    static const QRegularExpression link(QStringLiteral("<(\\d+)>"));
    for (const TParagrafo *p : publish::numberOrder(b.listaParagrafi)) {
        // Each paragraph's words, in number order; links read as their numbers, and a link to no
        // paragraph as written.
        QString text;
        qsizetype last = 0;
        for (auto it = link.globalMatch(p->testo); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            text += p->testo.mid(last, m.capturedStart() - last);
            text += b.listaParagrafi.find(m.captured(1)) >= 0 ? m.captured(1) : m.captured(0);
            last = m.capturedEnd();
        }
        text += p->testo.mid(last);
        const QString want = squeezed(QString::number(p->numero) + p->titolo + text);
        const int at = all.indexOf(want, from);
        QVERIFY2(at >= 0, qPrintable(QString::number(p->numero) + ": " + want));
        from = at + want.size();
    }

    if (book == "world") {
        QEXPECT_FAIL("", "Qt 6.4 maps only BMP characters back to text; the emoji is drawn",
                     Continue);
        QVERIFY(pages.join(QString()).contains(QStringLiteral("😀")));
    }

    const QStringList fonts = run("pdffonts", {pdf}).split('\n').mid(2);
    int rows = 0;
    for (const QString &row : fonts) {
        if (row.trimmed().isEmpty())
            continue;
        ++rows;
        const QStringList cols = row.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        QVERIFY2(cols.size() > 4 && cols.at(cols.size() - 5) == "yes", qPrintable(row)); // emb
    }
    QVERIFY(rows > 0);
}

void TstPdf::everyLinkJumpsToItsParagraph_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
}

void TstPdf::everyLinkJumpsToItsParagraph()
{
    // Many pages: a destination on the wrong page, a link left as an address or a box away
    // from its number shows.
    QFETCH(int, parts);
    Book b;
    BookGenerator::generate(b, 120);
    const QString dir = TestEnv::current().makeDir("links" + QString::number(parts));
    const QString pdf = dir + "/g.rfx.pdf";
    PdfOptions options;
    options.parts = parts;
    const ExportResult r = PdfExporter::write(input(b, dir + "/g.rfx"), options, pdf);
    QVERIFY2(r.ok, qPrintable(r.message()));

    const QHash<QString, int> dests = destinations(pdf);
    QCOMPARE(dests.size(), 120);
    const QStringList pages = pageTexts(pdf);
    for (int n = 1; n <= 120; ++n) {
        const int page = dests.value("p" + QString::number(n));
        QVERIFY(page >= 2 && page <= pages.size());
        // The paragraph's number, a line of its own, stands on the destination's page.
        const QString text = '\n' + pages.at(page - 1);
        QVERIFY2(text.contains(QStringLiteral("\n%1\n").arg(n)), qPrintable(QString::number(n)));
    }

    const Links found = links(pdf);
    QCOMPARE(found.addresses, 0);
    int expected = 0;
    QSet<QString> targets;
    for (int i = 0; i < b.listaParagrafi.count(); ++i) {
        for (int s = 0; s <= MAX_LINK && b.listaParagrafi.at(i)->link_a[s] != 0; ++s) {
            ++expected;
            targets.insert("p" + QString::number(b.listaParagrafi.at(i)->link_a[s]));
        }
    }
    // A link whose number changes style midway is drawn, and jumps, in two pieces.
    QVERIFY2(found.jumps.size() >= expected, qPrintable(QString::number(found.jumps.size())));
    const QList<QString> jumped = found.jumps.values();
    QCOMPARE(QSet<QString>(jumped.cbegin(), jumped.cend()), targets);
    for (const QString &name : jumped)
        QVERIFY2(dests.contains(name), qPrintable(name));

    // Each box covers the number it jumps to, as drawn on its page.
    const QMultiHash<int, QPair<QString, QRectF>> drawn = words(pdf);
    for (auto it = found.boxes.cbegin(); it != found.boxes.cend(); ++it) {
        const QString number = it.value().first.mid(1);
        const QPointF centre = it.value().second.center();
        bool covered = false;
        for (const auto &word : drawn.values(it.key()))
            covered = covered || (word.second.contains(centre) && word.first.startsWith(number));
        QVERIFY2(covered,
                 qPrintable(QStringLiteral("page %1, link to %2").arg(it.key()).arg(number)));
    }
}

void TstPdf::sharingTheWorkChangesNothing_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("documentChars");
    // Shares meeting on pages; shares so small that one page holds them all; every paragraph
    // (and every number with its title and first line) laid out in a document of its own, so
    // that nearly every page is finished by laying out again what the next document holds.
    QTest::newRow("250 paragraphs, 4 threads") << 250 << 4 << 0;
    QTest::newRow("3 paragraphs, 3 threads") << 3 << 3 << 0;
    QTest::newRow("60 paragraphs, 2 threads, smallest documents") << 60 << 2 << 1;
}

void TstPdf::sharingTheWorkChangesNothing()
{
    // Threads lay out and draw their own shares, a document at a time; the pages, every word
    // on them, the destinations and the links come out as from one thread and one document.
    QFETCH(int, paragraphs);
    QFETCH(int, parts);
    QFETCH(int, documentChars);
    Book b;
    BookGenerator::generate(b, paragraphs);
    const QString dir = TestEnv::current().makeDir("shared" + QString::number(paragraphs));
    QList<QStringList> texts;
    QList<QStringList> placed;
    QList<QHash<QString, int>> dests;
    QList<QMultiHash<int, QString>> jumps;
    for (int threads : {1, parts}) {
        const QString pdf = dir + QStringLiteral("/g%1.rfx.pdf").arg(threads);
        PdfOptions options;
        options.parts = threads;
        if (threads != 1)
            options.documentChars = documentChars;
        const ExportResult r = PdfExporter::write(input(b, dir + "/g.rfx"), options, pdf);
        QVERIFY2(r.ok, qPrintable(r.message()));
        QVERIFY(structureSound(pdf));
        texts << pageTexts(pdf);
        QStringList where;
        const QMultiHash<int, QPair<QString, QRectF>> found = words(pdf);
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            const QRectF &box = it.value().second;
            where << QStringLiteral("%1 %2 %3,%4")
                         .arg(it.key())
                         .arg(it.value().first)
                         .arg(box.left(), 0, 'f', 2)
                         .arg(box.top(), 0, 'f', 2);
        }
        where.sort();
        placed << where;
        dests << destinations(pdf);
        jumps << links(pdf).jumps;
    }
    QCOMPARE(dests.first().size(), paragraphs);
    QCOMPARE(texts.last(), texts.first());
    QCOMPARE(placed.last(), placed.first());
    QCOMPARE(dests.last(), dests.first());
    QCOMPARE(jumps.last(), jumps.first());
}

void TstPdf::hostileShapesComeOutWhole_data()
{
    // Each book: its paragraphs' texts and titles; what reads back must be all of it, in order.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("jumps");
    QString line;
    for (int i = 0; line.size() < 300000; ++i)
        line += QStringLiteral("w%1 ").arg(i);
    QTest::newRow("a line of 300,000 characters: cut into pieces")
        << QStringList{line, QStringLiteral("End.")} << QStringList{QString(), QString()} << 0;
    const QString word(40000, QLatin1Char('x'));
    QTest::newRow("a word of 40,000 letters as a title and a text")
        << QStringList{QStringLiteral("Go to <2>."), word} << QStringList{word, QString()} << 1;
    QTest::newRow("characters that would end a block")
        << QStringList{QStringLiteral("One\u2029Two\uFDD0Three\uFDD1"), QStringLiteral("End")}
        << QStringList{QStringLiteral("A\u2029title"), QString()} << 0;
    QTest::newRow("halves of pairs and noncharacters alone, which print nothing")
        << QStringList{QStringLiteral("Go to <2>.\r\n\uFFFE\r\n") + QChar(0xD800),
                       QStringLiteral("End")}
        << QStringList{QString(QChar(0xDC00)), QString()} << 1;
    QTest::newRow("blanks longer than a piece")
        << QStringList{QStringLiteral("Go") + QString(70000, QLatin1Char(' ')) +
                           QStringLiteral("on.") + QString(70000, QLatin1Char(' ')),
                       QStringLiteral("End.")}
        << QStringList{QString(), QString()} << 0;
    QTest::newRow("control characters alone, which print nothing")
        << QStringList{QStringLiteral("Go to <2>.\r\n\u0001\u0002"), QStringLiteral("\u0003")}
        << QStringList{QString(3, QChar(0)), QStringLiteral("\u0001")} << 1;
    QString links;
    for (int i = 0; i < 5000; ++i)
        links += i % 2 ? QStringLiteral("<2> ") : QStringLiteral("<1> ");
    QTest::newRow("a line of 5,000 links")
        << QStringList{links, QStringLiteral("Two.")} << QStringList{QString(), QString()} << 5000;
}

void TstPdf::hostileShapesComeOutWhole()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, titles);
    QFETCH(int, jumps);
    Book b;
    b.libro_titolo = QStringLiteral("Hostile");
    for (int i = 0; i < texts.size(); ++i)
        add(b, i + 1, texts.at(i), QString(), titles.at(i));
    const QString dir = TestEnv::current().makeDir("hostile");
    const QString pdf = dir + "/h.rfx.pdf";
    const ExportResult r = PdfExporter::write(input(b, dir + "/h.rfx"), PdfOptions(), pdf);
    QVERIFY2(r.ok, qPrintable(r.message()));
    QVERIFY(structureSound(pdf));

    // Every word once, in order: nothing lost or doubled where the text was cut.
    QString want;
    for (int i = 0; i < texts.size(); ++i) {
        QString text = texts.at(i);
        text.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        want += QString::number(i + 1) + titles.at(i) + text;
    }
    // Control characters, halves of pairs (here no pair is whole) and noncharacters print
    // nothing.
    want.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && !c.isSpace()) || c.isSurrogate() || c.unicode() >= 0xFFFE;
    });
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(squeezed(pages.mid(1).join(QString())), squeezed(want));

    // Nothing runs off the page: a long word breaks, a long line wraps.
    const double width = QPageSize(QPageSize::A5).size(QPageSize::Point).width();
    const QMultiHash<int, QPair<QString, QRectF>> drawn = words(pdf);
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
        QVERIFY2(it.value().second.right() <= width, qPrintable(it.value().first.left(40)));

    const Links found = links(pdf);
    QCOMPARE(found.jumps.size(), jumps);
}

void TstPdf::longBlocksAndWords_data()
{
    // What the layout is given: a block cut into pieces of at most `longest` characters (the
    // ends of the pieces), or a word too long for a line given places to break ("|").
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut after a sentence's end rather than the last blank")
        << true << "Aaaa bbbb. Cccc dddd eeee" << 20 << "11 25";
    QTest::newRow("cut after the last blank")
        << true << "aaaa bbbb cccc dddd eeee" << 12 << "10 20 24";
    QTest::newRow("no blank: cut between letters, never inside a pair")
        << true << QStringLiteral("abc\U0001F600def") << 4 << "3 7 8";
    QTest::newRow("words that fit keep whole") << false << "abcd efgh" << 4 << "abcd efgh";
    QTest::newRow("a long word breaks between its letters")
        << false << "ab abcdef" << 4 << "ab a|b|c|d|e|f";
    QTest::newRow("a combining mark stays with its letter")
        << false << QStringLiteral("abcde\u0301f") << 4 << QStringLiteral("a|b|c|d|e\u0301|f");
}

void TstPdf::longBlocksAndWords()
{
    QFETCH(bool, cut);
    QFETCH(QString, text);
    QFETCH(int, longest);
    QFETCH(QString, expected);
    if (cut) {
        QStringList ends;
        for (qsizetype end : pdfpieces::cuts(text, longest))
            ends << QString::number(end);
        QCOMPARE(ends.join(QLatin1Char(' ')), expected);
        return;
    }
    QString broken = pdfpieces::breakLongWords(text, longest);
    QCOMPARE(broken.replace(QChar(0x200B), QLatin1Char('|')), expected);
    // Across runs, as a line of the body has them: a word runs over formats, a link stays whole.
    QList<rtf::Run> runs{rtf::Run{text.left(5), {}}, rtf::Run{text.mid(5), {}},
                         rtf::Run{QStringLiteral("123456789"), {}}};
    runs.last().format.link = QStringLiteral("#p123456789");
    pdfpieces::breakLongWords(runs, longest);
    QString joined = runs.at(0).text + runs.at(1).text;
    QCOMPARE(joined.replace(QChar(0x200B), QLatin1Char('|')), expected);
    QCOMPARE(runs.at(2).text, QStringLiteral("123456789"));
}

namespace {

/** A document's blocks with their text and every format, in a form that compares and prints. */
QStringList contents(const QTextDocument &doc)
{
    const auto formatText = [](const QTextFormat &f) {
        QString out;
        QDebug(&out).nospace() << f.type() << f.properties();
        return out;
    };
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("block ") + formatText(block.blockFormat()) + QLatin1Char(' ') +
                   formatText(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out << QStringLiteral("  \"") + it.fragment().text() + QStringLiteral("\" ") +
                       formatText(it.fragment().charFormat());
    }
    return out;
}

/** Runs of random characters, blanks, breaks, links and what the HTML escapes or drops. */
QString randomText(std::mt19937 &rng, int pieces)
{
    static const QStringList parts{
        "a",      "Word",   " ",      "  ",  "\t",   "\n",     "\r\n", "\u2028",    "\u00A0",
        "\u200B", "&amp;",  "<",      ">",   "\"",   "\u0001", "é",    "e\u0301",   "\u3000",
        "\u0085", "\uFEFF", "\uFFFE", "<2>", "<99>", " <3> ",  ".",    "\U0001F600"};
    std::uniform_int_distribution<qsizetype> pick(0, parts.size() - 1);
    QString out;
    for (int i = 0; i < pieces; ++i)
        out += parts.at(pick(rng));
    if (pieces % 5 == 0)
        out += QChar(0xD800); // half a pair
    return out;
}

/** Paragraphs of lines 10 high, each `count` lines under a number line, 5 apart. */
QList<pdfpages::Paragraph> lines(const QList<int> &counts)
{
    QList<pdfpages::Paragraph> out;
    for (int count : counts) {
        pdfpages::Paragraph p;
        for (int l = 0; l <= count; ++l)
            p.lines << pdfpages::Line{l * 10.0, 10};
        p.advance = (count + 1) * 10.0 + 5;
        out << p;
    }
    return out;
}

} // namespace

void TstPdf::documentsAsTheHtmlReadsThem_data()
{
    // Each row: pieces as short as `longest` (continued blocks lose a margin), and a book of
    // random texts stored plain or with formatting (bold, italic, underline, colour, alignment)
    // from `seed`.
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("formatted");
    QTest::newRow("whole blocks, plain") << 100000 << 1 << false;
    QTest::newRow("whole blocks, formatted") << 100000 << 2 << true;
    QTest::newRow("blocks in pieces, formatted") << 12 << 3 << true;
}

void TstPdf::documentsAsTheHtmlReadsThem()
{
    // The layout is given its documents written straight, not as HTML read back: blocks, text
    // and formats must come out as Qt reads the HTML, or the pages would change.
    QFETCH(int, longest);
    QFETCH(int, seed);
    QFETCH(bool, formatted);
    std::mt19937 rng(seed);
    Book b;
    b.libro_titolo = randomText(rng, 6);
    b.libro_autore = QStringLiteral(" Anna  & Bob ");
    b.libro_versione = QStringLiteral("1.0\u2028beta");
    const QList<QColor> colours{Qt::red, Qt::blue};
    for (int n = 1; n <= 40; ++n) {
        const QString text = randomText(rng, 1 + n % 12) + QStringLiteral(" go to <") +
                             QString::number(n % 7 + 1) + QStringLiteral("> ") +
                             randomText(rng, n % 9) + QStringLiteral("\r\n") + randomText(rng, 4);
        QString stream;
        if (formatted) {
            rtf::Document doc = rtf::Document::fromPlainText(text);
            for (qsizetype l = 0; l < doc.paragraphs.size(); ++l) {
                rtf::Paragraph &para = doc.paragraphs[l];
                para.align = rtf::Align(int((n + l) % 4));
                if (para.runs.isEmpty())
                    continue;
                // Cut the line in three runs of different formats.
                const QString line = para.runs.first().text;
                const qsizetype third = line.size() / 3;
                para.runs = {rtf::Run{line.left(third), {}}, rtf::Run{line.mid(third, third), {}},
                             rtf::Run{line.mid(2 * third), {}}};
                para.runs[0].format.bold = n % 2;
                para.runs[1].format.italic = true;
                para.runs[1].format.underline = n % 3 == 0;
                para.runs[2].format.color = rtf::Color::rgb(quint8(n * 5), 0, 200);
            }
            stream = rtf::write(doc);
        }
        add(b, n, text, stream, n % 3 ? randomText(rng, 3) : QString());
    }
    b.listaParagrafi.at(4)->numero = 4; // a number given twice

    pdfpieces::Limits limits;
    limits.longestPiece = longest;
    limits.longestWord = 6;
    limits.lineChars = 4;
    const LinkSymbols symbols;
    const auto href = [](qint32 to) {
        return to <= 5 ? QStringLiteral("#p") + QString::number(to) : QString();
    };
    const auto prepare = [](QTextDocument &doc) {
        doc.setUndoRedoEnabled(false);
        QFont font(QStringLiteral("serif"));
        font.setPointSize(11);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(pdfpieces::styleSheet());
        doc.setDocumentMargin(0);
    };
    pdfpieces::DocumentWriter writer(prepare);
    QList<pdfpieces::Model> models{pdfpieces::titlePage(input(b, "b.rfx"), limits)};
    for (const TParagrafo *p : publish::numberOrder(b.listaParagrafi))
        models << pdfpieces::paragraph(*p, symbols, limits);
    for (qsizetype m = 0; m < models.size(); ++m) {
        const pdfpieces::Model &model = models.at(m);
        QVERIFY(!model.pieces.isEmpty());
        // The pieces, then a stub of one of them and a number's.
        const int stubbed = int(m % model.pieces.size());
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < model.pieces.size(); ++i)
            html += model.html(i, symbols, href);
        html += model.stub(stubbed) + pdfpieces::numberStub() + QStringLiteral("</body></html>");
        QTextDocument read;
        prepare(read);
        read.setHtml(html);

        QTextDocument written;
        prepare(written);
        writer.begin(written);
        for (int i = 0; i < model.pieces.size(); ++i)
            writer.piece(model, i, symbols, href);
        writer.stub(model, stubbed);
        writer.numberStub();
        writer.end();
        QCOMPARE(contents(written), contents(read));
    }
}

void TstPdf::pageBreaks_data()
{
    // Pages 100 high; each row: paragraphs' line counts, then "page:top" of every line.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QList<int>{2, 1} << 100.0 << "1:0 1:10 1:20 | 1:35 1:45";
    QTest::newRow("a line crossing the foot starts the next page")
        << QList<int>{8} << 55.0 << "1:0 1:10 1:20 1:30 1:40 2:0 2:10 2:20 2:30";
    QTest::newRow("a number never ends a page alone")
        << QList<int>{7, 3} << 100.0
        << "1:0 1:10 1:20 1:30 1:40 1:50 1:60 1:70 | 2:0 2:10 2:20 2:30";
    QTest::newRow("a line higher than the page stands alone") << QList<int>{1} << 5.0 << "1:0 2:0";
}

void TstPdf::pageBreaks()
{
    QFETCH(QList<int>, counts);
    QFETCH(double, height);
    QFETCH(QString, expected);
    QStringList got;
    for (const QList<pdfpages::Slot> &para : pdfpages::paginate(lines(counts), height, 1)) {
        QStringList one;
        for (const pdfpages::Slot &slot : para)
            one << QStringLiteral("%1:%2").arg(slot.page).arg(slot.y);
        got << one.join(QLatin1Char(' '));
    }
    QCOMPARE(got.join(QStringLiteral(" | ")), expected);
}

void TstPdf::badOptionsWriteNothing_data()
{
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown size") << "A9x" << 15 << "A9x";
    QTest::newRow("margins eat the page") << "A5" << 60 << "60 mm";
    QTest::newRow("negative margin") << "A4" << -1 << "-1 mm";
}

void TstPdf::badOptionsWriteNothing()
{
    QFETCH(QString, pageSize);
    QFETCH(int, margin);
    QFETCH(QString, named);
    Book b;
    worldBook(b);
    const QString dir = TestEnv::current().makeDir("bad");
    const QString pdf = dir + "/b.pdf";
    PdfOptions options;
    options.pageSize = pageSize;
    options.marginMm = margin;
    const ExportResult r = PdfExporter::write(input(b, dir + "/b.rfx"), options, pdf);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(named), qPrintable(r.error));
    QVERIFY(!QFile::exists(pdf));
}

void TstPdf::gameBookHasItsSheet_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("parts");
    QTest::newRow("marks hidden") << "hide" << 1;
    QTest::newRow("marks as notes, two threads") << "notes" << 2;
}

void TstPdf::gameBookHasItsSheet()
{
    // The adventure sheet has a page of its own after the title page, in the book's language;
    // the paragraphs follow with their marks hidden or as notes, and their links still jump.
    QFETCH(QString, mode);
    QFETCH(int, parts);
    Translator::instance().setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
    Book b;
    GameBook::build(b);
    const QString dir = TestEnv::current().makeDir("game" + mode);
    const QString pdf = dir + "/b.pdf";
    ExportBook in = input(b, dir + "/b.rfx");
    in.gameMarks = mode == "notes" ? gameprint::Mode::Notes : gameprint::Mode::Hide;
    PdfOptions options;
    options.language = QStringLiteral("en");
    options.parts = parts;
    const ExportResult r = PdfExporter::write(in, options, pdf);
    QVERIFY2(r.ok, qPrintable(r.message()));
    QVERIFY(structureSound(pdf));
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), 3);
    QVERIFY(!squeezed(pages.at(0)).contains("AdventureSheet"));
    const QString sheet = squeezed(pages.at(1));
    for (const char *text : {"AdventureSheet", "Scores", "stamina:20", "gold:5", "Items",
                             "\u2610brasskey", "Codewords", "\u2610Crimson"})
        QVERIFY2(sheet.contains(QString::fromUtf8(text)), text);
    const QString paragraphs = squeezed(pages.at(2));
    QVERIFY(paragraphs.startsWith("1Start"));
    QVERIFY(paragraphs.contains("keeper@example.org"));
    for (const char *mark : {"@+", "@*", "@?", "@stamina", "key@"})
        QVERIFY2(!paragraphs.contains(QLatin1String(mark)), mark);
    if (mode == "notes")
        QVERIFY(paragraphs.contains("withthekey[ifbrasskey]openit4"));
    else
        QVERIFY(paragraphs.contains("withthekeyopenit4") && !paragraphs.contains("Crimson"));
    const QHash<QString, int> dests = destinations(pdf);
    QCOMPARE(dests.value("p1"), 3);
    QCOMPARE(dests.value("p4"), 3);
    QCOMPARE(links(pdf).jumps.count(3), 5);
}

int main(int argc, char **argv)
{
    TestEnv env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TstPdf tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pdf.moc"
