/*
 * Tests the book file format end to end: the loader CaricaLibro, the writer SalvaLibro, the flag
 * parser AnalizzaFlags and the backup rotation. Each slot either loads a fixture from the test
 * data, or builds a Book in memory, saves it, then checks the raw bytes and the book read back.
 * Hand-made files come from kHeader and record, edited by line index, then passed through crlf and
 * writeFile. Data-driven slots pair a _data method with the test of the same name through QFETCH.
 * Load failures are checked by their exact status and message, and by what is left in the Book.
 */
#include "testenv.h"

#include "core/model/backup.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/text/win1252.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Every line, including the last, ends in CRLF, so the file ends with a line terminator; the whole
// text is encoded in Windows-1252, the book's default code page.
QByteArray crlf(const QStringList &lines)
{
    return win1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Returns what writeBytes gives for the joined path; callers use it as the written file's path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    return writeBytes(dir + QLatin1Char('/') + name, bytes);
}

// Appends in call order, keyed by the decimal number, so the in-memory list is not sorted; the
// Book takes ownership and the returned raw pointer lets callers set more fields.
TParagrafo *add(Book &book, qint32 n, const QString &testo, const QString &stream = QString())
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = n;
    p->testo = testo;
    p->stream = stream;
    TParagrafo *raw = p.get();
    book.listaParagrafi.append(QString::number(n), std::move(p));
    return raw;
}

// The reader joins the lines of an RTF stream with nothing, so an expected stream is compared
// after dropping every CR and LF.
QString withoutLineBreaks(QString s)
{
    return s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// Seven header lines: the format tag, the RFX line, title, version, author, link symbols (index 5,
// replaced by some error rows) and the end marker.
const QStringList kHeader{QStringLiteral("HEADER3"),   QStringLiteral("RFX:x"),
                          QStringLiteral("T"),         QStringLiteral("V"),
                          QStringLiteral("A"),         QStringLiteral("S:<:>:"),
                          QStringLiteral("END_HEADER")};

// Eleven lines per paragraph: number, title, link line, flags, note, the text between BEGIN and
// END, then one RTF line between BEGIN_STREAM and END_STREAM. The roundTrip bytes show the same
// order.
QStringList record(const QString &n, const QString &text)
{
    return {n,
            QString(),
            QString(),
            QStringLiteral("FLAGS:000"),
            QString(),
            QStringLiteral("BEGIN"),
            text,
            QStringLiteral("END"),
            QStringLiteral("BEGIN_STREAM"),
            QStringLiteral("{\\rtf1 x\\par}"),
            QStringLiteral("END_STREAM")};
}

} // namespace

// Each private slot below is a Qt Test case; a slot named with _data supplies the rows for the
// slot of the same name.
class TstBookFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryLayout_data();
    void readsEveryLayout();
    void layoutDetails();
    void roundTrip();
    void endLinesSurviveTheRoundTrip();
    void charactersBeyondTheCodePageNeedUtf8();
    void loadErrors_data();
    void loadErrors();
    void linkErrorQuestion();
    void linkErrorsAskedOnce_data();
    void linkErrorsAskedOnce();
    void missingFlagDigitsReadFalse();
    void unopenableFileChangesNothing();
    void failedSaveKeepsTheBook();
    void backupRotation();
    void backupStepThatFailsLosesNoCopy_data();
    void backupStepThatFailsLosesNoCopy();
    void anyBookReadsBackAfterOneSave();
    void largeBookReadsAsFromMemory();
};

// Each row names a fixture of one file layout and gives what its load must report: layout number,
// header symbols, titles, book title and paragraph count. Layout 0 reports no symbols and layout 1
// no titles.
void TstBookFile::readsEveryLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("3") << "layout3.rfx" << 3 << "Il castello"
                       << "<>" << 3 << QStringList{"Il ponte", "Inizio", "La torre"};
    QTest::newRow("2") << "layout2.rfx" << 2 << "Titolo"
                       << "<>" << 2 << QStringList{"Due", "Uno"};
    QTest::newRow("1") << "layout1.rfx" << 1 << "Importato"
                       << "<>" << 2 << QStringList{};
    QTest::newRow("0") << "layout0.rfx" << 0 << "Vecchio libro"
                       << "" << 2 << QStringList{"Primo", "Secondo"};
}

void TstBookFile::readsEveryLayout()
{
    QFETCH(QString, file);
    QFETCH(int, layout);
    QFETCH(QString, title);
    QFETCH(QString, symbols);
    QFETCH(int, count);
    QFETCH(QStringList, titles);

    // Every fixture has paragraphs numbered 1..count, so index i must hold number i+1. This also
    // makes iMaxParagrafo equal to count, and in each fixture the first paragraph's first link
    // points to 2.
    Book book;
    const QString path = testData(QStringLiteral("books/") + file);
    const LoadResult r = CaricaLibro(book, path, LoadOptions());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.layout, layout);
    QCOMPARE(r.headerSymbols, symbols);
    QCOMPARE(r.titles, titles);
    QCOMPARE(book.libro_titolo, title);
    QCOMPARE(book.listaParagrafi.count(), count);
    for (int i = 0; i < count; ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        QCOMPARE(p->numero, i + 1); // sorted by number whatever the file's order
        QCOMPARE(book.listaParagrafi.keyAt(i), QString::number(i + 1));
        // every paragraph has an RTF document whose text is its plain text
        const rtf::ReadResult rich = rtf::read(p->stream);
        QVERIFY(rich.ok);
        QCOMPARE(rich.document.plainText(), p->testo);
    }
    QCOMPARE(book.iMaxParagrafo, count);
    QCOMPARE(book.listaParagrafi.at(0)->link_a[0], 2);
}

void TstBookFile::layoutDetails()
{
    // Layout 3 keeps CRLF breaks inside a paragraph's text and the link line exactly as written
    // ("2*3*").
    Book b3;
    QVERIFY(CaricaLibro(b3, testData(QStringLiteral("books/layout3.rfx")), LoadOptions()).ok());
    QCOMPARE(b3.libro_autore, QStringLiteral("Autore è"));
    const TParagrafo *p1 = b3.listaParagrafi.at(0);
    QCOMPARE(p1->testo, QStringLiteral("Vai al <2>\r\noppure al <3>."));
    QCOMPARE(p1->link, QStringLiteral("2*3*"));
    // Flag digits are read in the order fisso, morte, finale.
    QVERIFY(p1->fisso && !p1->morte && !p1->finale);
    const TParagrafo *p3 = b3.listaParagrafi.at(2);
    QCOMPARE(p3->note, QStringLiteral("nota della torre"));
    QVERIFY(!p3->fisso && p3->morte && p3->finale);
    QVERIFY(!p3->stream.contains(QLatin1Char('\n'))); // RTF lines are joined with nothing
    QCOMPARE(b3.listaParagrafi.at(1)->testo, QStringLiteral("Hai vinto €."));

    Book b1;
    QVERIFY(CaricaLibro(b1, testData(QStringLiteral("books/layout1.rfx")), LoadOptions()).ok());
    // In layout 1 a text whose last line is empty keeps its final CRLF.
    QCOMPARE(b1.listaParagrafi.at(1)->testo, QStringLiteral("Fine.\r\n")); // last line empty
    QVERIFY(!b1.listaParagrafi.at(0)->fisso);

    Book b0;
    // Layout 0 still carries a version and an author, and a paragraph with no text reads as an
    // empty string.
    QVERIFY(CaricaLibro(b0, testData(QStringLiteral("books/layout0.rfx")), LoadOptions()).ok());
    QCOMPARE(b0.libro_versione, QStringLiteral("0.9"));
    QCOMPARE(b0.libro_autore, QStringLiteral("Qualcuno"));
    QVERIFY(b0.listaParagrafi.at(0)->morte);
    QVERIFY(b0.listaParagrafi.at(1)->testo.isEmpty());
}

void TstBookFile::roundTrip()
{
    // Paragraphs are added as 3, 1, 2. The writer keeps that order, so the file starts with record
    // 3, while the loader sorts by number, so back.at(0) is paragraph 1.
    Book book;
    book.libro_titolo = QStringLiteral("Titolo è");
    book.libro_versione = QStringLiteral("2");
    book.libro_autore = QStringLiteral("Me");
    rtf::Document doc = rtf::Document::fromPlainText(QStringLiteral("Vai al <1> é"));
    doc.paragraphs[0].runs[0].format.bold = true;
    TParagrafo *p3 = add(book, 3, QStringLiteral("Vai al <1> é"), rtf::write(doc));
    p3->titolo = QStringLiteral("Tre");
    p3->link = QStringLiteral("1*");
    p3->note = QStringLiteral("una nota");
    p3->morte = true;
    TParagrafo *p1 = add(book, 1, QStringLiteral("riga\r\n\r\nultima vuota\r\n"));
    p1->fisso = p1->finale = true;
    // Paragraph 2 has no stream; after loading it holds the RTF that plainTextToRtf gives for
    // empty text.
    add(book, 2, QString()); // a link target never edited: no RTF yet

    SaveOptions so;
    so.version = QStringLiteral("9.8.7 (build 6)");
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("rt")) + QStringLiteral("/libro.rfx");
    const SaveResult saved = SalvaLibro(book, path, so);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    // Index 2 is paragraph 2 because add keeps call order; its empty stream must stay empty after
    // the save.
    QCOMPARE(book.listaParagrafi.at(2)->stream, QString()); // writing does not fill it in

    const QByteArray bytes = readBytes(path);
    // The title's accent is one Windows-1252 byte. FLAGS:010 traces p3's fields: fisso false,
    // morte true, finale false.
    QVERIFY(bytes.startsWith("HEADER3\r\nRFX:9.8.7 (build 6)\r\nTitolo "
                             "\xe8\r\n2\r\nMe\r\nS:<:>:\r\nEND_HEADER\r\n3\r\nTre\r\n1*\r\nFLAGS:"
                             "010\r\nuna nota\r\nBEGIN\r\nVai al <1> \xe9\r\nEND\r\n"));
    QVERIFY(bytes.endsWith("END_STREAM\r\n"));
    // Removing every CRLF pair leaves no bare LF, so every line break the writer emits is CRLF.
    QVERIFY(!QByteArray(bytes).replace("\r\n", "").contains('\n'));

    Book back;
    const LoadResult r = CaricaLibro(back, path, LoadOptions());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(back.libro_titolo, book.libro_titolo);
    QCOMPARE(back.listaParagrafi.count(), 3);
    const TParagrafo *b1 = back.listaParagrafi.at(0);
    const TParagrafo *b2 = back.listaParagrafi.at(1);
    const TParagrafo *b3 = back.listaParagrafi.at(2);
    QCOMPARE(b1->testo, p1->testo);
    QVERIFY(b1->fisso && !b1->morte && b1->finale);
    QCOMPARE(b3->testo, p3->testo);
    QCOMPARE(b3->note, p3->note);
    QCOMPARE(b3->link, p3->link);
    QCOMPARE(b3->link_a[0], 1);
    // The stream reads back as written, minus its line breaks, and still parses to the same bold
    // document.
    QCOMPARE(b3->stream, withoutLineBreaks(p3->stream));
    QCOMPARE(rtf::read(b3->stream).document, doc);
    QCOMPARE(b2->stream, withoutLineBreaks(rtf::plainTextToRtf(QString())));
}

void TstBookFile::charactersBeyondTheCodePageNeedUtf8()
{
    // Greek letters, an emoji and Ω fall outside Windows-1252, so BookNeedsUtf8 must say yes.
    Book book;
    book.libro_titolo = QStringLiteral("Niño Ω");
    book.libro_autore = QStringLiteral("Ἀθηνᾶ");
    const QString text = QStringLiteral("Ἐν ἀρχῇ 🐉 vai al <2>\r\nè €");
    TParagrafo *p1 = add(book, 1, text, rtf::write(rtf::Document::fromPlainText(text)));
    p1->titolo = QStringLiteral("Ω 🐉");
    p1->note = QStringLiteral("νότα");
    p1->link = QStringLiteral("2*");
    add(book, 2, QStringLiteral("fine"));
    SaveOptions so;
    so.version = QStringLiteral("1");
    QVERIFY(BookNeedsUtf8(book, so));

    const QString path =
        TestEnv::current().makeDir(QStringLiteral("utf8")) + QStringLiteral("/libro.rfx");
    QVERIFY(SalvaLibro(book, path, so).ok);
    const QByteArray bytes = readBytes(path);
    // A UTF-8 file gets an extra HEADER4 line before HEADER3, and the loader reports it as layout
    // 4.
    QVERIFY(bytes.startsWith("HEADER4\r\nHEADER3\r\nRFX:1\r\nNi\xc3\xb1o \xce\xa9\r\n"));
    QVERIFY(bytes.contains(text.toUtf8()));

    Book back;
    const LoadResult r = CaricaLibro(back, path, LoadOptions());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.layout, 4);
    QCOMPARE(back.libro_titolo, book.libro_titolo);
    QCOMPARE(back.libro_autore, book.libro_autore);
    const TParagrafo *b1 = back.listaParagrafi.at(0);
    QCOMPARE(b1->testo, text);
    QCOMPARE(b1->titolo, p1->titolo);
    QCOMPARE(b1->note, p1->note);
    // The RTF's plain text, with paragraphs joined by CRLF, gives back the original text including
    // its line break.
    QCOMPARE(rtf::read(b1->stream).document.plainText(QStringLiteral("\r\n")), text);

    // Once the last such character is gone the book goes back to Windows-1252, byte for byte.
    back.listaParagrafi.at(0)->testo = QStringLiteral("vai al <2>");
    back.listaParagrafi.at(0)->titolo.clear();
    back.listaParagrafi.at(0)->note.clear();
    back.listaParagrafi.at(0)->stream.clear();
    back.libro_titolo = QStringLiteral("Niño");
    back.libro_autore.clear();
    // "Niño", "è" and "€" are all in Windows-1252, so after the other fields are cleared no UTF-8
    // is needed and ñ is written as one byte again.
    QVERIFY(!BookNeedsUtf8(back, so));
    QVERIFY(SalvaLibro(back, path, so).ok);
    QVERIFY(readBytes(path).startsWith("HEADER3\r\nRFX:1\r\nNi\xf1o\r\n"));
}

void TstBookFile::endLinesSurviveTheRoundTrip()
{
    Book book;
    // Lines equal to END or END_STREAM inside the text and the stream must not end their blocks
    // early.
    add(book, 1, QStringLiteral("prima\r\nEND\r\nEND_STREAM\r\ndopo"),
        QStringLiteral("{\\rtf1\r\nEND_STREAM\r\n\\par}"));
    add(book, 2, QStringLiteral("END"));
    TParagrafo *p3 = add(book, 3, QStringLiteral("a"));
    // Lines that read as the terminator with blanks after it keep exactly their blanks.
    add(book, 4, QStringLiteral("END \r\nEND  \r\n END\r\nENDING\r\nEND"));
    // Titles and notes each take one file line, so a break in them cannot survive the trip.
    p3->titolo = QStringLiteral("titolo\r\nsu due righe");
    p3->note = QStringLiteral("nota\nspezzata");
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("end")) + QStringLiteral("/end.rfx");
    // Worked example for the blank rule: "END " is written as "END  " and read back with one blank
    // removed. " END" and "ENDING" are not the terminator and stay as they are.
    QVERIFY(SalvaLibro(book, path, SaveOptions()).ok);

    Book back;
    const LoadResult r = CaricaLibro(back, path, LoadOptions());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(back.listaParagrafi.count(), 4);
    QCOMPARE(back.listaParagrafi.at(0)->testo,
             QStringLiteral("prima\r\nEND\r\nEND_STREAM\r\ndopo"));
    // The END_STREAM line inside the stream came back as content, while its line breaks are gone.
    QCOMPARE(back.listaParagrafi.at(0)->stream, QStringLiteral("{\\rtf1END_STREAM\\par}"));
    QCOMPARE(back.listaParagrafi.at(1)->testo, QStringLiteral("END"));
    QCOMPARE(back.listaParagrafi.at(3)->testo, book.listaParagrafi.at(3)->testo);
    // The file holds each such line with one blank more.
    QVERIFY(readBytes(path).contains("\r\nEND  \r\nEND   \r\n END\r\nENDING\r\nEND \r\nEND\r\n"));
    // Each line break in a title or note, CRLF or a lone LF, becomes one space.
    QCOMPARE(back.listaParagrafi.at(2)->titolo, QStringLiteral("titolo su due righe"));
    QCOMPARE(back.listaParagrafi.at(2)->note, QStringLiteral("nota spezzata"));
}

void TstBookFile::loadErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QStringList good = kHeader + record(QStringLiteral("1"), QStringLiteral("uno"));
    // After a complete record the loader takes any further line as the next number, so an empty
    // line fails as an integer.
    QTest::newRow("blank line after the last record")
        << crlf(good + QStringList{QString()}) << "'' is not a valid integer value";
    QTest::newRow("number line not a number")
        << crlf(kHeader + record(QStringLiteral("uno"), QString()))
        << "'uno' is not a valid integer value";
    QStringList otherSymbols = good;
    // The loader compares the file's symbols with the current ones, < and >; both pairs appear in
    // the message, separated by a space.
    otherSymbols[5] = QStringLiteral("S:[:]:");
    QTest::newRow("other symbols")
        << crlf(otherSymbols)
        << "Attenzione! I simboli di link usati dal libro [ ] sono diversi da quelli usati "
           "attualmente < > modificare i simboli nelle Preferenze per leggere/modificare questo "
           "libro";
    QStringList shortSymbols = good;
    // With only one symbol given, the closing one shows as empty, leaving two spaces before
    // "sono".
    shortSymbols[5] = QStringLiteral("S:<");
    QTest::newRow("symbols line too short")
        << crlf(shortSymbols)
        << "Attenzione! I simboli di link usati dal libro <  sono diversi da quelli usati "
           "attualmente < > modificare i simboli nelle Preferenze per leggere/modificare questo "
           "libro";
    // A file cut anywhere inside a record or the header ends the read instead of looping.
    for (int keep : {2, 8, 10, 13, 14, 16, 17}) {
        // Worked example: keep 13 ends right after BEGIN, and keep 17 ends after the RTF line
        // before END_STREAM. Every cut point must give the same unexpected-end reason.
        QTest::newRow(qPrintable(QStringLiteral("cut after line %1").arg(keep)))
            << crlf(good.mid(0, keep)) << "Fine inattesa del file";
    }
    // The text block has begun, but its last line lacks both CRLF and END.
    QTest::newRow("cut inside the text without a line end")
        << QByteArray(crlf(good.mid(0, 13)) + "testo senza fine") << "Fine inattesa del file";

    // Files that are no book say so, and never show their bytes.
    const QString notABook = QStringLiteral("Il file non è un libro di Ramifex");
    QTest::newRow("a picture") << QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01")
                               << notABook;
    QTest::newRow("a text") << QByteArray("# Notes\nsome words\nmore words\nand a line\n")
                            << notABook;
    // The 61-character number line is quoted only as its first 40 characters plus "...", so its
    // trailing control byte never reaches the message.
    QTest::newRow("a long number line")
        << crlf(kHeader + record(QString(60, QLatin1Char('x')) + "\x01", QString()))
        << "'" + QString(40, QLatin1Char('x')) + "...' is not a valid integer value";
}

void TstBookFile::loadErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = writeFile(TestEnv::current().makeDir(QStringLiteral("errors")),
                                   QStringLiteral("bad.rfx"), bytes);
    // Readers that leave the RTF unread fail alike.
    for (const bool rtf : {true, false}) {
        Book book;
        // A stale title checks that a failed parse clears the Book; an unopenable file leaves it
        // as it was (see unopenableFileChangesNothing).
        book.libro_titolo = QStringLiteral("stale");
        LoadOptions options;
        options.rtf = rtf;
        const LoadResult r = CaricaLibro(book, path, options);
        QCOMPARE(r.status, LoadResult::Status::LoadFailed);
        // Expected message: the fixed prefix, the path, then the reason inside " [ " and " ]".
        QCOMPARE(r.message, QStringLiteral("Errore nel caricare il libro ") + path +
                                QStringLiteral(" [ ") + reason + QStringLiteral(" ]"));
        QVERIFY(book.listaParagrafi.isEmpty());
        QVERIFY(book.libro_titolo.isEmpty());
    }
}

void TstBookFile::linkErrorQuestion()
{
    // Record 4 has two good links and one non-numeric link between them.
    const QByteArray bytes =
        crlf(kHeader + record(QStringLiteral("4"), QStringLiteral("<7> <x> <8>")));
    const QString path = writeFile(TestEnv::current().makeDir(QStringLiteral("linkerr")),
                                   QStringLiteral("l.rfx"), bytes);
    QStringList asked;
    LoadOptions yes;
    yes.askContinue = [&](const QString &q) {
        asked << q;
        // Answering yes lets the load go on past the bad link.
        return true;
    };
    Book book;
    QVERIFY(CaricaLibro(book, path, yes).ok());
    QCOMPARE(asked,
             QStringList{QStringLiteral("Errore in un link di paragrafo al n° 4: il link <x> non "
                                        "è un numero. Aprire comunque il libro?")});
    const TParagrafo *p = book.listaParagrafi.at(0);
    // The record's link line is empty, and link stays as read; link_a comes from parsing the text.
    QCOMPARE(p->link, QString()); // the line from the file, not the parser's verdict
    QCOMPARE(p->link_a[0], 7);
    QCOMPARE(p->link_a[1], 8); // the readable link after the faulty one counts too
    QCOMPARE(p->link_a[2], 0);

    Book refused;
    // Without a callback the answer is taken as no, so the load fails with the question's core and
    // leaves the Book empty.
    const LoadResult r = CaricaLibro(refused, path, LoadOptions()); // no callback answers No
    QVERIFY(!r.ok());
    QVERIFY(r.message.endsWith(QStringLiteral(
        " [ Errore in un link di paragrafo al n° 4: il link <x> non è un numero ]")));
    QVERIFY(refused.listaParagrafi.isEmpty());
}

void TstBookFile::linkErrorsAskedOnce_data()
{
    // Row texts become records 34, 35 and so on. In the first row "<x>", "<y>", "<3 >" and "<>"
    // are faulty (34 to 37) and "<5>" is fine, so one question lists four numbers and details only
    // the first.
    QTest::addColumn<QStringList>("texts"); // one paragraph each, numbered from 34
    QTest::addColumn<QString>("question");  // empty: nothing asked, and No refuses nothing
    QTest::newRow("four faulty paragraphs, one question")
        << QStringList{"<x>", "<y> <2>", "<3 >", "<>", "<5>"}
        << "Errore in un link di paragrafo al n° 34, 35, 36, 37 (34: il link <x> non è un "
           "numero). Aprire comunque il libro?";
    // A lone symbol loses no link: it is not asked about.
    QTest::newRow("opening symbol met by another")
        << QStringList{"Half open <12 then <4>.", "<1<2>>"} << "";
    QTest::newRow("opening symbol never closed") << QStringList{"vai al <12", "<3> e <"} << "";
}

void TstBookFile::linkErrorsAskedOnce()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, question);
    QStringList lines = kHeader;
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines += record(QString::number(34 + i), texts.at(i));
    const QString path = writeFile(TestEnv::current().makeDir(QStringLiteral("asked")),
                                   QStringLiteral("a.rfx"), crlf(lines));
    QStringList asked;
    LoadOptions yes;
    yes.askContinue = [&](const QString &q) {
        asked << q;
        return true;
    };
    Book book;
    QVERIFY(CaricaLibro(book, path, yes).ok());
    QCOMPARE(book.listaParagrafi.count(), texts.size());
    // One load asks at most one question, however many paragraphs are faulty.
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});

    Book refused;
    const LoadResult r = CaricaLibro(refused, path, LoadOptions()); // no callback answers No
    QCOMPARE(r.ok(), question.isEmpty());
    if (!question.isEmpty())
        QVERIFY2(r.message.endsWith(QStringLiteral(" [ ") +
                                    question.section(QStringLiteral(". "), 0, 0) +
                                    QStringLiteral(" ]")),
                 qPrintable(r.message));
}

void TstBookFile::missingFlagDigitsReadFalse()
{
    // Two records follow the 7 header lines, so the first flags line is at 7 + 3 and the second at
    // 7 + 11 + 3 = 21.
    QStringList lines =
        kHeader + record(QStringLiteral("1"), QString()) + record(QStringLiteral("2"), QString());
    lines[7 + 3] = QStringLiteral("FLAGS:111");
    // "0" gives only the first digit; morte and finale must still read false, not inherit the 1s
    // of paragraph 1.
    lines[18 + 3] = QStringLiteral("FLAGS:0");
    const QString path = writeFile(TestEnv::current().makeDir(QStringLiteral("flags")),
                                   QStringLiteral("f.rfx"), crlf(lines));
    Book book;
    QVERIFY(CaricaLibro(book, path, LoadOptions()).ok());
    const TParagrafo *p2 = book.listaParagrafi.at(1);
    QVERIFY(!p2->fisso && !p2->morte && !p2->finale); // nothing carries over from paragraph 1

    // AnalizzaFlags writes only the flags whose digits are present. From "0", a becomes false
    // while b and c keep their prior values. From "x1199", a is false because 'x' is not '1', b
    // and c are true, and extra digits are ignored.
    bool a = true, b = true, c = false;
    AnalizzaFlags(QStringLiteral("0"), a, b, c);
    QVERIFY(!a && b && !c);
    AnalizzaFlags(QStringLiteral("x1199"), a, b, c);
    QVERIFY(!a && b && c);
}

void TstBookFile::unopenableFileChangesNothing()
{
    Book book;
    book.libro_titolo = QStringLiteral("kept");
    add(book, 1, QStringLiteral("kept"));
    // The file does not exist, so opening fails before any parsing.
    const QString path = TestEnv::current().root() + QStringLiteral("/missing.rfx");
    const LoadResult r = CaricaLibro(book, path, LoadOptions());
    QCOMPARE(r.status, LoadResult::Status::OpenFailed);
    QCOMPARE(r.message, QStringLiteral("Errore nell'aprire il file ") + path);
    // Unlike a parse failure, an open failure keeps the book's paragraphs and title.
    QCOMPARE(book.listaParagrafi.count(), 1);
    QCOMPARE(book.libro_titolo, QStringLiteral("kept"));
}

void TstBookFile::failedSaveKeepsTheBook()
{
    Book book;
    add(book, 1, QStringLiteral("testo"));
    // The parent directories do not exist, so the save fails with an error text and the in-memory
    // book is untouched.
    const SaveResult r = SalvaLibro(
        book, TestEnv::current().root() + QStringLiteral("/no/such/dir/x.rfx"), SaveOptions());
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(book.listaParagrafi.count(), 1);
}

void TstBookFile::backupRotation()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("bak"));
    const QString name = dir + QStringLiteral("/libro.rfx");
    // With no book file yet, Backup creates nothing.
    Backup(name); // nothing to copy yet: no error, no files
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 0);
    // Each pass backs up the previous version, then writes a new one. The call before writing 6
    // moves 5 to .bak and shifts 4..1 down to .bak1..bak4.
    for (int version = 1; version <= 6; ++version) {
        Backup(name);
        writeFile(dir, QStringLiteral("libro.rfx"), QByteArray::number(version));
    }
    QCOMPARE(readBytes(name), QByteArray("6"));
    QCOMPARE(readBytes(name + QStringLiteral(".bak")), QByteArray("5"));
    QCOMPARE(readBytes(name + QStringLiteral(".bak1")), QByteArray("4"));
    QCOMPARE(readBytes(name + QStringLiteral(".bak2")), QByteArray("3"));
    QCOMPARE(readBytes(name + QStringLiteral(".bak3")), QByteArray("2"));
    QCOMPARE(readBytes(name + QStringLiteral(".bak4")), QByteArray("1"));
}

void TstBookFile::backupStepThatFailsLosesNoCopy_data()
{
    // Steps are named as kind plus the call's 1-based count, matched by failAt below.
    QTest::addColumn<QString>("step");
    // Each step of the rotation fails in turn: copying the book aside (no room on the disk), the
    // first rename (.bak3 to .bak4), one in the middle (.bak1 to .bak2), the book's copy to .bak.
    QTest::newRow("copy of the book") << "copy 1";
    QTest::newRow("first rename") << "rename 1";
    QTest::newRow("middle rename") << "rename 3";
    QTest::newRow("last rename") << "rename 5";
}

void TstBookFile::backupStepThatFailsLosesNoCopy()
{
    QFETCH(QString, step);
    const QString dir =
        TestEnv::current().makeDir(QStringLiteral("bakfail-") + QString(step).replace(' ', '-'));
    // Six files are seeded: the book plus .bak to .bak4 holding "0" to "4", so each generation is
    // easy to find after a failure.
    const QString name = writeFile(dir, QStringLiteral("libro.rfx"), "book");
    const QStringList suffixes{".bak", ".bak1", ".bak2", ".bak3", ".bak4"};
    for (int i = 0; i < suffixes.size(); ++i)
        writeFile(dir, QStringLiteral("libro.rfx") + suffixes.at(i), QByteArray::number(i));
    const QStringList before = QDir(dir).entryList(QDir::Files, QDir::Name);

    const BackupFileOps system = BackupFileOps::system();
    int copies = 0;
    int renames = 0;
    // Returns true, with an error naming the destination, only on the call whose kind and count
    // match step. For example, with step "rename 3" the third rename fails and all others go
    // through.
    const auto failAt = [&step](const char *kind, int count, const QString &to, QString *error) {
        if (step != QLatin1String(kind) + QLatin1Char(' ') + QString::number(count))
            return false;
        *error = to + QStringLiteral(": No space left on device");
        return true;
    };
    BackupFileOps ops;
    ops.copy = [&](const QString &from, const QString &to, QString *error) {
        // The counter goes up before the check, and && skips the real copy once the injected
        // failure fires, so a failing step never touches the disk.
        return !failAt("copy", ++copies, to, error) && system.copy(from, to, error);
    };
    ops.rename = [&](const QString &from, const QString &to, QString *error) {
        return !failAt("rename", ++renames, to, error) && system.rename(from, to, error);
    };
    const BackupResult result = Backup(name, ops);

    QVERIFY(!result.ok);
    QVERIFY2(result.error.endsWith(QStringLiteral(": No space left on device")),
             qPrintable(result.error));
    QCOMPARE(readBytes(name), QByteArray("book"));
    // No copy aside is left behind, and every generation but the oldest is still there; the
    // oldest too when nothing had moved yet.
    QStringList kept;
    for (const QString &suffix : suffixes)
        kept << QString::fromLatin1(readBytes(name + suffix));
    // Generations "0" to "3" must survive somewhere among the suffixes; only the oldest, "4", may
    // be lost once renames have started.
    for (const char *generation : {"0", "1", "2", "3"})
        QVERIFY2(kept.contains(QLatin1String(generation)), qPrintable(kept.join(',')));
    // A failure before anything moved must leave the directory listing and every slot exactly as
    // seeded.
    if (step == QLatin1String("copy 1") || step == QLatin1String("rename 1")) {
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), before);
        QCOMPARE(kept, (QStringList{"0", "1", "2", "3", "4"}));
    }
    // The book's copy taken aside for the rotation must not be left behind after a failure.
    QVERIFY(!QFile::exists(name + QStringLiteral(".bak.new")));
}

// Whatever a book holds in memory, its file reads back without error, and one round trip makes it
// a fixed point: the file written from what was read is the same file.
void TstBookFile::anyBookReadsBackAfterOneSave()
{
    // The pieces mix block terminators, every kind of line break, characters in and out of
    // Windows-1252, link syntax and header words, to stress the escaping.
    const QStringList pieces{"END", "END_STREAM", "BEGIN",   "FLAGS:111",  "\r\n",
                             "\n",  "\r",         "è€",      "ł😀",         "<5>",
                             " ",   "",           "HEADER3", "{\\rtf1 x}", "\t"};
    // A fixed seed makes every run build the same book.
    QRandomGenerator rng(20261213);
    auto text = [&] {
        QString t;
        // Each field gets 0 to 5 pieces, so empty fields also occur.
        const int n = int(rng.bounded(6));
        for (int i = 0; i < n; ++i)
            t += pieces.at(int(rng.bounded(pieces.size())));
        return t;
    };
    Book book;
    book.libro_titolo = text();
    book.libro_autore = text();
    for (int n = 1; n <= 300; ++n) {
        // About half the paragraphs get no stream, covering the path where the writer makes one.
        TParagrafo *p = add(book, n, text(), rng.bounded(2) ? text() : QString());
        p->titolo = text();
        p->link = text();
        p->note = text();
        p->fisso = rng.bounded(2);
        p->morte = rng.bounded(2);
    }
    const QString dir = TestEnv::current().makeDir(QStringLiteral("fixed"));
    QVERIFY(SalvaLibro(book, dir + "/a.rfx", SaveOptions()).ok);
    LoadOptions yes;
    // Random "<5>" pieces and lone "<" make some links faulty; always answering yes keeps the load
    // going.
    yes.askContinue = [](const QString &) { return true; }; // some texts hold broken links
    Book first;
    const LoadResult r = CaricaLibro(first, dir + "/a.rfx", yes);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(first.listaParagrafi.count(), 300);
    QVERIFY(SalvaLibro(first, dir + "/b.rfx", SaveOptions()).ok);
    Book second;
    QVERIFY(CaricaLibro(second, dir + "/b.rfx", yes).ok());
    QVERIFY(SalvaLibro(second, dir + "/c.rfx", SaveOptions()).ok);
    // The first trip may normalise the text, for example turning breaks in titles into spaces, so
    // only the second save must equal the first saved-and-read copy.
    QCOMPARE(readBytes(dir + "/c.rfx"), readBytes(dir + "/b.rfx"));
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(second.listaParagrafi.at(i)->testo, first.listaParagrafi.at(i)->testo);
        // Flags do not go through text escaping, so they must match the original book directly.
        QCOMPARE(second.listaParagrafi.at(i)->morte, book.listaParagrafi.at(i)->morte);
    }
}

void TstBookFile::largeBookReadsAsFromMemory()
{
    // Big enough that reading the mapped file lets go of the pages behind it several times.
    constexpr int kCount = 4000;
    Book book;
    const QString piece = QStringLiteral("Scendi le scale, è buio e fa freddo. ");
    for (qint32 n = 1; n <= kCount; ++n) {
        QString testo;
        // Of the 64 pieces per text, ten get a link after them (k = 5, 11, ..., 59). (n + k) %
        // kCount + 1 keeps each target in 1..kCount; for n = 4000 and k = 5 it gives 6.
        for (int k = 0; k < 64; ++k) {
            testo += piece;
            if (k % 6 == 5)
                testo += QStringLiteral("Vai al <%1>.\r\n").arg((n + k) % kCount + 1);
        }
        add(book, n, testo, rtf::plainTextToRtf(testo));
    }
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("large")) + QStringLiteral("/libro.rfx");
    const SaveResult saved = SalvaLibro(book, path, SaveOptions());
    QVERIFY2(saved.ok, qPrintable(saved.error));
    // << binds tighter than >, so this checks that the file exceeds 16 MiB.
    QVERIFY(QFileInfo(path).size() > 16 << 20);

    Book mapped;
    Book inMemory;
    Book textOnly;
    LoadOptions withoutRtf;
    withoutRtf.rtf = false;
    QVERIFY(CaricaLibro(mapped, path, LoadOptions()).ok());
    // The same file is read three ways: from its path, from bytes already in memory, and with RTF
    // reading off, which must leave every stream empty.
    QVERIFY(CaricaLibroDaDati(inMemory, readBytes(path), path, LoadOptions()).ok());
    QVERIFY(CaricaLibro(textOnly, path, withoutRtf).ok());
    QCOMPARE(mapped.listaParagrafi.count(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const TParagrafo *a = mapped.listaParagrafi.at(i);
        const TParagrafo *b = inMemory.listaParagrafi.at(i);
        QCOMPARE(a->testo, book.listaParagrafi.at(i)->testo);
        QCOMPARE(a->testo, b->testo);
        QCOMPARE(a->stream, b->stream);
        QCOMPARE(a->link_a, b->link_a);
        QCOMPARE(textOnly.listaParagrafi.at(i)->testo, a->testo);
        QVERIFY(textOnly.listaParagrafi.at(i)->stream.isEmpty());
    }

    // Read on several cores, the faults are still told in the order of the file: the links,
    // then the cut end.
    for (qint32 n : {10, kCount - 100})
        book.listaParagrafi.at(n - 1)->testo += QStringLiteral(" <x>");
    const QString broken = path + QStringLiteral(".broken");
    QVERIFY(SalvaLibro(book, broken, SaveOptions()).ok);
    QFile cut(broken);
    // Dropping 8 bytes cuts into the last END_STREAM line, so the read ends early.
    QVERIFY(cut.resize(cut.size() - 8));
    QStringList asked;
    LoadOptions yes;
    yes.askContinue = [&](const QString &q) {
        // Only the text before "(" is kept, so the check ignores the per-paragraph detail.
        asked << q.section(QLatin1Char('('), 0, 0);
        return true;
    };
    Book failed;
    const LoadResult r = CaricaLibro(failed, broken, yes);
    // The link question is asked and answered yes, yet the cut end still fails the load and leaves
    // the Book empty.
    QVERIFY(!r.ok());
    QVERIFY2(r.message.contains(QStringLiteral("Fine inattesa del file")), qPrintable(r.message));
    QCOMPARE(asked,
             QStringList{
                 QStringLiteral("Errore in un link di paragrafo al n° 10, %1 ").arg(kCount - 100)});
    QVERIFY(failed.listaParagrafi.isEmpty());
    // Refused without a callback, the load reports the link fault that comes first in the file,
    // not the cut end.
    const LoadResult refused = CaricaLibro(failed, broken, LoadOptions());
    QVERIFY2(refused.message.contains(QStringLiteral("n° 10, %1 (10:").arg(kCount - 100)),
             qPrintable(refused.message));
}

RAMIFEX_TEST_MAIN(TstBookFile)
#include "tst_bookfile.moc"
