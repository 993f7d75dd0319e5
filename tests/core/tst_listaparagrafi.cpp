/*
 * Tests the paragraph record TParagrafo, the ListaParagrafi container and Book. It checks a new
 * paragraph's defaults and Copia with and without the number. It checks lookups by normalised key
 * or by number as entries are sorted and deleted, repeated keys, and Book::reset with the highest
 * paragraph number. Entries go in through append with a key and a unique_ptr, so the list holds
 * the paragraphs it is given.
 */
#include "testenv.h"

#include "core/model/book.h"
#include "core/model/listaparagrafi.h"

#include <QtTest>

namespace {
// Makes an owned paragraph with just a number and a title, ready to hand to append.
std::unique_ptr<TParagrafo> para(qint32 n, const QString &titolo = QString())
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = n;
    p->titolo = titolo;
    return p;
}
} // namespace

class TstListaParagrafi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newParagraphIsEmpty();
    void copyLeavesNumberUnlessAsked();
    void lookupFollowsDeletesAndSort();
    void firstOfRepeatedKeysIsFound();
    void resetClearsTheBook();
};

// A default paragraph has number 0, 0 in every link slot, and all three flags off.
void TstListaParagrafi::newParagraphIsEmpty()
{
    TParagrafo p;
    QCOMPARE(p.numero, 0);
    for (qint32 slot : p.link_a)
        QCOMPARE(slot, 0);
    QVERIFY(!p.fisso && !p.morte && !p.finale);
}

// Copia copies title, text, stream, link list, every slot and the flags. It keeps the target's
// number unless the second argument is true: 2 stays 2, then becomes 7.
void TstListaParagrafi::copyLeavesNumberUnlessAsked()
{
    TParagrafo src;
    src.numero = 7;
    src.titolo = QStringLiteral("t");
    src.testo = QStringLiteral("x <3>");
    src.stream = QStringLiteral("{\\rtf1 x}");
    src.link = QStringLiteral("3*");
    src.link_a[0] = 3;
    src.link_a[MAX_LINK] = 21;
    src.note = QStringLiteral("n");
    src.fisso = src.morte = src.finale = true;

    TParagrafo dst;
    dst.numero = 2;
    dst.Copia(src, false);
    QCOMPARE(dst.numero, 2);
    QCOMPARE(dst.link_a, src.link_a); // all 21 slots, the last included
    QCOMPARE(dst.titolo, src.titolo);
    QCOMPARE(dst.testo, src.testo);
    QCOMPARE(dst.stream, src.stream);
    QCOMPARE(dst.link, src.link);
    QCOMPARE(dst.note, src.note);
    QVERIFY(dst.fisso && dst.morte && dst.finale);
    dst.Copia(src, true);
    QCOMPARE(dst.numero, 7);
}

// Keys are normalised as numbers: "010" is stored as "10", and find also accepts " +10". Unknown
// or non-numeric keys give -1. After sortByNumero and deleteAt, both find by key and find by
// number return the new positions, each shifted down by one after deleting index 0.
void TstListaParagrafi::lookupFollowsDeletesAndSort()
{
    ListaParagrafi l;
    l.append(QStringLiteral("30"), para(30));
    l.append(QStringLiteral("010"), para(10)); // kept as "10"
    l.append(QStringLiteral("20"), para(20));
    QCOMPARE(l.keyAt(1), QStringLiteral("10"));
    QCOMPARE(l.find(QStringLiteral("10")), 1);
    QCOMPARE(l.find(QStringLiteral(" +10")), 1);
    QCOMPARE(l.find(QStringLiteral("11")), -1);
    QCOMPARE(l.find(QStringLiteral("abc")), -1);

    l.sortByNumero();
    QCOMPARE(l.at(0)->numero, 10);
    QCOMPARE(l.at(2)->numero, 30);
    QCOMPARE(l.find(30), 2);

    l.deleteAt(0);
    QCOMPARE(l.count(), 2);
    QCOMPARE(l.find(QStringLiteral("10")), -1);
    QCOMPARE(l.find(20), 0);
    QCOMPARE(l.find(30), 1);
    QCOMPARE(l.byKey(QStringLiteral("30"))->numero, 30);
}

// With two entries under one key, byKey returns the earlier one. Once it is deleted, the later one
// is found.
void TstListaParagrafi::firstOfRepeatedKeysIsFound()
{
    ListaParagrafi l;
    l.append(QStringLiteral("5"), para(5, QStringLiteral("first")));
    l.append(QStringLiteral("5"), para(5, QStringLiteral("second")));
    QCOMPARE(l.byKey(QStringLiteral("5"))->titolo, QStringLiteral("first"));
    l.deleteAt(0);
    QCOMPARE(l.byKey(QStringLiteral("5"))->titolo, QStringLiteral("second"));
}

// raiseMax only raises iMaxParagrafo, so 3 after 9 leaves 9, and a deletion does not lower it.
// reset empties the list and the title, sets iMaxParagrafo to 0 and sets paragrafoprec to -1.
void TstListaParagrafi::resetClearsTheBook()
{
    Book b;
    b.listaParagrafi.append(QStringLiteral("9"), para(9));
    b.raiseMax(9);
    b.raiseMax(3);
    QCOMPARE(b.iMaxParagrafo, 9);
    b.listaParagrafi.deleteAt(0);
    QCOMPARE(b.iMaxParagrafo, 9); // never lowered by a deletion
    b.libro_titolo = QStringLiteral("t");
    b.paragrafoprec = 4;
    b.reset();
    QVERIFY(b.listaParagrafi.isEmpty());
    QVERIFY(b.libro_titolo.isEmpty());
    QCOMPARE(b.iMaxParagrafo, 0);
    QCOMPARE(b.paragrafoprec, -1);
}

RAMIFEX_TEST_MAIN(TstListaParagrafi)
#include "tst_listaparagrafi.moc"
