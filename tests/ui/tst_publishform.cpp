// The publishing dialog: its values in and out, the file choosers, and each format handed from
// the dialog to its publisher as a job of the table of export formats that writes the file.

#include "bookbuilder.h"
#include "fakedialogs.h"
#include "testenv.h"

#include "core/export/epubexporter.h"
#include "core/export/playexporter.h"
#include "core/model/book.h"
#include "pdf/pdfexporter.h"
#include "ui/publish/formpubblica.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A one-paragraph book and the ExportBook that describes it to the exporters. The member in points
// at book's list, so book is declared first, and a copied Fixture would still point at the
// original's list.
struct Fixture
{
    Book book;
    ExportBook in;
    explicit Fixture(const QString &dir)
    {
        // The single paragraph is also marked as an ending.
        BookBuilder::addParagraph(book, 1, QStringLiteral("Inizio e fine.")).finale = true;
        in.lista = &book.listaParagrafi;
        in.titolo = QStringLiteral("Libro");
        // The exporters' default paths are derived from this file name in the test's own folder.
        in.filename = dir + "/libro.rfx";
    }
};

} // namespace

class TstPublishForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesRoundTripAndDefaults();
    void initTestCase();
    void publishesEachFormat_data();
    void publishesEachFormat();
    void choosersFillTheFields();
    void gameChoicesReachTheJob();
};

// QtTest runs initTestCase before every test function, whatever order the slots are declared in.
// The PDF format is therefore registered before any test looks it up.
void TstPublishForm::initTestCase()
{
    PdfExporter::registerExport(); // as the window does
}

void TstPublishForm::valuesRoundTripAndDefaults()
{
    // Collects any message the form shows. The test ends by checking that none was shown.
    FakeUserDialogs dialogs;
    Fixture f(TestEnv::current().makeDir(QStringLiteral("values")));
    // An empty publisher: this test only reads and writes values and never publishes.
    TformPubblica form(f.in.filename, {});
    QCOMPARE(form.windowTitle(), QStringLiteral("Pubblica"));
    PublishValues v = form.values();
    // The defaults are EPUB, each format's path derived by its exporter from the book file, "it",
    // A5 and 15 mm.
    QCOMPARE(v.format, int(PublishValues::Epub));
    QCOMPARE(v.epubPath, EpubExporter::path(f.in.filename));
    QCOMPARE(v.playPath, PlayExporter::path(f.in.filename));
    QCOMPARE(v.language, QStringLiteral("it"));
    QCOMPARE(v.pdfPath, PdfExporter::path(f.in.filename));
    QCOMPARE(v.pageSize, QStringLiteral("A5"));
    QCOMPARE(v.marginMm, 15);
    QVERIFY(!form.findChild<QLineEdit *>("identedit")->placeholderText().isEmpty());

    // PublishValues() gives a fresh value whose page size is left as that constructor makes it.
    v = PublishValues();
    v.format = PublishValues::Play;
    v.epubPath = "/a.epub";
    v.playPath = "/b.html";
    v.coverPath = "/c.png";
    v.language = "en-GB";
    v.identifier = "x-id";
    form.setValues(v);
    // Setting the Play values still leaves the form reporting A5 as its page size.
    QCOMPARE(form.values().pageSize, QStringLiteral("A5"));
    v.format = PublishValues::Pdf;
    v.pdfPath = "/d.pdf";
    v.pageSize = "Letter";
    v.marginMm = 22;
    // Every field is set, then each one is checked to come back unchanged from values().
    form.setValues(v);
    const PublishValues back = form.values();
    QCOMPARE(back.format, v.format);
    QCOMPARE(back.epubPath, v.epubPath);
    QCOMPARE(back.playPath, v.playPath);
    QCOMPARE(back.coverPath, v.coverPath);
    QCOMPARE(back.language, v.language);
    QCOMPARE(back.identifier, v.identifier);
    QCOMPARE(back.pdfPath, v.pdfPath);
    QCOMPARE(back.pageSize, v.pageSize);
    QCOMPARE(back.marginMm, v.marginMm);
    QVERIFY(dialogs.shown.isEmpty());
}

void TstPublishForm::publishesEachFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("written");
    QTest::newRow("epub") << int(PublishValues::Epub) << "it" << true;
    QTest::newRow("play") << int(PublishValues::Play) << "es" << true;
    QTest::newRow("epub, bad language") << int(PublishValues::Epub) << "??" << false;
    QTest::newRow("play, bad language") << int(PublishValues::Play) << "a b" << false;
    QTest::newRow("pdf") << int(PublishValues::Pdf) << "it" << true;
    // The language field serves every tab: the PDF's refuses what the others refuse.
    QTest::newRow("pdf, bad language") << int(PublishValues::Pdf) << "english please" << false;
}

void TstPublishForm::publishesEachFormat()
{
    QFETCH(int, format);
    QFETCH(QString, language);
    QFETCH(bool, written);
    FakeUserDialogs dialogs;
    // Each data row gets a folder named after its tag, so the files of different rows never meet.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("pub") + QTest::currentDataTag());
    Fixture f(dir);
    QList<PublishValues> handed;
    // The publisher records the values it is handed and reports success, so the form should
    // accept.
    TformPubblica form(f.in.filename, [&handed](const PublishValues &v) {
        handed << v;
        return true;
    });
    PublishValues v = form.values();
    v.format = format;
    v.language = language;
    form.setValues(v);
    // The expected output is the default path of the chosen format, taken from the form's own
    // values.
    const QString out = format == PublishValues::Play  ? v.playPath
                        : format == PublishValues::Pdf ? v.pdfPath
                                                       : v.epubPath;
    form.findChild<QPushButton *>("pubblicabtn")->click();
    if (!written) {
        // Refused by the dialog itself: the publisher never hears of it.
        QVERIFY(handed.isEmpty());
        // One error message is shown, and it quotes the refused language.
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().icon, UserDialogs::Icon::Error);
        QVERIFY2(dialogs.shown.first().text.contains(language),
                 qPrintable(dialogs.shown.first().text));
        // A refused language leaves the dialog with the Rejected result.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        return;
    }
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().format, format);
    QCOMPARE(handed.first().language, language);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(dialogs.shown.isEmpty());
    // What the window's publisher writes for those values: their job, through the table.
    const PublishJob job = publishJob(f.in.filename, handed.first());
    QCOMPARE(job.path, out);
    // The file is written through the format found in the table. The exporter's message is printed
    // if the write fails.
    const ExportResult result = job.format->write(f.in, job.options, job.path);
    QVERIFY2(result.ok, qPrintable(result.message()));
    QVERIFY(QFile::exists(out));
}

void TstPublishForm::gameChoicesReachTheJob()
{
    // Notes for the e-book and the PDF, never for the playable book, which plays the marks;
    // its locked choices hidden when asked.
    FakeUserDialogs dialogs;
    Fixture f(TestEnv::current().makeDir(QStringLiteral("game")));
    TformPubblica form(f.in.filename, {});
    PublishValues v = form.values();
    // Both game choices are off when the form opens.
    QVERIFY(!v.gameNotes && !v.hideLocked);
    v.gameNotes = true;
    v.hideLocked = true;
    form.setValues(v);
    v = form.values();
    QVERIFY(v.gameNotes && v.hideLocked);
    // With notes asked for, EPUB and PDF both print the game marks as notes.
    for (const int format : {int(PublishValues::Epub), int(PublishValues::Pdf)}) {
        v.format = format;
        QCOMPARE(publishJob(f.in.filename, v).gameMarks, gameprint::Mode::Notes);
    }
    v.format = PublishValues::Play;
    const PublishJob play = publishJob(f.in.filename, v);
    // The playable book hides the marks even with notes on, and it passes the hide-locked choice
    // into its options.
    QCOMPARE(play.gameMarks, gameprint::Mode::Hide);
    QVERIFY(play.options.hideLocked);
    v.gameNotes = v.hideLocked = false;
    QVERIFY(!publishJob(f.in.filename, v).options.hideLocked);
    v.format = PublishValues::Epub;
    // With notes off, an EPUB also hides the marks.
    QCOMPARE(publishJob(f.in.filename, v).gameMarks, gameprint::Mode::Hide);
}

void TstPublishForm::choosersFillTheFields()
{
    FakeUserDialogs dialogs;
    Fixture f(TestEnv::current().makeDir(QStringLiteral("choose")));
    TformPubblica form(f.in.filename, {});
    // The save chooser's answers are used in call order. The EPUB chooser gets the path, and the
    // Play chooser gets an empty string, which counts as cancelled.
    dialogs.savePaths << "/out/book.epub" << QString();
    // The cover chooser takes its answer from the open chooser's queue.
    dialogs.openPaths << "/pics/cover.jpg";
    form.chooseEpubPath();
    form.choosePlayPath(); // cancelled: the field keeps its path
    form.chooseCover();
    const PublishValues v = form.values();
    QCOMPARE(v.epubPath, QStringLiteral("/out/book.epub"));
    QCOMPARE(v.playPath, PlayExporter::path(f.in.filename));
    QCOMPARE(v.coverPath, QStringLiteral("/pics/cover.jpg"));
    // One filter is recorded per chooser call, in call order: EPUB, Play, then cover.
    QVERIFY(dialogs.filters.at(0).contains("*.epub"));
    QVERIFY(dialogs.filters.at(1).contains("*.html"));
    QVERIFY(dialogs.filters.at(2).contains("*.png"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstPublishForm)
#include "tst_publishform.moc"
