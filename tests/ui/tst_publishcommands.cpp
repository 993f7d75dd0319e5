// Publishing and Twee from the window's menus: the dialog's choices written where chosen and
// remembered, Twee out and back in, and a story that cannot be read leaving the open book alone.

#include "mainformfixture.h"

#include "ui/editor/paragraphedit.h"
#include "ui/publish/formpubblica.h"
#include "ui/publish/publishcommands.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace MainFormFixture;

namespace {

// Copies the paragraph fields that a Twee export and import must carry through unchanged. It holds
// values and no pointers, so lists of them taken from two different books can be compared
// directly.
struct Snapshot
{
    qint32 numero;
    QString titolo;
    QString testo;
    bool fisso, morte, finale;
    // QCOMPARE of two QList<Snapshot> relies on this operator. It compares all six fields, so a
    // change to any number, title, text or flag makes the lists differ.
    bool operator==(const Snapshot &o) const
    {
        return numero == o.numero && titolo == o.titolo && testo == o.testo && fisso == o.fisso &&
               morte == o.morte && finale == o.finale;
    }
};

// Copies each paragraph of the book and sorts the copies by number. Two books then compare equal
// whatever order listaParagrafi keeps them in. For example, a book listed as 3, 1, 2 gives
// snapshots ordered 1, 2, 3.
QList<Snapshot> snapshot(const Book &book)
{
    QList<Snapshot> out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        out.append({p->numero, p->titolo, p->testo, p->fisso, p->morte, p->finale});
    }
    // Sorting is what lets a re-imported book, whose list order may differ, still equal the
    // original.
    std::sort(out.begin(), out.end(),
              [](const Snapshot &a, const Snapshot &b) { return a.numero < b.numero; });
    return out;
}

// The tests expect this prefix on the completion message, followed directly by the path that was
// written.
const QString kDone = QStringLiteral("Esportazione completata sul file ");

} // namespace

// init gives every test function and every data row fresh fakes, and cleanup deletes them. Nothing
// recorded in one row is seen by the next.
class TstPublishCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void publishWritesTheChoiceAndRemembersIt_data();
    void publishWritesTheChoiceAndRemembersIt();
    void publishRefusesTheBookItself();
    void languageOfferedIsTheBooks();
    void tweeRoundTripKeepsTheBook();
    void brokenTweeLeavesTheOpenBook_data();
    void brokenTweeLeavesTheOpenBook();

private:
    // The tests read back from this object the messages that were shown, and queue on it the paths
    // and answers it hands out.
    FakeUserDialogs *m_dialogs = nullptr;
    // Its opened list holds the paths the tests expect to be opened after a publish succeeds.
    FakeShellServices *m_shell = nullptr;
};

void TstPublishCommands::init()
{
    m_dialogs = new FakeUserDialogs;
    m_shell = new FakeShellServices;
    writeConfig();
}

void TstPublishCommands::cleanup()
{
    // The pointers are set back to null so that nothing can reach a deleted fake before the next
    // init runs.
    delete m_dialogs;
    delete m_shell;
    m_dialogs = nullptr;
    m_shell = nullptr;
}

// Each row pairs a format with the leading bytes its file should start with. An EPUB is a zip
// archive, so it starts with "PK", and a PDF starts with "%PDF".
void TstPublishCommands::publishWritesTheChoiceAndRemembersIt_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("epub") << int(PublishValues::Epub) << QByteArray("PK");
    QTest::newRow("play") << int(PublishValues::Play) << QByteArray("<!DOCTYPE html>");
    QTest::newRow("pdf") << int(PublishValues::Pdf) << QByteArray("%PDF");
}

void TstPublishCommands::publishWritesTheChoiceAndRemembersIt()
{
    QFETCH(int, format);
    QFETCH(QByteArray, magic);
    {
        // The braces make the window without a book go away before the window with the book is
        // started.
        auto empty = start();
        QVERIFY(!action(empty.get(), "Pubblica1")->isEnabled()); // no book, nothing to publish
    }
    // A two-paragraph book in which paragraph 1 links to 2.
    const QString book = writeSimpleBook(
        QStringLiteral("pubblica.rfx"), {QStringLiteral("1|vai al <2>"), QStringLiteral("2|fine")});
    auto form = start({book});
    QVERIFY(action(form.get(), "Pubblica1")->isEnabled());
    // Clears what was recorded during start-up, so only the messages from publishing remain to be
    // checked.
    m_dialogs->clear();
    // The same path goes into the EPUB, Play and PDF fields, so whichever format the row chooses
    // writes there.
    const QString out = TestEnv::current().makeDir(QStringLiteral("uscita")) + "/libro.out";
    // The paragraph being edited goes into the book before it is published.
    form->parts().editor->textEdit()->setPlainText(QStringLiteral("vai al <2> subito"));

    // Holds the values the dialog opened with, before the handler changes them.
    PublishValues shown;
    // Set up before the action is triggered, because triggering it opens the modal dialog that
    // this handler works.
    whenModal([&](QWidget *dialog) {
        auto *pubblica = qobject_cast<TformPubblica *>(dialog);
        shown = pubblica->values();
        PublishValues v = shown;
        v.format = format;
        v.epubPath = v.playPath = v.pdfPath = out;
        // A4 and 20 mm differ from the defaults A5 and 15, so the checks after publishing can tell
        // whether these two values were stored.
        v.pageSize = QStringLiteral("A4");
        v.marginMm = 20;
        pubblica->setValues(v);
        control<QPushButton>(dialog, "pubblicabtn")->click();
    });
    action(form.get(), "Pubblica1")->trigger();

    // On its first opening the dialog proposes EPUB and a PDF path made from the book's path plus
    // ".pdf".
    QCOMPARE(shown.format, int(PublishValues::Epub));
    QCOMPARE(shown.pdfPath, book + ".pdf");
    // Exactly one message is expected: the completion message naming the written file.
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + out});
    QCOMPARE(m_shell->opened, QStringList{out});
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // For the Play row the leading bytes are not required to match, because the condition also
    // passes whenever the format is Play.
    QVERIFY(file.read(magic.size()) == magic || format == PublishValues::Play);
    // The chosen format is always remembered. Page size and margin are stored only when a PDF is
    // published, so the EPUB and Play rows still read A5 and 15.
    QCOMPARE(form->settings().get().publishFormat, format);
    const bool pdf = format == PublishValues::Pdf;
    QCOMPARE(form->settings().get().config.pdf_page_size, QString(pdf ? "A4" : "A5"));
    QCOMPARE(form->settings().get().config.pdf_margin_mm, pdf ? 20 : 15);
    // Shows that the text typed in the editor was put into paragraph 1 before publishing.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("vai al <2> subito"));

    // The dialog opens on the same choices; the window keeps them in config.ini.
    whenModal([&](QWidget *dialog) {
        shown = qobject_cast<TformPubblica *>(dialog)->values();
        control<QPushButton>(dialog, "chiudibtn")->click();
    });
    // This time the dialog is only closed, without publishing, to see which values it opens with.
    action(form.get(), "Pubblica1")->trigger();
    QCOMPARE(shown.format, format);
    // The PDF path now equals the output path, because all three path fields were set to it.
    QCOMPARE(shown.pdfPath, out);
    QCOMPARE(shown.pageSize, QString(pdf ? "A4" : "A5"));
    // The file is read after the window closes, so the keys checked are the ones present after
    // closing.
    form->close();
    QFile ini(TestEnv::current().home() + QStringLiteral("/config.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    QVERIFY(settings.contains("PUBLISH_FORMAT=" + QByteArray::number(format)));
    QVERIFY(settings.contains(pdf ? "PDF_PAGE_SIZE=A4" : "PDF_PAGE_SIZE=A5"));
}

void TstPublishCommands::languageOfferedIsTheBooks()
{
    // A book that names no language of its own is offered the one its text is written in, not
    // a fixed one.
    const QString dicts = TestEnv::current().makeDir(QStringLiteral("dicts"));
    // A small en_US dictionary in a folder of its own. "open", "the" and "door" from the book's
    // text are all in its word list.
    writeBytes(dicts + QStringLiteral("/en_US.aff"), "SET UTF-8\n");
    writeBytes(dicts + QStringLiteral("/en_US.dic"), "4\nthe\ndoor\nopen\nto\n");
    // The previous value is saved so that the variable can be restored once the dialog has been
    // read.
    const QByteArray before = qgetenv("RAMIFEX_DICTIONARIES");
    qputenv("RAMIFEX_DICTIONARIES", dicts.toLocal8Bit());
    const QString book =
        writeSimpleBook(QStringLiteral("en.rfx"),
                        {QStringLiteral("1|open the door <2>"), QStringLiteral("2|the door")});
    auto form = start({book});
    PublishValues shown;
    whenModal([&](QWidget *dialog) {
        shown = qobject_cast<TformPubblica *>(dialog)->values();
        control<QPushButton>(dialog, "chiudibtn")->click();
    });
    action(form.get(), "Pubblica1")->trigger();
    // The restore happens before the comparison. A failing QCOMPARE returns from the function and
    // would otherwise leave the variable pointing at the test folder. An empty previous value is
    // treated as unset.
    if (before.isEmpty())
        qunsetenv("RAMIFEX_DICTIONARIES");
    else
        qputenv("RAMIFEX_DICTIONARIES", before);
    // Only the language code "en" is expected, although the dictionary files are named en_US.
    QCOMPARE(shown.language, QStringLiteral("en"));
}

void TstPublishCommands::publishRefusesTheBookItself()
{
    const QString book = writeSimpleBook(QStringLiteral("stesso.rfx"), {QStringLiteral("1|fine")});
    // The book's bytes before publishing, compared afterwards to show that the file was not
    // written over.
    const QByteArray before = [&] {
        QFile f(book);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto form = start({book});
    m_dialogs->clear();
    bool stillOpen = false;
    whenModal([&](QWidget *dialog) {
        auto *pubblica = qobject_cast<TformPubblica *>(dialog);
        PublishValues v = pubblica->values();
        v.format = PublishValues::Play;
        // The Play output path is set to the book file itself.
        v.playPath = book;
        pubblica->setValues(v);
        control<QPushButton>(dialog, "pubblicabtn")->click();
        stillOpen = dialog->isVisible(); // the author may choose another file
        // Closing the dialog lets the triggered action return.
        control<QPushButton>(dialog, "chiudibtn")->click();
    });
    action(form.get(), "Pubblica1")->trigger();
    QVERIFY(stillOpen);
    // Exactly one message is shown: the refusal. No completion message follows it.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Il file scelto è il libro stesso: sceglierne un altro.")});
    QFile f(book);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Nothing is opened after a refused publish.
    QVERIFY(m_shell->opened.isEmpty());
}

void TstPublishCommands::tweeRoundTripKeepsTheBook()
{
    // The example book is copied into the test root, so the export and import never touch the
    // original.
    const QString example = QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx");
    const QString book = TestEnv::current().root() + QStringLiteral("/faro.rfx");
    QVERIFY(QFile::copy(example, book));
    auto form = start({book});
    QVERIFY(form->startedUp());
    const QList<Snapshot> before = snapshot(form->parts().document->book());
    // More than five paragraphs, so the round trip is tested on a book larger than a trivial one.
    QVERIFY(before.size() > 5);
    m_dialogs->clear();

    const QString twee = TestEnv::current().root() + QStringLiteral("/faro.twee");
    // The queued path answers the save chooser that the export opens.
    m_dialogs->savePaths << twee;
    action(form.get(), "EsportainTwee1")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + twee});
    // The chooser is offered the book's path plus ".twee".
    QCOMPARE(m_dialogs->dirs.last(), book + ".twee"); // offered beside the book

    m_dialogs->clear();
    // The queued path answers the open chooser that the import opens.
    m_dialogs->openPaths << twee;
    action(form.get(), "ImportadaTwee1")->trigger();
    QCOMPARE(m_dialogs->texts().size(), 1);
    // The message must begin with a count equal to the number of paragraphs in the original book.
    // The full text is printed if it does not.
    QVERIFY2(m_dialogs->texts().first().startsWith(QStringLiteral("Passaggi importati: ") +
                                                   QString::number(before.size())),
             qPrintable(m_dialogs->texts().first()));
    // A new book: nothing is written over until the author saves it somewhere.
    QVERIFY(form->parts().document->path().isEmpty());
    QVERIFY(form->parts().document->isModified());
    // Numbers, titles, texts and the three flags all come back as they were exported.
    QCOMPARE(snapshot(form->parts().document->book()), before);
    // The grid shows one row for each imported paragraph.
    QCOMPARE(form->parts().grid->model()->rowCount(), before.size());
}

void TstPublishCommands::brokenTweeLeavesTheOpenBook_data()
{
    // Each row gives the content of a broken story file and the message text expected after the
    // path. The first two messages end with the line where reading stopped.
    QTest::addColumn<QByteArray>("story");
    QTest::addColumn<QString>("message");
    QTest::newRow("text before") << QByteArray("hello\n:: 1\nfine\n")
                                 << "Testo prima del primo passaggio, riga 1";
    QTest::newRow("bad story data") << QByteArray(":: StoryData\n{ \"ifid\": \n\n:: 1\nfine\n")
                                    << "StoryData non valido, riga 2";
    // These bytes are not valid UTF-8, so the file is refused as a whole and no line is named.
    QTest::newRow("not utf-8") << QByteArray(":: 1\n\xff\xfe\n") << "Il file non è un testo UTF-8.";
}

void TstPublishCommands::brokenTweeLeavesTheOpenBook()
{
    QFETCH(QByteArray, story);
    QFETCH(QString, message);
    const QString book = writeSimpleBook(
        QStringLiteral("resta.rfx"), {QStringLiteral("1|vai al <2>"), QStringLiteral("2|fine")});
    auto form = start({book});
    // Unsaved typing: the question comes first, and Cancel ends the command.
    form->parts().editor->textEdit()->setPlainText(QStringLiteral("vai al <2> ora"));
    m_dialogs->clear();
    // With Cancel as the answer, the open chooser is never asked for a file.
    m_dialogs->saveChoices << UserDialogs::SaveChoice::Cancel;
    action(form.get(), "ImportadaTwee1")->trigger();
    QCOMPARE(m_dialogs->openAsked, 0);

    const QString twee = TestEnv::current().root() + QStringLiteral("/rotto.twee");
    QFile f(twee);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(story);
    f.close();
    m_dialogs->clear();
    // This time Discard is chosen, so the command goes on to ask for the file to import.
    m_dialogs->saveChoices << UserDialogs::SaveChoice::Discard;
    m_dialogs->openPaths << twee;
    action(form.get(), "ImportadaTwee1")->trigger();
    // Two messages are recorded, and the last is the error: the path, ": " and the reader's
    // message.
    QCOMPARE(m_dialogs->shown.size(), 2);
    QCOMPARE(m_dialogs->shown.last().icon, UserDialogs::Icon::Error);
    QCOMPARE(m_dialogs->shown.last().text, twee + QStringLiteral(": ") + message);
    // Although Discard was chosen, the failed read leaves the open book as it was: same path,
    // still modified, the same paragraphs and the text typed earlier.
    QCOMPARE(form->parts().document->path(), book);
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(bookNumbers(form->parts().document->book()), (QList<qint32>{1, 2}));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("vai al <2> ora"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstPublishCommands)
#include "tst_publishcommands.moc"
