// The find-and-replace dialog in the window: the matches listed from a worker, stepping through
// them, replacing some or all as one step of the history (formatting kept), the typing applied
// first, and a faulty expression named without touching the book.

#include "mainformfixture.h"

#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "ui/editor/paragraphedit.h"
#include "ui/replace/replacecommand.h"
#include "ui/replace/replacedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeView>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// A format that differs from the default only in bold, so runs built with it equal runs read back
// from the editor's RTF that carry nothing but bold.
rtf::CharFormat bold()
{
    rtf::CharFormat f;
    f.bold = true;
    return f;
}

/** "Il ponte di " plain, "Aldo" bold, "." plain. */
rtf::Document boldName()
{
    rtf::Document doc;
    rtf::Paragraph para;
    para.runs = {{QStringLiteral("Il ponte di "), rtf::CharFormat()},
                 {QStringLiteral("Aldo"), bold()},
                 {QStringLiteral("."), rtf::CharFormat()}};
    doc.paragraphs = {para};
    return doc;
}

/** The name in the titles of 1 and 3 and in every text; bold in the text of 2. */
QString writeNamedBook()
{
    QStringList lines{"HEADER3", "RFX:test", "Libro", "1", "Autore", "S:<:>:", "END_HEADER"};
    // Paragraphs 1 and 3 have no stream, so only paragraph 2 carries formatting that a replace
    // must keep.
    const struct
    {
        const char *numero, *titolo, *testo;
        QString stream;
    } paragraphs[] = {
        {"1", "Aldo al fiume", "Aldo guarda il fiume. Vai al <2>.", QString()},
        {"2", "Il ponte", "Il ponte di Aldo.", rtf::write(boldName())},
        {"3", "Aldo a casa", "Fine: Aldo torna a casa.", QString()},
    };
    // Each paragraph adds its number, title, an empty line, its flags, an empty line, its text
    // between BEGIN and END and its stream between BEGIN_STREAM and END_STREAM. A null stream
    // splits into one empty line.
    for (const auto &p : paragraphs)
        lines << p.numero << p.titolo << QString() << "FLAGS:000" << QString() << "BEGIN" << p.testo
              << "END"
              << "BEGIN_STREAM" << p.stream.split(QLatin1Char('\n')) << "END_STREAM";
    return writeBook(QStringLiteral("nomi.rfx"), lines);
}

// A copy of the three stored fields of a paragraph, so a whole book can be compared by value
// before and after a replace.
struct Stored
{
    QString titolo, testo, stream;
    // Lets QCOMPARE print a differing entry as title|text|stream.
    friend char *toString(const Stored &s)
    {
        return QTest::toString(s.titolo + QLatin1Char('|') + s.testo + QLatin1Char('|') + s.stream);
    }
    bool operator==(const Stored &o) const
    {
        return titolo == o.titolo && testo == o.testo && stream == o.stream;
    }
};

// Copies the paragraphs in list order, so two snapshots are equal only if every paragraph matches
// at the same position.
QList<Stored> stored(const Book &book)
{
    QList<Stored> out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        out.append({p->titolo, p->testo, p->stream});
    }
    return out;
}

} // namespace

class TstReplaceDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void replaceAllIsOneStepAndKeepsBold();
    void stepThroughAndReplaceOne();
    void typingGoesInFirst();
    void faultyExpressionReplacesNothing();
    void followsTheLanguage();

private:
    /** Opens the book, then the dialog from its menu entry, and fills the fields. */
    ReplaceDialog *openDialog(TmainForm *form, const QString &find, const QString &with,
                              bool titles = true);
    // Sends a real mouse click to the named button, so the dialog reacts exactly as it does for a
    // user.
    static void click(ReplaceDialog *dialog, const char *name)
    {
        QTest::mouseClick(control<QPushButton>(dialog, name), Qt::LeftButton);
    }
    // Waits until the dialog's search is no longer running. It returns false if the default
    // timeout of QTest::qWaitFor passes first.
    static bool waitForList(ReplaceDialog *dialog)
    {
        return QTest::qWaitFor([dialog] { return !dialog->searching(); });
    }

    // Made anew in init and deleted in cleanup, so each test starts with an empty shown list.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstReplaceDialog::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstReplaceDialog::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

ReplaceDialog *TstReplaceDialog::openDialog(TmainForm *form, const QString &find,
                                            const QString &with, bool titles)
{
    QAction *open = action(form, "Sostituisci1");
    // Returns null if the menu entry is disabled or has lost Ctrl+H, which makes every caller's
    // QVERIFY fail.
    if (!open->isEnabled() || open->shortcut() != QKeySequence(QStringLiteral("Ctrl+H")))
        return nullptr;
    open->trigger();
    ReplaceDialog *dialog = form->parts().replace->dialog();
    // The dialog must open visible and modeless, since the tests go on using the window, its
    // editor and its undo key while it is shown.
    if (!dialog->isVisible() || dialog->isModal())
        return nullptr;
    // keyClicks types as a user would, so the dialog's handling of typed text runs. The titles box
    // is only set.
    QTest::keyClicks(control<QLineEdit>(dialog, "trovaedit"), find);
    QTest::keyClicks(control<QLineEdit>(dialog, "sostituisciedit"), with);
    control<QCheckBox>(dialog, "anchetitolicheck")->setChecked(titles);
    return dialog;
}

void TstReplaceDialog::replaceAllIsOneStepAndKeepsBold()
{
    auto form = start({writeNamedBook()});
    BookDocument *doc = form->parts().document;
    EditSession *session = form->parts().session;
    // The book as the replace finds it: the editor's paragraph applied, in the editor's RTF.
    doc->applyPendingEdits(true);
    // Taken after the pending edit is applied, so a single undo must bring back exactly this
    // state.
    const QList<Stored> before = stored(doc->book());
    ReplaceDialog *dialog = openDialog(form.get(), "Aldo", "Bruno");
    QVERIFY(dialog);

    click(dialog, "trovabtn");
    QVERIFY(waitForList(dialog));
    // Two titles and three texts, in book order, a paragraph's title first.
    QList<QPair<qint32, bool>> listed;
    for (const replace::Match &m : dialog->matches())
        listed.append({m.numero, m.inTitle});
    const QList<QPair<qint32, bool>> expected{
        {1, true}, {1, false}, {2, false}, {3, true}, {3, false}};
    QCOMPARE(listed, expected);
    auto *list = control<QTreeView>(dialog, "elenco");
    QCOMPARE(list->model()->rowCount(), 5);
    // Row 3 is the title match of paragraph 3: column 0 holds the number, column 1 where the match
    // lies, column 2 the surrounding text.
    QCOMPARE(list->model()->index(3, 0).data().toInt(), 3);
    QCOMPARE(list->model()->index(3, 1).data().toString(), QStringLiteral("Titolo"));
    QVERIFY(list->model()->index(4, 2).data().toString().contains(QStringLiteral("Aldo torna")));

    // Replace all works at once, so the book is checked right after the click with no wait.
    click(dialog, "tuttobtn");
    // Held by reference, so the later snapshots read the book as it stands after undo and redo.
    const Book &book = doc->book();
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->titolo, QStringLiteral("Bruno al fiume"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("Bruno guarda il fiume. Vai al <2>."));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 3)->titolo, QStringLiteral("Bruno a casa"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 3)->testo,
             QStringLiteral("Fine: Bruno torna a casa."));
    const TParagrafo *two = paragraph(MainFormFixture::book(*form), 2);
    QCOMPARE(two->testo, QStringLiteral("Il ponte di Bruno."));
    const QList<rtf::Run> runs{{QStringLiteral("Il ponte di "), rtf::CharFormat()},
                               {QStringLiteral("Bruno"), bold()},
                               {QStringLiteral("."), rtf::CharFormat()}};
    // Only the name's run changes its text. Bold stays on the new name, and the plain runs on
    // either side are untouched.
    QCOMPARE(rtf::read(two->stream).document.paragraphs.first().runs, runs);
    // Five replacements in three paragraphs: the two titles plus the three texts.
    QVERIFY(dialog->status().contains(QStringLiteral("Sostituzioni: 5, paragrafi: 3")));
    // The editor shows the paragraph it holds as the book now has it.
    QCOMPARE(session->current(), 1);
    QCOMPARE(session->title(), QStringLiteral("Bruno al fiume"));
    QVERIFY(session->textDocument()->toPlainText().startsWith(QStringLiteral("Bruno guarda")));
    QVERIFY(doc->isModified());
    // The list follows the book.
    QVERIFY(waitForList(dialog));
    QVERIFY(dialog->matches().isEmpty());

    const QList<Stored> after = stored(book);
    // One step takes all of it back, with the window's key, from the dialog's list.
    auto *matches = control<QTreeView>(dialog, "elenco");
    // The key goes to the list while it has focus, so the window's undo must be reachable from
    // inside the dialog.
    matches->setFocus();
    QTest::keyClick(matches, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stored(book), before);
    QCOMPARE(session->title(), QStringLiteral("Aldo al fiume"));
    // After that one undo nothing is left to undo, so all five replacements were a single step.
    QVERIFY(!doc->canUndo());
    QVERIFY(doc->redo());
    QCOMPARE(stored(book), after);
    // The whole run showed no message box.
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TstReplaceDialog::stepThroughAndReplaceOne()
{
    auto form = start({writeNamedBook()});
    BookDocument *doc = form->parts().document;
    EditSession *session = form->parts().session;
    ReplaceDialog *dialog = openDialog(form.get(), "Aldo", "Bruno");
    QVERIFY(dialog);
    QTest::keyClick(control<QLineEdit>(dialog, "trovaedit"), Qt::Key_Return); // Enter finds
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog->matches().size(), 5);

    // The keyboard path: down the list, Enter opens the paragraph and leaves the list current.
    auto *list = control<QTreeView>(dialog, "elenco");
    list->setFocus();
    // The first row is current as soon as the list fills.
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // Two Downs reach row 2, the text of paragraph 2 after the two matches of paragraph 1. Enter
    // opens that paragraph in the editor.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(session->current(), 2);
    // Waited on before the row is checked, in case opening the paragraph made the list search
    // again.
    QVERIFY(waitForList(dialog));
    QCOMPARE(list->currentIndex().row(), 2);
    QVERIFY(control<QPushButton>(dialog, "sostituiscibtn")->isEnabled());

    // Only the current row's match is replaced, so paragraph 1's text and paragraph 3's title keep
    // the name.
    click(dialog, "sostituiscibtn");
    QCOMPARE(paragraph(MainFormFixture::book(*form), 2)->testo,
             QStringLiteral("Il ponte di Bruno."));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("Aldo guarda il fiume. Vai al <2>."));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 3)->titolo, QStringLiteral("Aldo a casa"));
    QVERIFY(dialog->status().contains(QStringLiteral("Sostituzioni: 1, paragrafi: 1")));
    // The next match takes the replaced one's row: Enter again goes on.
    QVERIFY(waitForList(dialog));
    // Four matches remain. Row 2 is now paragraph 3's title, the next match in book order.
    QCOMPARE(dialog->matches().size(), 4);
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(dialog->matches().at(2).numero, 3);

    // A change made elsewhere is listed without asking.
    session->goTo(QStringLiteral("2"));
    QTextCursor cursor(session->textDocument());
    cursor.movePosition(QTextCursor::End);
    // " Aldo" goes at the end of paragraph 2, and once it is applied the list must grow back to
    // five with no click. QTRY_COMPARE polls until it does.
    cursor.insertText(QStringLiteral(" Aldo"));
    session->noteEdit();
    QVERIFY(session->apply());
    QTRY_COMPARE(dialog->matches().size(), 5);

    // A row of another search is never replaced: the list is searched anew instead.
    QTest::keyClicks(control<QLineEdit>(dialog, "trovaedit"), "x");
    const QList<Stored> kept = stored(doc->book());
    QCOMPARE(dialog->replaceSelected(), 0);
    QCOMPARE(stored(doc->book()), kept);
    QVERIFY(waitForList(dialog));
    // "Aldox" appears nowhere, so the fresh search lists nothing.
    QVERIFY(dialog->matches().isEmpty());
}

void TstReplaceDialog::typingGoesInFirst()
{
    auto form = start({writeNamedBook()});
    BookDocument *doc = form->parts().document;
    auto *editor = control<ParagraphEdit>(form.get(), "paragrafoedit");
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, " Aldo!"); // typed into paragraph 1, not applied
    // Titles are off, so only texts are searched.
    ReplaceDialog *dialog = openDialog(form.get(), "Aldo", "Bruno", false);
    QVERIFY(dialog);

    // Four: the three texts plus the name just typed into paragraph 1. That one counts only
    // because the typing is applied before the replace.
    QCOMPARE(dialog->replaceAll(), 4);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("Bruno guarda il fiume. Vai al <2>. Bruno!"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->titolo, QStringLiteral("Aldo al fiume"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("Bruno guarda il fiume. Vai al <2>. Bruno!"));
    // The typing was a step of its own: undo takes back the replace, then the typing.
    QVERIFY(doc->undo());
    // After the undo the typed " Aldo!" is still there, in the book and in the editor alike.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("Aldo guarda il fiume. Vai al <2>. Aldo!"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("Aldo guarda il fiume. Vai al <2>. Aldo!"));
}

void TstReplaceDialog::faultyExpressionReplacesNothing()
{
    auto form = start({writeNamedBook()});
    BookDocument *doc = form->parts().document;
    const QList<Stored> before = stored(doc->book());
    // "(Aldo" has an unclosed group, so it becomes a problem only once the expression box is
    // ticked.
    ReplaceDialog *dialog = openDialog(form.get(), "(Aldo", "Bruno");
    QVERIFY(dialog);
    auto *note = control<QLabel>(dialog, "regexnota");
    // The expression note shows only while the expression box is ticked.
    QVERIFY(!note->isVisible());
    control<QCheckBox>(dialog, "regexcheck")->setChecked(true);
    QVERIFY(note->isVisible());

    // The expected text comes from the dialog's own options, so the test does not depend on the
    // wording of the message.
    replace::Options options = dialog->options();
    const QString problem = replace::problem(options);
    QVERIFY(!problem.isEmpty());
    QCOMPARE(dialog->status(), problem); // named as it is typed
    click(dialog, "trovabtn");
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog->status(), problem);
    QVERIFY(dialog->matches().isEmpty());
    // Neither replace button may touch the book, add an undo step or mark the book modified.
    click(dialog, "tuttobtn");
    click(dialog, "sostituiscibtn");
    QCOMPARE(stored(doc->book()), before);
    QVERIFY(!doc->canUndo());
    QVERIFY(!doc->isModified());
    QVERIFY(m_dialogs->shown.isEmpty()); // no message box

    // A group the expression lacks is a problem too; a sound expression is searched.
    QLineEdit *find = control<QLineEdit>(dialog, "trovaedit");
    // setText fills each field at once. "\\2" names a second group that "(Aldo)" does not have.
    find->setText(QStringLiteral("(Aldo)"));
    QLineEdit *with = control<QLineEdit>(dialog, "sostituisciedit");
    with->setText(QStringLiteral("\\2"));
    QVERIFY(!dialog->status().isEmpty());
    with->setText(QStringLiteral("<\\1>"));
    // "<\\1>" uses the one group, so the status clears and each match's replacement is the name in
    // angle brackets.
    QVERIFY(dialog->status().isEmpty());
    click(dialog, "trovabtn");
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog->matches().size(), 5);
    QCOMPARE(dialog->matches().first().replacement, QStringLiteral("<Aldo>"));
}

void TstReplaceDialog::followsTheLanguage()
{
    auto form = start({writeNamedBook()});
    // Taken without being opened: the dialog exists hidden and must still follow the language.
    ReplaceDialog *dialog = form->parts().replace->dialog();
    auto *list = control<QTreeView>(dialog, "elenco");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Trova e sostituisci"));
    QCOMPARE(control<QLineEdit>(dialog, "trovaedit")->accessibleName(), QStringLiteral("Trova"));
    QCOMPARE(list->accessibleName(), QStringLiteral("Corrispondenze"));
    // The & marks the menu's mnemonic letter, which is a different letter in each language.
    QCOMPARE(action(form.get(), "Sostituisci1")->text(), QStringLiteral("Trova e &sostituisci..."));

    // A switch at run time reaches the hidden dialog: its lines, names and column headers.
    form->settings().change([](Settings &s) { s.config.language = 1; });
    form->parts().language->retranslateWindows();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Find and replace"));
    QCOMPARE(control<QCheckBox>(dialog, "linkcheck")->text(),
             QStringLiteral("Numbers inside &links too (changes where they lead)"));
    QCOMPARE(control<QPushButton>(dialog, "tuttobtn")->accessibleName(),
             QStringLiteral("Replace all"));
    QCOMPARE(control<QLineEdit>(dialog, "sostituisciedit")->accessibleName(),
             QStringLiteral("Replace with"));
    // Column 1, the one saying where a match lies, has its header retranslated too.
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Where"));
    QCOMPARE(action(form.get(), "Sostituisci1")->text(), QStringLiteral("Find and re&place..."));
    form->settings().change([](Settings &s) { s.config.language = 0; });
    form->parts().language->retranslateWindows();
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dove"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstReplaceDialog)
#include "tst_replacedialog.moc"
