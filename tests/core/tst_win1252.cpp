#include "testenv.h"

#include "model/linereader.h"
#include "model/win1252.h"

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
};

void TstWin1252::everyByteRoundTrips()
{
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
    QTest::newRow("stray cr dropped") << QByteArray("a\rb\r\r\nc")
                                      << QStringList{"a"
                                                     "b",
                                                     "c"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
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
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readLine(line));
}

RAMIFEX_TEST_MAIN(TstWin1252)
#include "tst_win1252.moc"
