/*
 * Tests the link functions of the book model. ConvertiNumero reads a link's text as a 32-bit
 * number. Parser pulls the links found between an opening and a closing symbol into a star-ended
 * list string, a slot array and a count, and returns the first piece it could not read.
 * TrovaErroreLink, DescriviErroreLink and MessaggioErroriLink word faults for the editor.
 * CreaNuoviLink adds empty paragraphs for targets the book lacks. ThereIsLinkAtPar and
 * DistinctTargets search stored slots, and ScanLinks reports every piece of a text with its
 * position.
 */
#include "testenv.h"

#include "core/model/book.h"
#include "core/model/links.h"

#include <QtTest>

using Slots = QList<qint32>;

class TstLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data();
    void convert();
    void parser_data();
    void parser();
    void parserKeepsSlot20AndStopsAtError();
    void editorNamesEveryFaultyPiece_data();
    void editorNamesEveryFaultyPiece();
    void severalParagraphsInOneMessage_data();
    void severalParagraphsInOneMessage();
    void createsMissingTargetsOnce();
    void normalisedKeysNameOneParagraph();
    void linkedTo();
    void scanNamesEveryPiece_data();
    void scanNamesEveryPiece();
};

// ConvertiNumero accepts leading blanks and one sign, and rejects trailing blanks, tabs, doubled
// signs, empty text and a bare prefix. Hex may start with "$", "0x" or "X". A hex value is read as
// a 32-bit pattern, so "$FFFFFFFF" gives -1. Leading zeros don't count, so "$000000001" is 1,
// while "$100000000" needs a ninth digit and fails. Decimal must fit qint32.
void TstLinks::convert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "  12" << true << 12;
    QTest::newRow("plus") << "+12" << true << 12;
    QTest::newRow("minus") << "-3" << true << -3;
    QTest::newRow("leading zeros") << "0005" << true << 5;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 is not an int, so -2147483648
    // written directly would not be an int expression.
    QTest::newRow("min") << "-2147483648" << true << qint32(-2147483647 - 1);
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("dollar") << "$1F" << true << 31;
    QTest::newRow("0x") << "0x1f" << true << 31;
    QTest::newRow("X") << "X10" << true << 16;
    QTest::newRow("pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("leading hex zeros") << "$000000001" << true << 1;
    QTest::newRow("nine hex digits") << "$100000000" << false << 0;
    QTest::newRow("bare prefix") << "0x" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("tab") << "\t12" << false << 0;
    QTest::newRow("letters") << "dodici" << false << 0;
    QTest::newRow("double sign") << "--1" << false << 0;
}

// got starts at 777 so that a success which left the output untouched would show. On failure the
// value is not checked, so the test sets no rule for what is left there.
void TstLinks::convert()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint32, value);
    qint32 got = 777;
    QCOMPARE(ConvertiNumero(text, &got), ok);
    if (ok)
        QCOMPARE(got, value);
}

// symbols holds the opening and the closing symbol as its two characters. links is the expected
// list, each link's text as written followed by "*". slots holds the numbers in storage order.
void TstLinks::parser_data()
{
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("links");
    QTest::addColumn<Slots>("slots");
    QTest::addColumn<QString>("error"); // the piece left out, as written

    // Builds "<1> <2> … <n> " so that a text can carry more links than there are slots.
    auto many = [](int n) {
        QString t;
        for (int i = 1; i <= n; ++i)
            t += QStringLiteral("<%1> ").arg(i);
        return t;
    };
    // The 21 numbers that fit the slots, and the list string Parser should build for them.
    Slots twentyOne;
    QString twentyOneList;
    for (int i = 1; i <= 21; ++i) {
        twentyOne << i;
        twentyOneList += QString::number(i) + QLatin1Char('*');
    }

    // Every link that can be read is kept, before and after the piece that cannot.
    QTest::newRow("one") << "<>"
                         << "vai al <12>"
                         << "12*" << Slots{12} << "";
    QTest::newRow("repeat") << "<>"
                            << "<12> oppure <12>"
                            << "12*12*" << Slots{12, 12} << "";
    // The list keeps a link's text as written, leading blank or plus included, while the slot
    // holds the converted number.
    QTest::newRow("blank kept") << "<>"
                                << "< 12>"
                                << " 12*" << Slots{12} << "";
    QTest::newRow("plus kept") << "<>"
                               << "<+12>"
                               << "+12*" << Slots{12} << "";
    // A trailing blank fails conversion. The link gets no slot and is reported whole, symbols
    // included.
    QTest::newRow("trailing blank") << "<>"
                                    << "<12 >"
                                    << "" << Slots{} << "<12 >";
    QTest::newRow("empty") << "<>"
                           << "<>"
                           << "" << Slots{} << "<>";
    QTest::newRow("word") << "<>"
                          << "<dodici>"
                          << "" << Slots{} << "<dodici>";
    QTest::newRow("word before a link") << "<>"
                                        << "Go to <abc> or <3> now."
                                        << "3*" << Slots{3} << "<abc>";
    // An opening symbol met by another before any closing one is text: the link starts at the
    // last of them, and nothing is left out.
    QTest::newRow("nested") << "<>"
                            << "<1<2>>"
                            << "2*" << Slots{2} << "";
    // "<12 then " counts as text because another "<" comes before any ">", so only <4> is read and
    // nothing is reported.
    QTest::newRow("unpaired opening symbol before a link") << "<>"
                                                           << "Half open <12 then <4>."
                                                           << "4*" << Slots{4} << "";
    QTest::newRow("two unpaired, then links") << "[]"
                                              << "[a [b [5] e [6]"
                                              << "5*6*" << Slots{5, 6} << "";
    QTest::newRow("unpaired, then a word") << "<>"
                                           << "<12 then <x> or <3>"
                                           << "3*" << Slots{3} << "<x>";
    // With one character for both symbols, each one alternately opens and closes. The first pair
    // encloses "12 then ", which is not a number and becomes the error. The last § opens a link
    // that never closes, so "4" is not read.
    QTest::newRow("one symbol both ways pairs in order")
        << QString::fromUtf8("§§") << QString::fromUtf8("§12 then §4§") << "" << Slots{}
        << QString::fromUtf8("§12 then §");
    // A closing symbol before any opening one is reported from itself up to the next opening
    // symbol, "> 2 vai al <", yet the link after it is still read.
    QTest::newRow("stray close") << "<>"
                                 << "se 3 > 2 vai al <12>"
                                 << "12*" << Slots{12} << "> 2 vai al <";
    // Parser reports nothing for an opening symbol that is never closed, and it reads no link from
    // it. TrovaErroreLink below is what names this case.
    QTest::newRow("unclosed") << "<>"
                              << "vai al <12"
                              << "" << Slots{} << "";
    // A lone closing symbol after the last link is not Parser's error either.
    QTest::newRow("lone close after") << "<>"
                                      << "<4> e poi >"
                                      << "4*" << Slots{4} << "";
    QTest::newRow("hex") << "<>"
                         << "<$1F> <0x1f>"
                         << "$1F*0x1f*" << Slots{31, 31} << "";
    QTest::newRow("negative and large") << "<>"
                                        << "<-3> <1500>"
                                        << "-3*1500*" << Slots{-3, 1500} << "";
    // A link to 0 takes a slot and adds to the count, so a parsed 0 is a real link and not an end
    // marker.
    QTest::newRow("zero first") << "<>"
                                << "<0> e <7>"
                                << "0*7*" << Slots{0, 7} << "";
    QTest::newRow("21 links") << "<>" << many(21) << twentyOneList << twentyOne << "";
    // The 22nd link does not fit and is the piece reported, while the first 21 stay.
    QTest::newRow("22 links") << "<>" << many(22) << twentyOneList << twentyOne << "<22>";
    QTest::newRow("same symbol") << "§§"
                                 << "vai al §12§ o al §30§"
                                 << "12*30*" << Slots{12, 30} << "";
    // Any text between paired symbols is tried as a link, prose included, so the choice of symbols
    // decides what is read.
    QTest::newRow("prose in parens") << "()"
                                     << "(vedi sopra)"
                                     << "" << Slots{} << "(vedi sopra)";
    // The CR LF between the two links does not stop the scan.
    QTest::newRow("multiline") << "[]"
                               << "a [3]\r\nb [4]"
                               << "3*4*" << Slots{3, 4} << "";
    QTest::newRow("none") << "<>"
                          << "nessun link"
                          << "" << Slots{} << "";
}

// alink is filled with 99, list with "stale" and count with -1, so any output Parser does not
// overwrite shows up. Every slot past the links read must come back 0, the list must be replaced
// and not appended to, and the error's kind is None exactly when its text is empty.
void TstLinks::parser()
{
    QFETCH(QString, symbols);
    QFETCH(QString, text);
    QFETCH(QString, links);
    QFETCH(Slots, slots);
    QFETCH(QString, error);
    std::array<qint32, MAX_LINK + 1> alink;
    alink.fill(99);
    QString list = QStringLiteral("stale");
    int count = -1;
    const LinkError left = Parser(text, symbols.at(0), symbols.at(1), list, alink, &count);
    QCOMPARE(list, links);
    for (int i = 0; i <= MAX_LINK; ++i)
        QCOMPARE(alink[i], i < slots.size() ? slots.at(i) : 0);
    QCOMPARE(count, slots.size());
    QCOMPARE(left.text, error);
    QCOMPARE(left.kind == LinkError::Kind::None, error.isEmpty());
}

// Parser is called here with no count. The unreadable <x> does not end the parse: <4> still lands
// in the third slot. Slot MAX_LINK, preset to 42, is cleared. The error is NotANumber at 8, the
// index of the "<" of "<x>" in "<1> <2> <x> <4>".
void TstLinks::parserKeepsSlot20AndStopsAtError()
{
    // A 21st link left from an earlier text must not survive as a link the text no longer has.
    std::array<qint32, MAX_LINK + 1> alink;
    alink.fill(0);
    alink[MAX_LINK] = 42;
    QString list;
    const LinkError error =
        Parser(u"<1> <2> <x> <4>", QLatin1Char('<'), QLatin1Char('>'), list, alink);
    QCOMPARE(list, QStringLiteral("1*2*4*"));
    QCOMPARE(alink[0], 1);
    QCOMPARE(alink[1], 2);
    QCOMPARE(alink[2], 4);
    QCOMPARE(alink[MAX_LINK], 0);
    QCOMPARE(error.kind, LinkError::Kind::NotANumber);
    QCOMPARE(error.position, 8);
}

// DescriviErroreLink words, in Italian, the fault TrovaErroreLink finds. Unlike Parser, it names
// an opening symbol that is never closed, quoted from the symbol to the end or to the next opening
// symbol. It also names a closing symbol after the last link, quoted to the end. An empty string
// means every piece read well.
void TstLinks::editorNamesEveryFaultyPiece_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("all read well") << "vai al <12> o al <3>"
                                   << "";
    QTest::newRow("not a number") << "vai al <12> o al <tre>"
                                  << "il link <tre> non è un numero";
    QTest::newRow("opening symbol never closed")
        << "vai al <12"
        << "il simbolo di link < non ha la sua coppia: <12";
    QTest::newRow("closed link, then one never closed")
        << "vai al <3> o al <12"
        << "il simbolo di link < non ha la sua coppia: <12";
    QTest::newRow("opening symbol met by another")
        << "Half open <12 then <4>."
        << "il simbolo di link < non ha la sua coppia: <12 then <";
    QTest::newRow("closing symbol after the last link")
        << "vai al <3> se 4 > 2"
        << "il simbolo di link > non ha la sua coppia: > 2";
    // What the parser leaves out comes first: it loses a link, a lone symbol does not.
    QTest::newRow("unreadable link and a lone symbol") << "<x> e <12"
                                                       << "il link <x> non è un numero";
}

void TstLinks::editorNamesEveryFaultyPiece()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    QCOMPARE(DescriviErroreLink(TrovaErroreLink(text, QLatin1Char('<'), QLatin1Char('>'))), named);
}

// MessaggioErroriLink puts one error under all the paragraphs it occurs in. For one number the
// description follows directly. For several, it goes in parentheses after the first number. For
// 200 numbers, only the first ten, an ellipsis and the last are listed.
void TstLinks::severalParagraphsInOneMessage_data()
{
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<QString>("message");
    QTest::newRow("one: the message of one paragraph")
        << QList<qint32>{34}
        << "Errore in un link di paragrafo al n° 34: il link <x> non è un numero";
    QTest::newRow("four") << QList<qint32>{34, 35, 36, 37}
                          << "Errore in un link di paragrafo al n° 34, 35, 36, 37 (34: il link <x> "
                             "non è un numero)";
    QList<qint32> many;
    for (qint32 n = 1; n <= 200; ++n)
        many << n * 2;
    QTest::newRow("two hundred: the first ten and the last")
        << many
        << QString::fromUtf8("Errore in un link di paragrafo al n° 2, 4, 6, 8, 10, 12, 14, 16, "
                             "18, 20, …, 400 (2: il link <x> non è un numero)");
}

void TstLinks::severalParagraphsInOneMessage()
{
    QFETCH(QList<qint32>, numbers);
    QFETCH(QString, message);
    LinkError error;
    error.kind = LinkError::Kind::NotANumber;
    error.text = QStringLiteral("<x>");
    QCOMPARE(MessaggioErroriLink(numbers, error), message);
}

// Paragraph "5" is applied with the list "20*21*21*5*". 20 already exists, 21 is created once
// though listed twice, and 5 is skipped as the paragraph itself. The returned values are indices
// into listaParagrafi, here 1 because 21 is appended after 20. The new paragraph is empty, its key
// is "21", and iMaxParagrafo rises to 21. A second call creates nothing.
void TstLinks::createsMissingTargetsOnce()
{
    Book book;
    auto p20 = std::make_unique<TParagrafo>();
    p20->numero = 20;
    book.listaParagrafi.append(QStringLiteral("20"), std::move(p20));
    book.iMaxParagrafo = 20;

    QList<int> created = CreaNuoviLink(book, QStringLiteral("20*21*21*5*"), QStringLiteral("5"));
    QCOMPARE(created, (QList<int>{1})); // 21 once; 5 is the paragraph being applied
    const TParagrafo *p21 = book.listaParagrafi.at(1);
    QCOMPARE(p21->numero, 21);
    QVERIFY(p21->testo.isEmpty() && p21->stream.isEmpty() && p21->link.isEmpty());
    QCOMPARE(book.iMaxParagrafo, 21);
    QCOMPARE(book.listaParagrafi.keyAt(1), QStringLiteral("21"));

    QVERIFY(CreaNuoviLink(book, QStringLiteral("20*21*"), QStringLiteral("5")).isEmpty());
    QCOMPARE(book.listaParagrafi.count(), 2);
}

// Link texts are compared as numbers. " 5", "+5" and "$5" all name the paragraph being applied,
// "05", so nothing is created. " 7" and "007" create one paragraph under the key "7", which find
// also reaches through "0007".
void TstLinks::normalisedKeysNameOneParagraph()
{
    Book book;
    // "05" typed in the number field and links written " 5", "+5", "$5": one paragraph 5.
    QVERIFY(CreaNuoviLink(book, QStringLiteral(" 5*+5*$5*"), QStringLiteral("05")).isEmpty());
    const QList<int> created = CreaNuoviLink(book, QStringLiteral(" 7*007*"), QStringLiteral("1"));
    QCOMPARE(created.size(), 1);
    QCOMPARE(book.listaParagrafi.find(QStringLiteral("0007")), created.first());
    QCOMPARE(book.listaParagrafi.keyAt(created.first()), QStringLiteral("7"));
}

// ThereIsLinkAtPar asks whether any paragraph in the list links to a number. DistinctTargets lists
// a paragraph's targets once each, in the order first met.
void TstLinks::linkedTo()
{
    Book book;
    auto add = [&](qint32 n, Slots targets) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = n;
        for (int i = 0; i < targets.size(); ++i)
            p->link_a[i] = targets.at(i);
        book.listaParagrafi.append(QString::number(n), std::move(p));
    };
    add(1, {2, 3});
    add(2, {2});         // links to itself
    add(3, {0, 9});      // slots filled by hand, with no count: the first 0 ends them
    Slots beyond(21, 4); // the 21st link counts like the others
    beyond[MAX_LINK] = 8;
    add(4, beyond);
    // As the parser stores them, a link to 0 is a link and hides none after it.
    auto parsed = std::make_unique<TParagrafo>();
    parsed->numero = 5;
    Parser(u"<0> e <7>", QLatin1Char('<'), QLatin1Char('>'), parsed->link, parsed->link_a,
           &parsed->link_n);
    book.listaParagrafi.append(QStringLiteral("5"), std::move(parsed));
    QVERIFY(ThereIsLinkAtPar(book.listaParagrafi, 3));
    QVERIFY(ThereIsLinkAtPar(book.listaParagrafi, 2));
    // 9 comes after the 0 that ends paragraph 3's hand-filled slots, so it is not seen.
    QVERIFY(!ThereIsLinkAtPar(book.listaParagrafi, 9));
    // 8 sits only in the 21st slot of paragraph 4, and it is still found.
    QVERIFY(ThereIsLinkAtPar(book.listaParagrafi, 8));
    // 0 is found through paragraph 5, whose count from Parser covers both of its slots.
    QVERIFY(ThereIsLinkAtPar(book.listaParagrafi, 0));
    QVERIFY(ThereIsLinkAtPar(book.listaParagrafi, 7));
    // Only paragraph 2 links to itself, and nothing links to 1.
    QVERIFY(!ThereIsLinkAtPar(book.listaParagrafi, 1));
    // at(3) is paragraph 4: twenty slots of 4 and one of 8 give {4, 8}. at(4) is paragraph 5,
    // whose parsed links give {0, 7}.
    QCOMPARE(DistinctTargets(*book.listaParagrafi.at(3)), (QList<qint32>{4, 8}));
    QCOMPARE(DistinctTargets(*book.listaParagrafi.at(4)), (QList<qint32>{0, 7}));
}

void TstLinks::scanNamesEveryPiece_data()
{
    // Each piece as "link:<text>@pos" (with "!" when the text is no number) or "kind@pos"
    // (with ">end" for an opening symbol that the next one replaced).
    QTest::addColumn<QString>("text");
    // Positions are character indices into the text. In "<12 then <a <4> <6" the opening symbols
    // stand at 0, 9, 12 and 16. Each one replaced by the next reports that next index as its end.
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QStringList>("pieces");
    // "x" fails conversion but still comes as a Link token, only marked not valid, at 17, the
    // index of its "<".
    QTest::newRow("links") << "vai al <12> o al <x>"
                           << "<>" << QStringList{"link:12@7", "link:x!@17"};
    QTest::newRow("closing symbol first, then on")
        << "3 > 2 <5>"
        << "<>" << QStringList{"close-before@2", "link:5@6"};
    QTest::newRow("closing symbol at the end") << "<5> e 3 > 2"
                                               << "<>" << QStringList{"link:5@0", "close-end@8"};
    QTest::newRow("opening symbol alone") << "<5> o <6"
                                          << "<>" << QStringList{"link:5@0", "open@6"};
    QTest::newRow("opening symbols met by another")
        << "<12 then <a <4> <6"
        << "<>" << QStringList{"open-before@0>9", "open-before@9>12", "link:4@12", "open@16"};
    QTest::newRow("one symbol both ways, odd count")
        << QString::fromUtf8("§1§ §2") << QString::fromUtf8("§§")
        << QStringList{"link:1@0", "open@4"};
}

// The callback turns each token into the same piece strings as the data rows, so the comparison
// checks the kinds, the positions and their order all at once.
void TstLinks::scanNamesEveryPiece()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QFETCH(QStringList, pieces);
    QStringList got;
    ScanLinks(text, symbols.at(0), symbols.at(1), [&](const LinkToken &t) {
        const QString at = QLatin1Char('@') + QString::number(t.pos);
        switch (t.kind) {
        case LinkToken::Kind::Link:
            got << QStringLiteral("link:") + t.text.toString() +
                       (t.valid ? QString() : QStringLiteral("!")) + at;
            break;
        case LinkToken::Kind::CloseBeforeOpen:
            got << QStringLiteral("close-before") + at;
            break;
        case LinkToken::Kind::CloseAtEnd:
            got << QStringLiteral("close-end") + at;
            break;
        case LinkToken::Kind::OpenWithoutClose:
            got << QStringLiteral("open") + at;
            break;
        case LinkToken::Kind::OpenBeforeOpen:
            got << QStringLiteral("open-before") + at + QLatin1Char('>') + QString::number(t.end);
            break;
        }
        return true;
    });
    QCOMPARE(got, pieces);
}

RAMIFEX_TEST_MAIN(TstLinks)
#include "tst_links.moc"
