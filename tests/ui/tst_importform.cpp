// The import dialog and its menu command: files, phrase lists, the conversion and its log, and
// the book opened afterwards.

#include "mainformfixture.h"

#include "ui/import/importform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace MainFormFixture;

namespace {

/** Runs `act` on the import dialog once the menu command has shown it, then closes it. */
void whenShown(const std::function<void(Timportform *)> &act)
{
    // The zero-delay timer queues the lambda so it runs inside the event loop of the dialog's
    // exec, which the menu trigger blocks on; `act` is captured by value because the lambda
    // outlives this call, and clicking closebtn is what lets exec and the trigger return.
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<Timportform *>(QApplication::activeModalWidget());
        if (!form)
            qFatal("the import dialog is not shown modally");
        act(form);
        form->findChild<QPushButton *>("closebtn")->click();
    });
}

// Sets the input path, the output path and the phrase list, one phrase per line, which are the
// three fields a conversion reads.
void fill(Timportform *form, const QString &in, const QString &out, const QString &phrases)
{
    form->findChild<QLineEdit *>("inEdit")->setText(in);
    form->findChild<QLineEdit *>("outEdit")->setText(out);
    form->findChild<QPlainTextEdit *>("linkMemo")->setPlainText(phrases);
}

QString logText(Timportform *form)
{
    return form->findChild<QPlainTextEdit *>("Memo1")->toPlainText();
}

} // namespace

class TstImportForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndTexts();
    void refusedWhileABookIsOpen();
    void importsAndOpensTheBook();
    void startRefusesAndWritesNothing_data();
    void startRefusesAndWritesNothing();
    void existingBookReplacedOnlyAfterAsking();
    void readyListOfTheLanguage();
    void phraseListButtons();
    void filePickers();

private:
    // Made fresh in init and deleted in cleanup, so recorded messages, queued answers and queued
    // paths never carry over from one test to the next.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstImportForm::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstImportForm::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void TstImportForm::controlsAndTexts()
{
    auto form = start();
    auto *dialog = form->findChild<Timportform *>("importform");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), "Importa da testo");
    QCOMPARE(dialog->findChild<QPushButton *>("Start")->text(), "Avvia");
    // Defaults of a dialog never shown: the spin box holds 3, the check box is off, and the phrase
    // list stays empty until the dialog is shown.
    QCOMPARE(dialog->findChild<QSpinBox *>("SpinEdit1")->value(), 3);
    QVERIFY(!dialog->findChild<QCheckBox *>("CRcheck")->isChecked());
    QVERIFY(dialog->findChild<QPlainTextEdit *>("Memo1")->isReadOnly());
    QVERIFY(dialog->phrases().isEmpty());
    for (const char *name : {"infile", "outfile", "caricalistabtn", "savelistabtn", "clearbtn"})
        QVERIFY2(dialog->findChild<QPushButton *>(name), name);
}

void TstImportForm::refusedWhileABookIsOpen()
{
    const QString book = writeSimpleBook("open.rfx", {"1|uno"});
    auto form = start({book});
    QCOMPARE(MainFormFixture::book(*form).listaParagrafi.count(), 1);
    // The count above proves the book is loaded, so the command must stop at one message and never
    // reach the modal dialog.
    action(form.get(), "Importadatesto1")->trigger(); // no dialog: nothing must wait for it
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Chiudere o salvare il file aperto prima di procedere!"});

    // text typed into an empty book is kept the same way
    m_dialogs->clear();
    // A book with no loaded paragraphs but text typed in the editor also counts as open, and the
    // refusal leaves that text in its first paragraph.
    auto fresh = start();
    auto *editor = control<QTextEdit>(fresh.get(), "paragrafoedit");
    editor->setPlainText("Capitolo primo");
    action(fresh.get(), "Importadatesto1")->trigger();
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Chiudere o salvare il file aperto prima di procedere!"});
    QCOMPARE(fresh->parts().document->book().listaParagrafi.at(0)->testo, "Capitolo primo");
}

void TstImportForm::importsAndOpensTheBook()
{
    const QString dir = TestEnv::current().makeDir("opens");
    // Paragraph 1 holds two links, "Vai al 2" and "torna al 1", so the lower-case phrases still
    // match the capitalised "Vai al"; the log lists the links per paragraph, then one count per
    // phrase, 1 plus 1, for a total of 2.
    const QString in =
        writeBytes(dir + "/storia.txt", "1\r\nSei nel bosco. Vai al 2 o torna al 1\r\n"
                                        "2\r\nFine.\r\n");
    const QString outDir = TestEnv::current().makeDir("opens-out");
    const QString out = outDir + "/storia.rfx";
    auto form = start();
    QString shownLog;
    whenShown([&](Timportform *dialog) {
        fill(dialog, in, out, "vai al\ntorna al\n");
        dialog->findChild<QPushButton *>("Start")->click();
        shownLog = logText(dialog);
    });
    action(form.get(), "Importadatesto1")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{});
    QCOMPARE(shownLog, QStringLiteral("1\nLink 2\nLink 1\n2\n \nRisultati:\n \nvai al : 1\n"
                                      "torna al : 1\n \nTotale di 2 link convertiti"));
    // links.txt goes beside the book and holds the shown log with CRLF line ends plus one trailing
    // CRLF, compared as Latin-1 bytes.
    QCOMPARE(readBytes(outDir + "/links.txt"), shownLog.replace('\n', "\r\n").toLatin1() + "\r\n");
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
    QCOMPARE(form->parts().document->path(), out);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             "Sei nel bosco. Vai al <2> o torna al <1>");
    // The book opened from the new file must not count as modified.
    QVERIFY(!form->parts().document->isModified());
}

void TstImportForm::startRefusesAndWritesNothing_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    // An empty path is passed through as empty by the test, not joined to the directory; a "%1" in
    // a message stands for that directory.
    QTest::newRow("no text file") << ""
                                  << "x.rfx"
                                  << "Indicare il file di testo e il file .rfx!";
    QTest::newRow("no book file") << "t.txt"
                                  << ""
                                  << "Indicare il file di testo e il file .rfx!";
    QTest::newRow("text file missing") << "missing.txt"
                                       << "x.rfx"
                                       << "Errore nell'aprire il file %1/missing.txt";
    QTest::newRow("not a gamebook") << "t.txt"
                                    << "x.rfx"
                                    << "Errore nel caricare il file.";
    // Output equal to input must be refused before anything is opened for writing, which is why
    // t.txt is checked byte for byte afterwards.
    QTest::newRow("the book onto its text")
        << "t.txt"
        << "t.txt"
        << "Questo file verrebbe scritto sopra un file da leggere: %1/t.txt";
}

void TstImportForm::startRefusesAndWritesNothing()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, message);
    const QString dir = TestEnv::current().makeDir(QTest::currentDataTag());
    const QByteArray text = "Prefazione\r\n1\r\ntesto\r\n";
    writeBytes(dir + "/t.txt", text);
    auto form = start();
    // Starts true so that the check below proves convert cleared it rather than leaving it unset.
    bool imported = true;
    whenShown([&](Timportform *dialog) {
        fill(dialog, in.isEmpty() ? in : dir + "/" + in, out.isEmpty() ? out : dir + "/" + out,
             "vai al");
        // Called directly instead of clicking Start, so the refusal message comes from convert
        // itself.
        dialog->convert();
        imported = dialog->imported();
    });
    action(form.get(), "Importadatesto1")->trigger();
    QVERIFY(!imported);
    QCOMPARE(m_dialogs->texts(), QStringList{message.contains("%1") ? message.arg(dir) : message});
    QVERIFY(!QFile::exists(dir + "/x.rfx"));
    QVERIFY(!QFile::exists(dir + "/links.txt"));
    QCOMPARE(readBytes(dir + "/t.txt"), text);
    QVERIFY(MainFormFixture::book(*form).listaParagrafi.isEmpty());
}

void TstImportForm::existingBookReplacedOnlyAfterAsking()
{
    const QString dir = TestEnv::current().makeDir("replace");
    const QString in = writeBytes(dir + "/t.txt", "1\r\ntesto\r\n");
    const QString out = writeBytes(dir + "/t.rfx", "old");
    auto form = start();
    // The dialog is reached as a child of the main window and driven without being shown, so no
    // whenShown is needed here.
    auto *dialog = form->findChild<Timportform *>("importform");
    fill(dialog, in, out, "vai al");
    // One queued answer per question: "no" must leave the old bytes and report no import; "yes"
    // must overwrite the file with a book starting with the HEADER line.
    m_dialogs->answers = {false};
    dialog->convert();
    QCOMPARE(readBytes(out), QByteArray("old"));
    QVERIFY(!dialog->imported());
    m_dialogs->answers = {true};
    dialog->convert();
    QVERIFY(readBytes(out).startsWith("HEADER\r\n"));
    QVERIFY(dialog->imported());
    // The same question is asked on both runs, so exactly two messages are recorded, the first
    // being the path followed by the question.
    QCOMPARE(m_dialogs->shown.size(), 2);
    QCOMPARE(m_dialogs->shown.at(0).text, out + " Il file esiste già. Sostituirlo?");
}

void TstImportForm::readyListOfTheLanguage()
{
    auto form = start();
    auto *dialog = form->findChild<Timportform *>("importform");
    for (int language : {1, 0}) {
        // The memo is emptied first so loadDefaultPhrases works from a clean list for each
        // language: 1 gives the list with "turn to", 0 the list with "vai al".
        dialog->findChild<QPlainTextEdit *>("linkMemo")->clear();
        dialog->setLanguage(language);
        QVERIFY(dialog->loadDefaultPhrases());
        const QStringList phrases = dialog->phrases();
        QVERIFY(phrases.contains(language == 1 ? "turn to" : "vai al"));
        // longest first: no phrase is the end of a phrase after it
        for (int i = 0; i < phrases.size(); ++i)
            for (int j = i + 1; j < phrases.size(); ++j)
                QVERIFY2(!phrases.at(j).endsWith(phrases.at(i)), qPrintable(phrases.at(i)));
    }
    // shown with an empty list, the dialog takes the ready one; a list of the author's stays
    dialog->findChild<QPlainTextEdit *>("linkMemo")->setPlainText("mio");
    // exec makes the dialog the active modal widget, so whenShown finds it and just closes it; the
    // list typed beforehand must survive being shown.
    whenShown([](Timportform *) {});
    dialog->exec();
    QCOMPARE(dialog->phrases(), QStringList{"mio"});
}

void TstImportForm::phraseListButtons()
{
    const QString dir = TestEnv::current().makeDir("lists");
    // The blank middle line must be dropped on loading, and saving writes each phrase followed by
    // CRLF.
    const QString list = writeBytes(dir + "/in.lst", "vai al\r\n\r\ntorna al\r\n");
    auto form = start();
    auto *dialog = form->findChild<Timportform *>("importform");
    m_dialogs->openPaths = {list};
    dialog->findChild<QPushButton *>("caricalistabtn")->click();
    QCOMPARE(dialog->phrases(), (QStringList{"vai al", "torna al"}));
    m_dialogs->savePaths = {dir + "/out.lst"};
    dialog->findChild<QPushButton *>("savelistabtn")->click();
    QCOMPARE(readBytes(dir + "/out.lst"), QByteArray("vai al\r\ntorna al\r\n"));
    dialog->findChild<QPushButton *>("clearbtn")->click();
    QVERIFY(dialog->phrases().isEmpty());
}

void TstImportForm::filePickers()
{
    auto form = start();
    auto *dialog = form->findChild<Timportform *>("importform");
    // Picking the input fills the output path by appending ".rfx", so "/libri/storia.txt" gives
    // "/libri/storia.txt.rfx"; a later output pick replaces it.
    m_dialogs->openPaths = {"/libri/storia.txt"};
    dialog->findChild<QPushButton *>("infile")->click();
    QCOMPARE(dialog->findChild<QLineEdit *>("inEdit")->text(), "/libri/storia.txt");
    QCOMPARE(dialog->outputPath(), "/libri/storia.txt.rfx");
    m_dialogs->savePaths = {"/libri/altro.rfx"};
    dialog->findChild<QPushButton *>("outfile")->click();
    QCOMPARE(dialog->outputPath(), "/libri/altro.rfx");
}

RAMIFEX_WIDGET_TEST_MAIN(TstImportForm)
#include "tst_importform.moc"
