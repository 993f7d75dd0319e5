/*
 * Tests a Windows-1252 codec and a line reader built on it. All 256 bytes must round-trip, and
 * characters outside the code page must encode as "?". Lines must split on CRLF or LF, with stray
 * CRs dropped. The ASCII-prefix scan is checked around block edges, and a block is read up to a
 * terminator line and rejoined with a chosen separator. The block checks repeat with the reader
 * switched to UTF-8, which must give the same text.
 */
#include "testenv.h"

#include "core/text/linereader.h"
#include "core/text/win1252.h"

#include <QtTest>

class TstWin1252 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips();
    void encodesTheHighRange_data();
    void encodesTheHighRange();
    void lineEnds_data();
    void lineEnds();
    void blocksOfAsciiAroundOtherCharacters_data();
    void blocksOfAsciiAroundOtherCharacters();
    void readsABlockUpToItsTerminator_data();
    void readsABlockUpToItsTerminator();
};

void TstWin1252::everyByteRoundTrips()
{
    // Every byte value 0 to 255 in order; the test requires each one, assigned or not, to decode
    // to a single QChar that encodes back to the same byte.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = win1252::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(win1252::encode(text), all);
}

void TstWin1252::encodesTheHighRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("euro and quotes")
        << QStringLiteral("€“”‘’…") << QByteArray("\x80\x93\x94\x91\x92\x85");
    QTest::newRow("latin-1 range") << QStringLiteral("èàé§°") << QByteArray("\xe8\xe0\xe9\xa7\xb0");
    QTest::newRow("not in the code page") << QStringLiteral("ł→") << QByteArray("??");
    // The emoji is two QChars, but the encoder must emit a single "?" for the pair.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TstWin1252::encodesTheHighRange()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(win1252::encode(text), bytes);
}

void TstWin1252::lineEnds_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb") << QStringList{"a", "b"};
    // The missing comma is deliberate: "a" "b" concatenate to "ab", the line expected once the
    // lone CR between them is dropped.
    QTest::newRow("stray cr dropped") << QByteArray("a\rb\r\r\nc")
                                      << QStringList{"a"
                                                     "b",
                                                     "c"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // The euro sign shows that lines are decoded as Windows-1252, not Latin-1.
    QTest::newRow("decoded") << QByteArray("\x80\r\n") << QStringList{QStringLiteral("€")};
}

void TstWin1252::lineEnds()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    LineReader reader(data);
    QStringList got;
    QString line;
    while (reader.readLine(line))
        got << line;
    QCOMPARE(got, lines);
    // Once readLine has returned false the reader reports atEnd, and further calls keep returning
    // false.
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readLine(line));
}

void TstWin1252::blocksOfAsciiAroundOtherCharacters_data()
{
    // Long ASCII stretches take a quicker road: other characters on either side of its edges.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("at");
    // Lengths sit just below, at and just above 16 and 32, and positions near 16. Rows whose
    // position falls past the string are skipped; for length 15 only 0 and 14 remain.
    for (const int length : {15, 16, 17, 32, 33, 47})
        for (const int at : {0, 14, 15, 16, 17, length - 1}) {
            if (at < length)
                QTest::addRow("%d/%d", length, at) << length << at;
        }
}

void TstWin1252::blocksOfAsciiAroundOtherCharacters()
{
    QFETCH(int, length);
    QFETCH(int, at);
    struct Case
    {
        QString character;
        QByteArray byte;
    };
    // Two characters have a byte in the code page and two do not; the emoji replaces one 'a' with
    // two QChars, yet still encodes to one "?".
    const Case cases[] = {{QStringLiteral("€"), "\x80"},
                          {QStringLiteral("è"), "\xe8"},
                          {QStringLiteral("Ω"), "?"},
                          {QStringLiteral("😀"), "?"}};
    for (const Case &c : cases) {
        QString text(length, QLatin1Char('a'));
        text.replace(at, 1, c.character);
        QByteArray bytes(length, 'a');
        bytes.replace(at, 1, c.byte);
        QCOMPARE(win1252::encode(text), bytes);
        // asciiPrefix counts the leading ASCII characters, so it stops exactly at the replaced
        // position.
        QCOMPARE(win1252::asciiPrefix(text), qsizetype(at));
        // A "?" decodes back to '?', not to the original character, so decoding is only checked
        // where the byte is real.
        if (c.byte != "?")
            QCOMPARE(win1252::decode(bytes), text);
    }
    QCOMPARE(win1252::asciiPrefix(QString(length, QLatin1Char('a'))), qsizetype(length));
}

void TstWin1252::readsABlockUpToItsTerminator_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("next");
    // scanBlock stops at a line equal to END, reports whether one was found, and fills span.
    // decodeBlock joins the block's lines with the separator, and the next readLine returns the
    // line after the terminator.
    QTest::newRow("crlf lines") << QByteArray("a\r\nb\r\nEND\r\nx\r\n") << "\r\n"
                                << "a\r\nb" << true << "x";
    QTest::newRow("joined with nothing") << QByteArray("{\\rtf1\nab}\nEND\nx") << ""
                                         << "{\\rtf1ab}" << true << "x";
    QTest::newRow("empty block") << QByteArray("END\r\nx") << "\r\n"
                                 << "" << true << "x";
    QTest::newRow("one empty line") << QByteArray("\r\nEND\r\nx") << "\r\n"
                                    << "" << true << "x";
    QTest::newRow("stray cr dropped, also in the terminator")
        << QByteArray("a\rb\r\nE\rND\r\nx") << "\r\n"
        << "ab" << true << "x";
    // Only an exact match ends the block; "END " and "ENDS" are part of the text.
    QTest::newRow("longer line is text") << QByteArray("END \r\nENDS\r\nEND\r\nx") << "\r\n"
                                         << "END \r\nENDS" << true << "x";
    // A terminator at the very end of the data still counts; the following readLine finds nothing,
    // so line stays empty.
    QTest::newRow("decoded") << QByteArray("\x80\xe8\r\nEND") << "\r\n"
                             << QStringLiteral("€è") << true << "";
    // With no terminator the whole input is the block and found is false.
    QTest::newRow("no terminator") << QByteArray("a\r\nb") << "\r\n"
                                   << "a\r\nb" << false << "";
}

void TstWin1252::readsABlockUpToItsTerminator()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QString, next);
    const QByteArray sep = separator.toLatin1();
    LineReader::Span span;
    LineReader reader(data);
    QCOMPARE(reader.scanBlock(QLatin1StringView("END"), span), found);
    QString got = reader.decodeBlock(span, QLatin1StringView(sep));
    QCOMPARE(got, text);
    QString line;
    reader.readLine(line);
    QCOMPARE(line, next);

    // Layout 4 reads the same lines as UTF-8.
    LineReader utf8(win1252::decode(data).toUtf8());
    // The mode must be set before scanning so the bytes are decoded as UTF-8 rather than
    // Windows-1252.
    utf8.setUtf8(true);
    QCOMPARE(utf8.scanBlock(QLatin1StringView("END"), span), found);
    got = utf8.decodeBlock(span, QLatin1StringView(sep));
    QCOMPARE(got, text);
}

RAMIFEX_TEST_MAIN(TstWin1252)
#include "tst_win1252.moc"
