/*
 * Tests link rewriting and paragraph renumbering on small books built in memory, running
 * Renumbering's whole-book shuffle, explicit renumber and block operations against them.
 * linkedContents snapshots, per paragraph title, where the links in text, RTF stream and slot
 * array lead. Comparing the snapshots before and after an operation proves links follow their
 * content whatever numbers it gets. describe dumps every stored field, so a refused operation can
 * be shown to leave the book exactly as it was. Further tests cover in-place versus model-based
 * stream rewriting, free numbers for move targets, undo copy paths and trace files.
 */
#include "testenv.h"

#include "core/model/book.h"
#include "core/model/links.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/shuffle/linkrewrite.h"
#include "core/shuffle/renumbering.h"
#include "core/shuffle/undocopy.h"

#include <QtTest>

#include <random>

using namespace shuffle;

namespace {

// Default-constructed symbols, used wherever the texts write links as <n>.
const LinkSymbols kAngle;

/** Adds a paragraph whose title names its content, with its RTF made from its text. */
TParagrafo *add(Book &book, qint32 numero, const QString &testo, bool fisso = false,
                const LinkSymbols &symbols = kAngle)
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = numero;
    p->titolo = QStringLiteral("T%1").arg(numero);
    p->note = QStringLiteral("nota %1").arg(numero);
    p->testo = testo;
    // An empty text gets an empty stream rather than the RTF of an empty string.
    p->stream = testo.isEmpty() ? QString() : rtf::plainTextToRtf(testo);
    p->fisso = fisso;
    // The stored link list and slot array start out matching the text; linksComeFromTheText breaks
    // them on purpose.
    Parser(p->testo, symbols.in, symbols.out, p->link, p->link_a);
    TParagrafo *raw = p.get();
    // The key is the decimal number, the same form titleOf passes to byKey.
    book.listaParagrafi.append(QString::number(numero), std::move(p));
    book.raiseMax(numero);
    // The paragraph is owned by the book; the raw pointer lets callers alter fields after adding.
    return raw;
}

// Finds a paragraph by title, which follows its content through renumbering while numbers change;
// returns nullptr when no title matches.
TParagrafo *byTitle(const Book &book, const QString &titolo)
{
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        if (book.listaParagrafi.at(i)->titolo == titolo)
            return book.listaParagrafi.at(i);
    }
    return nullptr;
}

QString titleOf(const Book &book, qint32 numero)
{
    // A link to 0 maps to a fixed marker, so zero links compare equal without any lookup.
    if (numero == 0)
        return QStringLiteral("<zero>");
    const TParagrafo *p = book.listaParagrafi.byKey(QString::number(numero));
    // A number with no paragraph yields a marker holding that number, so a link left pointing at a
    // vacated number shows up as a mismatch.
    return p ? p->titolo : QStringLiteral("<missing %1>").arg(numero);
}

QList<qint32> linksOf(const QString &text, const LinkSymbols &symbols)
{
    QList<LinkSpan> spans;
    // A text FindLinks refuses yields the single value -999, which titleOf turns into "<missing
    // -999>", so parse failures also differ in a comparison.
    if (!FindLinks(text, symbols.in, symbols.out, spans))
        return {-999};
    QList<qint32> out;
    for (const LinkSpan &s : spans)
        out.append(s.value);
    return out;
}

/** For each content (by title): where its links lead, by title, in text, stream and slots. */
QMap<QString, QStringList> linkedContents(const Book &book, const LinkSymbols &symbols)
{
    QMap<QString, QStringList> out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        QStringList leads;
        for (const qint32 t : linksOf(p->testo, symbols))
            leads << QStringLiteral("testo:") + titleOf(book, t);
        // The stream is compared through the RTF reader's plain text, so formatting changes do not
        // count, only the link targets.
        const QString streamText = rtf::read(p->stream).document.plainText();
        for (const qint32 t : linksOf(streamText, symbols))
            leads << QStringLiteral("stream:") + titleOf(book, t);
        // Slots are read up to the first 0, so a stale entry past a zero slot is not seen here.
        for (int s = 0; s <= MAX_LINK && p->link_a[size_t(s)] != 0; ++s)
            leads << QStringLiteral("slot:") + titleOf(book, p->link_a[size_t(s)]);
        // Only the number of '*' entries in the link list is kept, because the numbers it holds
        // change with renumbering.
        leads << QStringLiteral("list:") + QString::number(p->link.count(QLatin1Char('*')));
        out.insert(p->titolo, leads);
    }
    return out;
}

// Dumps key, number, title, text, stream and link list of each paragraph in list order; any change
// to content, order or keys makes two dumps differ.
QString describe(const Book &book)
{
    QString out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        out += book.listaParagrafi.keyAt(i) + QLatin1Char('|') + QString::number(p->numero) +
               QLatin1Char('|') + p->titolo + QLatin1Char('|') + p->testo + QLatin1Char('|') +
               p->stream + QLatin1Char('|') + p->link + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Data-driven slots pair with their _data functions through QTest's row mechanism.
class TstShuffle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rewriteText_data();
    void rewriteText();
    void streamInPlaceKeepsForeignRtf();
    void streamSplitLinkGoesThroughModel();
    void streamWithSectionSymbols();
    void hiddenTextIsNoLink();
    void unreadableStreamIsRefused();

    void wholeBookKeepsFixedAndUntouchedFields();
    void wholeBookSortsAndIsReproducible();
    void wholeBookRefusals_data();
    void wholeBookRefusals();
    void largeBookNamesTheFirstFault();
    void allFixedChangesNothing();
    void alsoFixedForOneRun_data();
    void alsoFixedForOneRun();
    void linksComeFromTheText();
    void unpairedSymbolIsText();

    void blockModes_data();
    void blockModes();
    void blockRefusals_data();
    void blockRefusals();
    void shuffledBlockFollowsContent();
    void moveTargetsUseFreeNumbersFirst();

    void linksLeadToTheSameContent();

    void copyLeavesBookAsItWas();
    void workFilesOfUnsavedOrReadOnlyBook();
    void traceFilesThatCannotBeWrittenStopNothing();
};

void TstShuffle::rewriteText_data()
{
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("text");
    // The map is flattened: each old number is followed by its new one.
    QTest::addColumn<QList<qint32>>("map"); // pairs old, new
    QTest::addColumn<QString>("expected");
    const QList<qint32> swap{1, 2, 2, 1};
    QTest::newRow("1 to 2 and 2 to 1") << "<>"
                                       << "vai al <1> o al <2>" << swap << "vai al <2> o al <1>";
    // The link <1> must not match inside <12>: with 1 to 5 and 12 to 3 each link is replaced
    // whole.
    QTest::newRow("1 beside 12") << "<>"
                                 << "<1> e <12>" << QList<qint32>{1, 5, 12, 3} << "<5> e <3>";
    QTest::newRow("repeated") << "<>"
                              << "<7> poi <7>" << QList<qint32>{7, 9} << "<9> poi <9>";
    // 0 is not in the map, so <0> is left as written.
    QTest::newRow("zero stays") << "<>"
                                << "<0> e <1>" << swap << "<0> e <2>";
    // "< 3>" is not in the map and keeps its space; "<+1>" is read as 1 and rewritten to plain
    // "<2>", dropping the sign.
    QTest::newRow("unchanged spelling kept") << "<>"
                                             << "< 3> e <+1>" << swap << "< 3> e <2>";
    // With angle symbols the section signs are plain text and pass through unchanged.
    QTest::newRow("author's section sign") << "<>"
                                           << "§ vedi <1> §" << swap << "§ vedi <2> §";
    QTest::newRow("section pair") << "§§"
                                  << "vai al §1§ o al §2§" << swap << "vai al §2§ o al §1§";
    QTest::newRow("brackets") << "[]"
                              << "[2][1]" << swap << "[1][2]";
    // An opening symbol met by another before the closing one is text, as the parser reads it.
    QTest::newRow("unpaired opening symbol")
        << "<>"
        << "Half open <12 then <4>." << QList<qint32>{4, 9, 12, 3} << "Half open <12 then <9>.";
}

void TstShuffle::rewriteText()
{
    QFETCH(QString, symbols);
    QFETCH(QString, text);
    QFETCH(QList<qint32>, map);
    QFETCH(QString, expected);
    NumberMap m;
    // Numbers are taken two at a time; a trailing odd number would be ignored.
    for (qsizetype i = 0; i + 1 < map.size(); i += 2)
        m.insert(map.at(i), map.at(i + 1));
    QList<LinkSpan> spans;
    // The two characters of the symbols string are the opening and closing link symbols.
    QVERIFY(FindLinks(text, symbols.at(0), symbols.at(1), spans));
    QCOMPARE(rewriteLinks(text, spans, m), expected);
    // The stream says the same.
    const LinkSymbols s{symbols.at(0), symbols.at(1)};
    // The same text wrapped as RTF must read, after stream rewriting, exactly like the rewritten
    // plain text.
    const StreamRewrite r = rewriteStreamLinks(rtf::plainTextToRtf(text), s, m);
    QVERIFY(r.ok);
    QCOMPARE(rtf::read(r.stream).document.plainText(), expected);
}

void TstShuffle::streamInPlaceKeepsForeignRtf()
{
    // The generator destination holds "<1>" too; it is not body text, so only the two links in the
    // paragraph may change.
    const QString stream = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator Foo <1>;}{\\*\\mystery x}"
        "\\pard\\f0\\fs20 vai al <1>\\par\\b o al <12>\\b0\\par}");
    const StreamRewrite r = rewriteStreamLinks(stream, kAngle, NumberMap{{1, 7}, {12, 1}});
    QVERIFY(r.ok);
    QVERIFY(!r.throughModel);
    QString expected = stream;
    // replace acts on every occurrence, but only the body has "al <1>", so the generator's "Foo
    // <1>" stays in the expected stream.
    expected.replace(QStringLiteral("al <1>"), QStringLiteral("al <7>"));
    expected.replace(QStringLiteral("al <12>"), QStringLiteral("al <1>"));
    QCOMPARE(r.stream, expected);
    // Targets list the old numbers of the links found, in text order.
    QCOMPARE(r.targets, (QList<qint32>{1, 12}));
}

void TstShuffle::streamSplitLinkGoesThroughModel()
{
    // A bold digit inside the link: the characters of <12> do not stand together.
    const QString stream =
        QStringLiteral("{\\rtf1\\ansi\\pard {\\b vai} al <1{\\b 2}> e <3>\\par}");
    // 12 goes to 4 and 3 to 12, a chain that a sequential search-and-replace would corrupt.
    const StreamRewrite r = rewriteStreamLinks(stream, kAngle, NumberMap{{12, 4}, {3, 12}});
    QVERIFY(r.ok);
    // The split digits force the stream to be rebuilt from the reader's document instead of edited
    // in place.
    QVERIFY(r.throughModel);
    const rtf::Document doc = rtf::read(r.stream).document;
    QCOMPARE(doc.plainText(), QStringLiteral("vai al <4> e <12>"));
    // The rest keeps its formatting.
    QCOMPARE(doc.paragraphs.first().runs.size(), 2);
    QVERIFY(doc.paragraphs.first().runs.first().format.bold);
    QCOMPARE(doc.paragraphs.first().runs.first().text, QStringLiteral("vai"));
}

void TstShuffle::streamWithSectionSymbols()
{
    const LinkSymbols pair{QChar(0xA7), QChar(0xA7)};
    const QString text = QStringLiteral("vai al §1§ o al §2§");
    const QString stream = rtf::plainTextToRtf(text);
    // The section sign is stored as a hex escape, yet the rewrite still happens in place.
    QVERIFY(stream.contains(QStringLiteral("\\'a7")));
    const StreamRewrite r = rewriteStreamLinks(stream, pair, NumberMap{{1, 2}, {2, 1}});
    QVERIFY(!r.throughModel);
    QCOMPARE(rtf::read(r.stream).document.plainText(), QStringLiteral("vai al §2§ o al §1§"));
}

void TstShuffle::hiddenTextIsNoLink()
{
    // Hidden text (\v) holds a link-like "<1>" that the reader leaves out of the text; whatever
    // the quick way makes of it, the result must read as the reader's text rewritten.
    const QString stream = QStringLiteral("{\\rtf1\\ansi\\pard {\\v <1>}vai al <2>\\par}");
    QCOMPARE(rtf::read(stream).document.plainText(), QStringLiteral("vai al <2>"));
    const StreamRewrite r = rewriteStreamLinks(stream, kAngle, NumberMap{{1, 2}, {2, 1}});
    QVERIFY(r.ok);
    QVERIFY(!r.throughModel);
    // The hidden "<1>" is left untouched while the visible "<2>" becomes "<1>", and only 2 is
    // reported as a target.
    QVERIFY(r.stream.contains(QStringLiteral("{\\v <1>}")));
    QCOMPARE(r.targets, QList<qint32>{2});
    QCOMPARE(rtf::read(r.stream).document.plainText(), QStringLiteral("vai al <1>"));
}

void TstShuffle::unreadableStreamIsRefused()
{
    Book book;
    add(book, 1, QStringLiteral("<2>"));
    // The text is fine but the stream cannot be read as RTF, which is enough to refuse the whole
    // renumbering.
    add(book, 2, QStringLiteral("<1>"))->stream = QStringLiteral("not rtf <1>");
    const QString before = describe(book);
    // The second argument seeds the random draw; equal seeds give equal results, as
    // wholeBookSortsAndIsReproducible checks.
    Renumbering r(kAngle, 2);
    const Outcome o = r.renumber(book, NumberMap{{1, 2}, {2, 1}});
    QVERIFY(!o.ok);
    // The message names the paragraph whose stream failed, and the book is left unchanged.
    QCOMPARE(o.message, QStringLiteral("Errore nel paragrafo 2"));
    QCOMPARE(describe(book), before);
}

void TstShuffle::wholeBookKeepsFixedAndUntouchedFields()
{
    Book book;
    // Paragraph 1 is fixed, so it must stay first, keep number 1 and be absent from the mapping.
    add(book, 1, QStringLiteral("inizio <2> <3> <4> <5>"), true);
    add(book, 2, QStringLiteral("torna al <1>"));
    add(book, 3, QStringLiteral("vai al <5>"));
    add(book, 4, QString());
    add(book, 5, QStringLiteral("<2> o <3>"));
    // A title that looks like a link must not be rewritten; the title lookup below relies on it
    // staying "T3 <5>".
    byTitle(book, QStringLiteral("T3"))->titolo = QStringLiteral("T3 <5>");
    const auto before = linkedContents(book, kAngle);
    Renumbering r(kAngle, 7);
    const Outcome o = r.shuffleBook(book);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(book.listaParagrafi.count(), 5);
    QCOMPARE(book.listaParagrafi.at(0)->titolo, QStringLiteral("T1"));
    QVERIFY(!o.mapping.contains(1));
    QList<qint32> numbers;
    for (int i = 0; i < 5; ++i) {
        numbers << book.listaParagrafi.at(i)->numero;
        // After a shuffle the list is sorted by number and each key equals its paragraph's number.
        QCOMPARE(book.listaParagrafi.keyAt(i), QString::number(i + 1));
    }
    QCOMPARE(numbers, (QList<qint32>{1, 2, 3, 4, 5}));
    QCOMPARE(linkedContents(book, kAngle), before);
    // Titles and notes keep what was written in them.
    const TParagrafo *three = byTitle(book, QStringLiteral("T3 <5>"));
    QVERIFY(three);
    QCOMPARE(three->note, QStringLiteral("nota 3"));
}

void TstShuffle::wholeBookSortsAndIsReproducible()
{
    const auto build = [](Book &book) {
        for (int k = 1; k <= 8; ++k)
            add(book, k, QStringLiteral("<%1>").arg(k % 10 + 1));
        // 10 is added before 9, so the list starts out of order and the shuffle must sort it.
        add(book, 10, QStringLiteral("<9>")); // created before 9 while editing
        add(book, 9, QStringLiteral("<10>"));
    };
    Book a, b;
    build(a);
    build(b);
    Renumbering ra(kAngle, 42), rb(kAngle, 42);
    QVERIFY(ra.shuffleBook(a).ok);
    QVERIFY(rb.shuffleBook(b).ok);
    // The same seed on two identical books must produce identical dumps.
    QCOMPARE(describe(a), describe(b));
    for (int i = 0; i < a.listaParagrafi.count(); ++i)
        QCOMPARE(a.listaParagrafi.at(i)->numero, i + 1);
}

void TstShuffle::wholeBookRefusals_data()
{
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<QString>("extraText");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QList<qint32>{} << QString() << "Il libro non ha paragrafi!";
    // Numbers 1, 2, 3, 5 leave 4 as the first gap reported.
    QTest::newRow("hole") << QList<qint32>{1, 2, 3, 5} << QString()
                          << "Ci sono dei buchi nel LG (primo trovato: 4)!";
    // With three paragraphs the allowed range is 1 to 3, so 0 is out of range.
    QTest::newRow("below one") << QList<qint32>{0, 1, 2} << QString()
                               << "Il paragrafo 0 ha un numero fuori dall'intervallo da 1 a 3";
    QTest::newRow("twice") << QList<qint32>{1, 2, 2} << QString()
                           << "Il paragrafo 2 compare più di una volta nel libro!";
    QTest::newRow("missing target")
        << QList<qint32>{1, 2} << "vai al <9>"
        << "Il paragrafo 1 ha un link al paragrafo 9, che non esiste nel libro!";
    QTest::newRow("unreadable link") << QList<qint32>{1, 2} << "vai al <nove>"
                                     << "Errore in un link di paragrafo al n° 1";
}

void TstShuffle::wholeBookRefusals()
{
    QFETCH(QList<qint32>, numbers);
    QFETCH(QString, extraText);
    QFETCH(QString, message);
    Book book;
    // The first paragraph takes the extra text when one is given; the others link to the last
    // number, which always exists.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        add(book, numbers.at(i),
            i == 0 && !extraText.isEmpty() ? extraText
                                           : QStringLiteral("<%1>").arg(numbers.last()));
    const QString before = describe(book);
    Renumbering r(kAngle, 1);
    const Outcome o = r.shuffleBook(book);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    QCOMPARE(describe(book), before);
}

void TstShuffle::largeBookNamesTheFirstFault()
{
    // Large enough that the paragraphs are rewritten on several threads at once.
    Book book;
    // Each paragraph links to the next, and 3000 back to 1, so only the two faulty texts below can
    // cause refusal.
    const qint32 n = 3000;
    for (qint32 i = 1; i <= n; ++i) {
        QString text = QStringLiteral("<%1>").arg(i % n + 1);
        if (i == 2900)
            text = QStringLiteral("vai al <nove>");
        else if (i == 2200)
            text = QStringLiteral("vai al <4000>");
        add(book, i, text);
    }
    const QString before = describe(book);
    Renumbering r(kAngle, 1);
    const Outcome o = r.shuffleBook(book);
    QVERIFY(!o.ok);
    QCOMPARE(o.message,
             QStringLiteral(
                 "Il paragrafo 2200 ha un link al paragrafo 4000, che non esiste nel libro!"));
    QCOMPARE(describe(book), before);
}

void TstShuffle::allFixedChangesNothing()
{
    Book book;
    add(book, 1, QStringLiteral("<2>"), true);
    add(book, 2, QStringLiteral("<1>"), true);
    const QString before = describe(book);
    Renumbering r(kAngle, 3);
    const Outcome o = r.shuffleBook(book);
    QVERIFY(o.ok);
    // With every paragraph fixed there is nothing to move: the mapping is empty and the book
    // unchanged.
    QVERIFY(o.mapping.isEmpty());
    QCOMPARE(describe(book), before);
}

void TstShuffle::alsoFixedForOneRun_data()
{
    QTest::addColumn<QList<qint32>>("flagged");
    QTest::addColumn<QList<qint32>>("alsoFixed");
    QTest::addColumn<bool>("startMoves");
    QTest::newRow("nothing fixed") << QList<qint32>{} << QList<qint32>{} << true;
    QTest::newRow("start flagged") << QList<qint32>{1} << QList<qint32>{} << false;
    QTest::newRow("start fixed for the run") << QList<qint32>{} << QList<qint32>{1} << false;
    // 4 is flagged and 3 and 6 fixed for this run only; paragraph 1 is neither, so the start may
    // move.
    QTest::newRow("others fixed for the run") << QList<qint32>{4} << QList<qint32>{3, 6} << true;
}

void TstShuffle::alsoFixedForOneRun()
{
    QFETCH(QList<qint32>, flagged);
    QFETCH(QList<qint32>, alsoFixed);
    QFETCH(bool, startMoves);
    const QSet<qint32> also(alsoFixed.begin(), alsoFixed.end());
    // Enough draws that a number kept by chance cannot pass for a fixed one.
    for (quint32 seed = 1; seed <= 12; ++seed) {
        Book book;
        for (qint32 k = 1; k <= 6; ++k)
            add(book, k, QStringLiteral("vai al <%1>").arg(k % 6 + 1), flagged.contains(k));
        // startMoves reports whether paragraph 1 can move given the flags and the run's extra
        // fixed set.
        QCOMPARE(Renumbering::startMoves(book, also), startMoves);
        const auto before = linkedContents(book, kAngle);
        Renumbering r(kAngle, seed);
        const Outcome o = r.shuffleBook(book, also);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(linkedContents(book, kAngle), before);
        for (qint32 k = 1; k <= 6; ++k) {
            const TParagrafo *p = byTitle(book, QStringLiteral("T%1").arg(k));
            // Flagged and run-fixed paragraphs must keep their numbers under every seed.
            if (flagged.contains(k) || also.contains(k))
                QCOMPARE(p->numero, k);
            // Fixed for one run only: the flags stay as the author set them.
            QCOMPARE(p->fisso, flagged.contains(k));
        }
    }
}

void TstShuffle::linksComeFromTheText()
{
    // A stored link list that is empty or stale must not decide where links lead.
    Book book;
    add(book, 1, QStringLiteral("<2> e <3>"));
    add(book, 2, QStringLiteral("<3>"));
    add(book, 3, QStringLiteral("<1>"));
    TParagrafo *one = book.listaParagrafi.at(0);
    // The snapshot is taken while the stored lists still match the text.
    const auto before = linkedContents(book, kAngle);
    one->link.clear();
    one->link_a.fill(0);
    // A stale slot points at 3 though the text holds links only in slots built from it.
    one->link_a[20] = 3;
    Renumbering r(kAngle, 11);
    QVERIFY(r.shuffleBook(book).ok);
    QCOMPARE(linkedContents(book, kAngle), before);
    const TParagrafo *t1 = byTitle(book, QStringLiteral("T1"));
    // After the shuffle the lists are rebuilt from the text: two links, and the stale slot
    // cleared.
    QCOMPARE(t1->link.count(QLatin1Char('*')), 2);
    QCOMPARE(t1->link_a[20], 0);
}

void TstShuffle::unpairedSymbolIsText()
{
    // 12 names no paragraph: "<12" is no link, so nothing refuses the book and only 4 moves.
    Book book;
    add(book, 1, QStringLiteral("Half open <12 then <4>."));
    add(book, 2, QStringLiteral("<1>"));
    add(book, 3, QStringLiteral("<2>"));
    add(book, 4, QStringLiteral("<3>"));
    Renumbering r(kAngle, 5);
    // An explicit map swaps 4 and 2; 1 and 3 keep their numbers.
    const Outcome outcome = r.renumber(book, NumberMap{{4, 2}, {2, 4}});
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    const TParagrafo *t1 = byTitle(book, QStringLiteral("T1"));
    QCOMPARE(t1->testo, QStringLiteral("Half open <12 then <2>."));
    QCOMPARE(rtf::read(t1->stream).document.plainText(), t1->testo);
    // The link list holds each link's number followed by '*'; the one real link now reads 2.
    QCOMPARE(t1->link, QStringLiteral("2*"));
    QCOMPARE(byTitle(book, QStringLiteral("T4"))->numero, 2);
}

void TstShuffle::blockModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<qint32>>("first");
    QTest::addColumn<QList<qint32>>("second");
    // Each item is number=title, or -number for a number that must be left empty.
    QTest::addColumn<QString>("expected"); // number=title, for the book 1..12
    QTest::newRow("exchange") << int(BlockMode::Scambia) << QList<qint32>{3, 4}
                              << QList<qint32>{8, 9} << "3=T8 4=T9 8=T3 9=T4";
    QTest::newRow("move to new numbers") << int(BlockMode::SpostaBlocco) << QList<qint32>{10, 11}
                                         << QList<qint32>{13, 14} << "13=T10 14=T11 -10 -11";
}

void TstShuffle::blockModes()
{
    QFETCH(int, mode);
    QFETCH(QList<qint32>, first);
    QFETCH(QList<qint32>, second);
    QFETCH(QString, expected);
    Book book;
    for (int k = 1; k <= 12; ++k)
        add(book, k, QStringLiteral("<%1> <%2>").arg(k % 12 + 1).arg((k + 5) % 12 + 1));
    const auto before = linkedContents(book, kAngle);
    Renumbering r(kAngle, 5);
    const Outcome o = r.blockOperation(book, BlockMode(mode), first, second);
    QVERIFY2(o.ok, qPrintable(o.message));
    QCOMPARE(linkedContents(book, kAngle), before);
    for (const QString &item : expected.split(QLatin1Char(' '))) {
        if (item.startsWith(QLatin1Char('-'))) {
            // find returns -1 when no paragraph has that key.
            QCOMPARE(book.listaParagrafi.find(item.mid(1)), -1);
            continue;
        }
        const QStringList kv = item.split(QLatin1Char('='));
        QCOMPARE(titleOf(book, kv.at(0).toInt()), kv.at(1));
    }
    // The log has one entry per paragraph of the first block.
    QCOMPARE(o.log.size(), first.size());
}

void TstShuffle::blockRefusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<qint32>>("first");
    QTest::addColumn<QList<qint32>>("second");
    QTest::addColumn<QString>("message");
    const QString twoEmpty = QStringLiteral("I blocchi di paragrafi non possono essere vuoti!!");
    const QString oneEmpty = QStringLiteral("Il blocco di paragrafi non può essere vuoto!!");
    const QString lengths =
        QStringLiteral("Le due liste devono avere lo stesso numero di elementi!");
    QTest::newRow("exchange, empty")
        << int(BlockMode::Scambia) << QList<qint32>{3} << QList<qint32>{} << twoEmpty;
    QTest::newRow("shuffle and exchange, lengths")
        << int(BlockMode::RimescolaEScambia) << QList<qint32>{2, 3} << QList<qint32>{4, 5, 6}
        << lengths;
    QTest::newRow("shuffle block, empty")
        << int(BlockMode::RimescolaBlocco) << QList<qint32>{} << QList<qint32>{} << oneEmpty;
    // Four of the six movable paragraphs cannot be shuffled into the two that remain.
    QTest::newRow("into the rest, too many")
        << int(BlockMode::RimescolaNelLibro) << QList<qint32>{2, 3, 4, 5} << QList<qint32>{}
        << "Il numero di paragrafi da rimescolare deve essere minore o uguale dei rimanenti!";
    // Paragraph 1 is fixed in this book, so a block may not use it.
    QTest::newRow("fixed paragraph") << int(BlockMode::Scambia) << QList<qint32>{1}
                                     << QList<qint32>{2} << "Il paragrafo 1 non è valido!";
    QTest::newRow("not in the book") << int(BlockMode::Scambia) << QList<qint32>{2}
                                     << QList<qint32>{40} << "Il paragrafo 40 non è valido!";
    QTest::newRow("in both blocks") << int(BlockMode::Scambia) << QList<qint32>{2, 3}
                                    << QList<qint32>{3, 4} << "Il paragrafo 3 non è valido!";
    // A move target must be a number no paragraph holds; 5 is taken.
    QTest::newRow("move onto a paragraph") << int(BlockMode::SpostaBlocco) << QList<qint32>{2}
                                           << QList<qint32>{5} << "Il paragrafo 5 non è vuoto!";
    QTest::newRow("move, too few targets")
        << int(BlockMode::SpostaBlocco) << QList<qint32>{2, 3} << QList<qint32>{9} << lengths;
}

void TstShuffle::blockRefusals()
{
    QFETCH(int, mode);
    QFETCH(QList<qint32>, first);
    QFETCH(QList<qint32>, second);
    QFETCH(QString, message);
    // Each paragraph links to the next and 7 back to 1.
    Book book; // 1 fixed, 2..7 movable
    for (int k = 1; k <= 7; ++k)
        add(book, k, QStringLiteral("<%1>").arg(k % 7 + 1), k == 1);
    const QString before = describe(book);
    Renumbering r(kAngle, 5);
    const Outcome o = r.blockOperation(book, BlockMode(mode), first, second);
    QVERIFY(!o.ok);
    QCOMPARE(o.message, message);
    QCOMPARE(describe(book), before);
}

void TstShuffle::shuffledBlockFollowsContent()
{
    // Every paragraph of the block stands in both halves of the pairing: a permutation, not
    // a chain of exchanges, keeps each link on its content.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        Book book;
        for (int k = 1; k <= 6; ++k)
            add(book, k, QStringLiteral("<%1> <%2>").arg(k % 6 + 1).arg((k + 2) % 6 + 1));
        const auto before = linkedContents(book, kAngle);
        Renumbering r(kAngle, seed);
        QVERIFY(r.blockOperation(book, BlockMode::RimescolaBlocco, {2, 3, 4, 5}, {}).ok);
        QCOMPARE(linkedContents(book, kAngle), before);
        // 1 and 6 are outside the block and must keep their contents.
        QCOMPARE(titleOf(book, 1), QStringLiteral("T1"));
        QCOMPARE(titleOf(book, 6), QStringLiteral("T6"));
    }
}

void TstShuffle::moveTargetsUseFreeNumbersFirst()
{
    Book book;
    for (const int k : {1, 2, 4, 7})
        add(book, k, QString());
    // Free numbers are the gaps below the highest number, here 7: 3, 5 and 6.
    QCOMPARE(Renumbering::freeNumbers(book), (QList<qint32>{3, 5, 6}));
    // Five targets use the three free numbers, then continue past the maximum with 8 and 9.
    QCOMPARE(Renumbering::moveTargets(book, 5), (QList<qint32>{3, 5, 6, 8, 9}));
    // One target takes the lowest free number.
    QCOMPARE(Renumbering::moveTargets(book, 1), (QList<qint32>{3}));
}

void TstShuffle::linksLeadToTheSameContent()
{
    // Random books with awkward texts, formatting inside links, fixed paragraphs and all the
    // symbol pairs; every operation must keep every link on its content.
    const QList<LinkSymbols> pairs{kAngle, {QChar(0xA7), QChar(0xA7)}, {'[', ']'}, {'{', '}'}};
    // A fixed seed makes every run draw the same books.
    std::mt19937 gen(20261213);
    const auto pick = [&gen](int n) { return int(gen() % quint32(n)); };
    for (int round = 0; round < 60; ++round) {
        // The symbol pair rotates with the round, so each pair is used fifteen times.
        const LinkSymbols sym = pairs.at(round % pairs.size());
        const int n = 2 + pick(25);
        Book book;
        for (int k = 1; k <= n; ++k) {
            // A section sign goes into the text as plain text except when it is itself the link
            // symbol, where it would be read as a link.
            QString text = (sym.in == QChar(0xA7) ? QStringLiteral("testo %1 ")
                                                  : QStringLiteral("§ testo %1 "))
                               .arg(k);
            rtf::Paragraph para;
            const int links = pick(6);
            for (int l = 0; l < links; ++l) {
                // One link in eight points at 0; the rest point at 1 to n, all existing
                // paragraphs.
                const qint32 target = pick(8) == 0 ? 0 : 1 + pick(n);
                const QString link = sym.in + QString::number(target) + sym.out;
                text += QStringLiteral("vai al ") + link + QStringLiteral(" o\r\n");
            }
            // About one paragraph in five is fixed.
            TParagrafo *p = add(book, k, text, pick(5) == 0, sym);
            // For about a third of the paragraphs the stream is rebuilt with random bold digits,
            // splitting links across runs so the model path is exercised.
            if (pick(3) == 0) {
                // Bold digits inside the links.
                rtf::Document doc = rtf::Document::fromPlainText(text);
                for (rtf::Paragraph &dp : doc.paragraphs) {
                    QList<rtf::Run> runs;
                    for (const QChar c : dp.text()) {
                        rtf::CharFormat f;
                        f.bold = c.isDigit() && pick(2) == 0;
                        // Adjacent characters with equal formatting share a run.
                        if (!runs.isEmpty() && runs.last().format == f)
                            runs.last().text += c;
                        else
                            runs.append(rtf::Run{QString(c), f});
                    }
                    dp.runs = runs;
                }
                p->stream = rtf::write(doc);
            }
        }
        const auto before = linkedContents(book, sym);
        Renumbering r(sym, quint32(round));
        Outcome o;
        // The round picks the operation: 0 shuffles the book, 1 shuffles and exchanges two halves,
        // 2 shuffles one block, 3 moves a block to free numbers.
        const int op = round % 4;
        if (op == 0) {
            o = r.shuffleBook(book);
        } else {
            QList<qint32> movable;
            for (int i = 0; i < n; ++i) {
                if (!book.listaParagrafi.at(i)->fisso)
                    movable << book.listaParagrafi.at(i)->numero;
            }
            // Halves are of equal length; with an odd count the last movable paragraph is left out
            // of operation 1.
            const int half = int(movable.size() / 2);
            const QList<qint32> a = movable.mid(0, half);
            if (op == 1)
                o = r.blockOperation(book, BlockMode::RimescolaEScambia, a,
                                     movable.mid(half, half));
            else if (op == 2)
                o = r.blockOperation(book, BlockMode::RimescolaBlocco, movable, {});
            else
                o = r.blockOperation(book, BlockMode::SpostaBlocco, a,
                                     Renumbering::moveTargets(book, int(a.size())));
            // With fewer than two movable paragraphs operations 1 and 3 get empty blocks, so their
            // outcome and the book are not checked.
            if (movable.size() < 2 && op != 2)
                continue; // blocks too small to build
        }
        QVERIFY2(o.ok, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(o.message)));
        QCOMPARE(linkedContents(book, sym), before);
        for (int i = 0; i < book.listaParagrafi.count(); ++i) {
            const TParagrafo *p = book.listaParagrafi.at(i);
            // After every operation the stream must read exactly as the text.
            QCOMPARE(rtf::read(p->stream).document.plainText(), p->testo);
        }
    }
}

void TstShuffle::copyLeavesBookAsItWas()
{
    Book book;
    add(book, 1, QStringLiteral("<1>"));
    const QString path = TestEnv::current().makeDir(QStringLiteral("copy")) + "/libro.rfx.undo";
    // The copy is written and then loaded back, so it must be a book file the loader accepts.
    const SaveResult saved = writeBookCopy(book, path, SaveOptions());
    QVERIFY2(saved.ok, qPrintable(saved.error));
    Book back;
    QVERIFY(CaricaLibro(back, path, LoadOptions()).ok());
    QCOMPARE(back.listaParagrafi.at(0)->testo, QStringLiteral("<1>"));
}

void TstShuffle::workFilesOfUnsavedOrReadOnlyBook()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("books"));
    // A book in a folder that exists gets its copy beside it with ".undo" added.
    QCOMPARE(undoCopyPath(dir + "/a.rfx"), dir + "/a.rfx.undo");
    const QString state = TestEnv::current().home();
    // A book never saved, with an empty path, gets its copy under the state folder.
    QVERIFY(undoCopyPath(QString()).startsWith(state + QLatin1Char('/')));
    // A folder that is gone (or read-only) sends the copy to the state folder, named apart.
    const QString copy = undoCopyPath(dir + "/gone/a.rfx");
    QVERIFY(copy.startsWith(state + QLatin1Char('/')));
    QVERIFY(copy.endsWith(QStringLiteral(".undo")));
    // Copies of same-named books from different missing folders must not share a name.
    QVERIFY(copy != undoCopyPath(dir + "/gone2/a.rfx"));
}

void TstShuffle::traceFilesThatCannotBeWrittenStopNothing()
{
    Book book;
    add(book, 1, QStringLiteral("<2>"));
    add(book, 2, QStringLiteral("<1>"));
    const auto before = linkedContents(book, kAngle);
    Renumbering r(kAngle, 9);
    // The prefix lies in a folder that does not exist; writing the trace files fails but the
    // shuffle must still succeed and keep links.
    r.setWorkFilePrefix(QStringLiteral("/nonexistent-folder/libro.rfx"));
    QVERIFY(r.shuffleBook(book).ok);
    QCOMPARE(linkedContents(book, kAngle), before);

    const QString prefix = TestEnv::current().makeDir(QStringLiteral("trace")) + "/libro.rfx";
    Renumbering w(kAngle, 9);
    w.setWorkFilePrefix(prefix);
    // This shuffles the book already shuffled above; its links are still checked only by the
    // earlier snapshot.
    QVERIFY(w.shuffleBook(book).ok);
    QCOMPARE(readBytes(prefix + "scambio.txt").count("\r\n"), 3);
    // The list file holds one number per line with CRLF endings.
    QCOMPARE(readBytes(prefix + "lista.txt"), QByteArray("1\r\n2\r\n"));
}

RAMIFEX_TEST_MAIN(TstShuffle)
#include "tst_shuffle.moc"
