// The formatting bar of the main window: conversions of the selected text or of the caret, the
// alignment of paragraphs, the bar following the caret, and the size box refusing bad sizes.

#include "mainformfixture.h"

#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "ui/editor/paragraphedit.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// "uno " 0-3, "spada" 4-8, " tre" 9-12
const QString kText = QStringLiteral("uno spada tre");
// Bounds of "spada": 4 is its first character and 9, the space after it, is one past its last.
constexpr int kWordStart = 4;
constexpr int kWordEnd = 9;

// Conversions applied to "spada" in conversionSurvivesApply. ColourCancelled answers the colour
// dialog with an invalid QColor.
enum class Command { Italic, Underline, Font, Size, Colour, ColourCancelled };

} // namespace

// Lets Command travel as a QTest data column through addColumn and QFETCH.
Q_DECLARE_METATYPE(Command)

class TstFormatting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void boldOnAndOffFindsTheEarlierStyle();
    void keysSetBoldItalicUnderline_data();
    void keysSetBoldItalicUnderline();
    void sameFontAndSizeTwiceAddOneStyle();
    void caretCommandFormatsTheNextTypedText();
    void conversionSurvivesApply_data();
    void conversionSurvivesApply();
    void mixedSelectionKeepsEachPiece();
    void alignmentButtons_data();
    void alignmentButtons();
    void barFollowsTheCaret();
    void badSizeIsRefused_data();
    void badSizeIsRefused();
    void leavingTheSizeBox();

private:
    // Opens a book whose paragraph 1 is kText, and stops the run if it did not load two paragraphs
    // unmodified.
    std::unique_ptr<TmainForm> openBook();
    static ParagraphEdit *editor(TmainForm *f)
    {
        return control<ParagraphEdit>(f, "paragrafoedit");
    }
    static QToolButton *button(TmainForm *f, const char *name)
    {
        return control<QToolButton>(f, name);
    }
    static QLineEdit *sizeBox(TmainForm *f)
    {
        // The size combo is editable. Its line edit is where sizes are typed and where focus
        // events are sent.
        return control<QComboBox>(f, "fontsizeedit")->lineEdit();
    }
    // The anchor goes at from and the cursor at to. When from equals to the caret sits there with
    // no selection.
    static void select(TmainForm *f, int from, int to)
    {
        QTextCursor c = editor(f)->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor(f)->setTextCursor(c);
    }
    /** The document's formats but the spell-check's underline, which Qt files there on layout. */
    static int formatCount(TmainForm *f)
    {
        // Spell-check formats are left out of the count so that layout alone does not change it.
        int count = 0;
        for (const QTextFormat &format : editor(f)->document()->allFormats())
            if (format.toCharFormat().underlineStyle() != QTextCharFormat::SpellCheckUnderline)
                ++count;
        return count;
    }
    /** The character and paragraph formats (a selection adds a frame format of Qt's own). */
    static QVector<QTextFormat> styles(TmainForm *f)
    {
        QVector<QTextFormat> out;
        for (const QTextFormat &format : editor(f)->document()->allFormats()) {
            if (format.isCharFormat() || format.isBlockFormat())
                out << format;
        }
        return out;
    }
    // Format of the character at pos. For example, pos 4 reads the "s" of spada through the cursor
    // placed at 5.
    static QTextCharFormat formatAt(TmainForm *f, int pos)
    {
        QTextCursor c(editor(f)->document());
        c.setPosition(pos + 1); // the format of the character before the cursor
        return c.charFormat();
    }
    /** The stored RTF of paragraph 1, read back. */
    static rtf::Document stored(TmainForm *f)
    {
        // Parses the stream held in the book, not the editor, so it shows what an apply stored.
        // qFatal ends the run if it cannot be read.
        const rtf::ReadResult r =
            rtf::read(f->parts().document->book().listaParagrafi.byKey("1")->stream);
        if (!r.ok)
            qFatal("stored RTF unreadable");
        return r.document;
    }
    /** The format of the stored character at `pos` of the first paragraph. */
    static rtf::CharFormat storedAt(TmainForm *f, int pos)
    {
        // Walks the runs adding up their lengths. With runs "uno " and "spada tre", pos 4 fails 4
        // < 4, moves at to 4, then 4 < 13 returns the second run's format.
        const rtf::Paragraph p = stored(f).paragraphs.value(0);
        int at = 0;
        for (const rtf::Run &run : p.runs) {
            if (pos < at + run.text.size())
                return run.format;
            at += int(run.text.size());
        }
        qFatal("no stored character there");
        return {};
    }
    static void typeSize(TmainForm *f, const QString &text)
    {
        // Selecting all first makes the typed text replace the box's current size.
        sizeBox(f)->selectAll();
        QTest::keyClicks(sizeBox(f), text);
    }
    /** A font of the list other than the text's, as the author would pick it. */
    static QString otherFont(TmainForm *f)
    {
        auto *fonts = control<QFontComboBox>(f, "fontedit");
        for (int i = 0; i < fonts->count(); ++i) {
            if (fonts->itemText(i) != QStringLiteral("Arial"))
                return fonts->itemText(i);
        }
        qFatal("no font installed");
        return {};
    }
    static void pickFont(TmainForm *f, const QString &name)
    {
        auto *fonts = control<QFontComboBox>(f, "fontedit");
        const int i = fonts->findText(name);
        fonts->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here to act like a pick.
        Q_EMIT fonts->activated(i);
    }

    FakeUserDialogs *m_dialogs = nullptr;
};

void TstFormatting::init()
{
    // Deleting the previous function's fakes keeps each test's messages and colour answers apart.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstFormatting::openBook()
{
    auto form = start({writeSimpleBook("fmt.rfx", {"1|" + kText, "2|altro"})});
    if (MainFormFixture::book(*form).listaParagrafi.count() != 2 ||
        form->parts().document->isModified())
        qFatal("book not opened");
    return form;
}

void TstFormatting::boldOnAndOffFindsTheEarlierStyle()
{
    auto form = openBook();
    QToolButton *bold = button(form.get(), "btnBold");
    // Counts the document's modifiedChanged emissions, the signal that updates the caption.
    QSignalSpy caption(form->parts().document,
                       &BookDocument::modifiedChanged); // the caption's mark
    select(form.get(), kWordStart, kWordEnd);
    QVERIFY(!bold->isChecked());
    const int before = formatCount(form.get());

    // The selected word turns bold up to but not past position 9, the document becomes modified
    // with one modifiedChanged, and one format is added.
    bold->click();
    QVERIFY(bold->isChecked());
    QVERIFY(formatAt(form.get(), kWordStart).fontWeight() == QFont::Bold);
    QVERIFY(formatAt(form.get(), kWordEnd - 1).fontWeight() == QFont::Bold);
    QVERIFY(formatAt(form.get(), kWordEnd).fontWeight() != QFont::Bold);
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(caption.count(), 1);
    const int withBold = formatCount(form.get());
    QCOMPARE(withBold, before + 1);

    // Turning bold off and on again reuses the existing formats, so the count stays at withBold
    // and the plain text never changes.
    bold->click();
    QVERIFY(!bold->isChecked());
    QVERIFY(formatAt(form.get(), kWordStart).fontWeight() != QFont::Bold);
    QCOMPARE(formatCount(form.get()), withBold);
    bold->click();
    QCOMPARE(formatCount(form.get()), withBold);
    QCOMPARE(editor(form.get())->toPlainText(), kText);
}

void TstFormatting::keysSetBoldItalicUnderline_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "btnBold";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "btnItalic";
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "btnUnderline";
}

void TstFormatting::keysSetBoldItalicUnderline()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    auto form = openBook();
    QToolButton *shown = control<QToolButton>(form.get(), button.toLatin1().constData());
    const auto formatted = [&](int pos) {
        const QTextCharFormat f = formatAt(form.get(), pos);
        // The format each key is expected to set: bold weight for B, italic for I, single
        // underline for U.
        return key == Qt::Key_B   ? f.fontWeight() == QFont::Bold
               : key == Qt::Key_I ? f.fontItalic()
                                  : f.underlineStyle() == QTextCharFormat::SingleUnderline;
    };
    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    select(form.get(), kWordStart, kWordEnd);
    // The shortcut goes to the focused editor, and the matching toolbar button must follow it.
    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(shown->isChecked());
    QVERIFY(formatted(kWordStart) && formatted(kWordEnd - 1) && !formatted(kWordEnd));
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(edit->toPlainText(), kText);

    // Pressed again, off; at the caret alone it formats the text typed next.
    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!shown->isChecked());
    QVERIFY(!formatted(kWordStart));
    // Moving to the end leaves a bare caret. The shortcut then marks only the next typed
    // character, the x at position 13.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(shown->isChecked());
    QTest::keyClicks(edit, "x");
    QVERIFY(formatted(kText.size()));
    QCOMPARE(edit->toPlainText(), kText + "x");
}

void TstFormatting::sameFontAndSizeTwiceAddOneStyle()
{
    auto form = openBook();
    const QString font = otherFont(form.get());
    // Gives "uno" the other font at 18 points. Doing the same to "spada" then must add no format
    // and make both words' formats equal.
    select(form.get(), 0, 3);
    pickFont(form.get(), font);
    typeSize(form.get(), "18");
    QTest::keyClick(sizeBox(form.get()), Qt::Key_Return);
    const int afterFirst = formatCount(form.get());

    select(form.get(), kWordStart, kWordEnd);
    pickFont(form.get(), font);
    typeSize(form.get(), "18");
    QTest::keyClick(sizeBox(form.get()), Qt::Key_Return);
    QCOMPARE(formatCount(form.get()), afterFirst);
    QCOMPARE(formatAt(form.get(), kWordStart), formatAt(form.get(), 0));
    QCOMPARE(formatAt(form.get(), 0).fontPointSize(), 18.0);
    QCOMPARE(formatAt(form.get(), 0).fontFamilies().toStringList(), QStringList{font});
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstFormatting::caretCommandFormatsTheNextTypedText()
{
    auto form = openBook();
    ParagraphEdit *edit = editor(form.get());
    // A bare caret right after "spada".
    select(form.get(), kWordEnd, kWordEnd);
    QSignalSpy caption(form->parts().document,
                       &BookDocument::modifiedChanged); // the caption's mark

    // Bold at a caret changes neither the text nor the modified flag and sends no caption signal.
    // Only the button shows it.
    button(form.get(), "btnBold")->click();
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(caption.count(), 0);
    QCOMPARE(edit->toPlainText(), kText);
    QVERIFY(button(form.get(), "btnBold")->isChecked());

    // X is inserted at 9 and is bold, while the "a" before it at 8 is not.
    QTest::keyClicks(edit, "X");
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno spadaX tre"));
    QVERIFY(formatAt(form.get(), kWordEnd).fontWeight() == QFont::Bold);
    QVERIFY(formatAt(form.get(), kWordEnd - 1).fontWeight() != QFont::Bold);
    QVERIFY(form->parts().document->isModified()); // by the typing
}

void TstFormatting::conversionSurvivesApply_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("italic") << Command::Italic;
    QTest::newRow("underline") << Command::Underline;
    QTest::newRow("font") << Command::Font;
    QTest::newRow("size") << Command::Size;
    QTest::newRow("colour") << Command::Colour;
    QTest::newRow("colour cancelled") << Command::ColourCancelled;
}

void TstFormatting::conversionSurvivesApply()
{
    QFETCH(Command, command);
    auto form = openBook();
    // Stored format of "spada" before the change. Positions outside the word must still have it
    // after the apply.
    const rtf::CharFormat original = storedAt(form.get(), kWordStart);
    select(form.get(), kWordStart, kWordEnd);
    rtf::CharFormat expected = original;
    const QString font = otherFont(form.get());
    switch (command) {
    case Command::Italic:
        button(form.get(), "btnItalic")->click();
        expected.italic = true;
        break;
    case Command::Underline:
        button(form.get(), "btnUnderline")->click();
        expected.underline = true;
        break;
    case Command::Font:
        pickFont(form.get(), font);
        expected.font = font;
        break;
    case Command::Size:
        typeSize(form.get(), "14");
        QTest::keyClick(sizeBox(form.get()), Qt::Key_Enter);
        // The stored size counts half points, so 14 points become 28.
        expected.halfPoints = 28;
        break;
    case Command::Colour:
        m_dialogs->colorAnswer = QColor(200, 10, 30);
        button(form.get(), "fontcolor")->click();
        expected.color = rtf::Color::rgb(200, 10, 30);
        break;
    case Command::ColourCancelled:
        m_dialogs->colorAnswer = QColor();
        button(form.get(), "fontcolor")->click();
        break;
    }
    // A cancelled colour dialog must leave the document unmodified, while every other command
    // marks it.
    const bool changes = command != Command::ColourCancelled;
    QCOMPARE(form->parts().document->isModified(), changes);
    // Writes the editor's content into the paragraph's stream, which storedAt then reads back.
    form->parts().session->apply();
    QCOMPARE(storedAt(form.get(), kWordStart), expected);
    QCOMPARE(storedAt(form.get(), kWordEnd - 1), expected);
    QCOMPARE(storedAt(form.get(), 0), original);
    QCOMPARE(storedAt(form.get(), kWordEnd), original);
    QCOMPARE(stored(form.get()).plainText(), kText);
    QVERIFY(m_dialogs->texts().isEmpty());
    // In both colour rows the dialog was asked once, starting from black.
    if (command == Command::Colour || command == Command::ColourCancelled)
        QCOMPARE(m_dialogs->colorAsked, QList<QColor>{QColor(Qt::black)});
}

void TstFormatting::mixedSelectionKeepsEachPiece()
{
    auto form = openBook();
    select(form.get(), 0, 3);
    button(form.get(), "btnBold")->click();
    // The selection now covers bold "uno", the space and "spada". Italic is off throughout, so its
    // button is unchecked.
    select(form.get(), 0, kWordEnd);
    QVERIFY(!button(form.get(), "btnItalic")->isChecked());
    button(form.get(), "btnItalic")->click();
    typeSize(form.get(), "16");
    QTest::keyClick(sizeBox(form.get()), Qt::Key_Return);
    form->parts().session->apply();

    const rtf::CharFormat first = storedAt(form.get(), 0);
    const rtf::CharFormat word = storedAt(form.get(), kWordStart);
    const rtf::CharFormat rest = storedAt(form.get(), kWordEnd);
    // Italic and the 16-point size (32 half points) cover the whole selection, while bold stays
    // only on "uno". The rest keeps 20 half points, the unchanged 10 points.
    QVERIFY(first.bold && first.italic && first.halfPoints == 32);
    QVERIFY(!word.bold && word.italic && word.halfPoints == 32);
    QVERIFY(!rest.bold && !rest.italic && rest.halfPoints == 20);
    QCOMPARE(first.font, rest.font);
}

void TstFormatting::alignmentButtons_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("from"); // blocks; the same block twice: the caret, no selection
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("qtAlign");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("changes");
    QTest::newRow("right over two blocks") << QByteArray("btnRight") << 0 << 1
                                           << int(Qt::AlignRight) << int(rtf::Align::Right) << true;
    QTest::newRow("justify at the caret")
        << QByteArray("btnJustify") << 2 << 2 << int(Qt::AlignJustify) << int(rtf::Align::Justify)
        << true;
    QTest::newRow("left at the caret")
        << QByteArray("btnLeft") << 0 << 0 << int(Qt::AlignLeft) << int(rtf::Align::Left) << true;
    QTest::newRow("centre again changes nothing")
        << QByteArray("btnCenter") << 1 << 1 << int(Qt::AlignHCenter) << int(rtf::Align::Center)
        << false;
}

void TstFormatting::alignmentButtons()
{
    QFETCH(QByteArray, name);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, qtAlign);
    QFETCH(int, align);
    QFETCH(bool, changes);
    auto form = openBook();
    ParagraphEdit *edit = editor(form.get());
    TParagrafo *p = MainFormFixture::book(*form).listaParagrafi.byKey("1");
    // Three blocks, all centred, so every alignment button except centre makes a change.
    rtf::Document doc = rtf::Document::fromPlainText("zero\r\nuno\r\ndue");
    for (rtf::Paragraph &para : doc.paragraphs)
        para.align = rtf::Align::Center; // so that left is a change too
    p->stream = rtf::write(doc);
    // Reloads paragraph 1 into the editor from the stream just written.
    form->parts().session->showFirst();
    QVERIFY(button(form.get(), "btnCenter")->isChecked());

    QTextDocument *d = edit->document();
    QTextCursor c(d);
    // Placed one character into the first block. For rows 0 to 1 the selection runs from 1 in
    // "zero" to 7 in "uno", which starts at 5.
    c.setPosition(d->findBlockByNumber(from).position() + 1);
    if (to != from)
        c.setPosition(d->findBlockByNumber(to).position() + 2, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    button(form.get(), name.constData())->click();

    // Exactly one of the four alignment buttons may be down after the click.
    int down = 0;
    for (const char *b : {"btnLeft", "btnCenter", "btnJustify", "btnRight"})
        down += button(form.get(), b)->isChecked() ? 1 : 0;
    QCOMPARE(down, 1);
    QVERIFY(button(form.get(), name.constData())->isChecked());
    QCOMPARE(form->parts().document->isModified(), changes);
    // The CRLF-separated input comes back as three blocks joined by \n.
    QCOMPARE(edit->toPlainText(), QStringLiteral("zero\nuno\ndue"));
    form->parts().session->apply();
    const rtf::Document back = stored(form.get());
    QCOMPARE(back.paragraphs.size(), 3);
    for (int b = 0; b < 3; ++b) {
        // Only blocks from..to take the new alignment, and the rest stay centred. The "centre
        // again" row changes nothing and leaves the document unmodified.
        const bool touched = b >= from && b <= to;
        QCOMPARE(int(back.paragraphs.at(b).align), touched ? align : int(rtf::Align::Center));
        if (touched)
            QVERIFY(d->findBlockByNumber(b).blockFormat().alignment() & Qt::Alignment(qtAlign));
    }
}

void TstFormatting::barFollowsTheCaret()
{
    auto form = openBook();
    const QString font = otherFont(form.get());
    rtf::CharFormat heavy;
    heavy.font = font;
    heavy.halfPoints = 28;
    heavy.bold = true;
    heavy.underline = true;
    rtf::Paragraph first;
    // Paragraph 1 holds "plain " at 0-5, "heavy" at 6-10 and " end" at 11-14. Paragraph 2's
    // "altro" starts at 16, after the block separator at 15.
    first.runs = {{"plain ", rtf::CharFormat()}, {"heavy", heavy}, {" end", rtf::CharFormat()}};
    rtf::Paragraph second;
    second.align = rtf::Align::Right;
    second.runs = {{"altro", rtf::CharFormat()}};
    MainFormFixture::book(*form).listaParagrafi.byKey("1")->stream =
        rtf::write(rtf::Document{{first, second}});
    form->parts().session->showFirst();
    auto *fonts = control<QFontComboBox>(form.get(), "fontedit");
    auto *sizes = control<QComboBox>(form.get(), "fontsizeedit");
    const QPalette colour = button(form.get(), "fontcolor")->palette();
    const int formats = formatCount(form.get());
    const QVector<QTextFormat> textStyles = styles(form.get());
    QSignalSpy caption(form->parts().document,
                       &BookDocument::modifiedChanged); // the caption's mark

    struct Stop
    {
        int pos;
        QString font;
        QString size;
        bool bold, italic, underline;
        const char *align;
    };
    // If Arial is not installed, the font box is expected to show empty text.
    const QString arial = fonts->findText("Arial") >= 0 ? QStringLiteral("Arial") : QString();
    // The caret reads the character before it. Position 8 reads "a" and 10 reads "y" of heavy at
    // 14 points, position 2 reads plain text at 10 points, and 18 reads "l" of the right-aligned
    // altro.
    const Stop stops[] = {{8, font, "14", true, false, true, "btnLeft"},
                          {2, arial, "10", false, false, false, "btnLeft"},
                          {10, font, "14", true, false, true, "btnLeft"},
                          {18, arial, "10", false, false, false, "btnRight"}};
    for (const Stop &s : stops) {
        select(form.get(), s.pos, s.pos);
        QCOMPARE(fonts->currentText(), s.font);
        QCOMPARE(sizes->currentText(), s.size);
        QCOMPARE(button(form.get(), "btnBold")->isChecked(), s.bold);
        QCOMPARE(button(form.get(), "btnItalic")->isChecked(), s.italic);
        QCOMPARE(button(form.get(), "btnUnderline")->isChecked(), s.underline);
        QVERIFY(button(form.get(), s.align)->isChecked());
    }
    // A selection made with the mouse or the keys changes nothing either.
    QCOMPARE(formatCount(form.get()), formats);
    // The selection ends at 10, inside heavy, so the bar shows bold. The formats, the modified
    // flag and the colour button stay as they were.
    select(form.get(), 0, 10);
    QVERIFY(button(form.get(), "btnBold")->isChecked());
    // The frame format that a selection adds is filtered out by styles(), so the comparison checks
    // only character and block formats.
    QCOMPARE(styles(form.get()), textStyles);
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(caption.count(), 0);
    QCOMPARE(button(form.get(), "fontcolor")->palette(), colour);
}

void TstFormatting::badSizeIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    // Typed sizes that must be refused: trailing letters, a fraction, zero and a negative number.
    QTest::newRow("letters after digits") << "12x";
    QTest::newRow("fraction") << "10.5";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-4";
}

void TstFormatting::badSizeIsRefused()
{
    QFETCH(QString, typed);
    auto form = openBook();
    select(form.get(), kWordStart, kWordEnd);
    const int formats = formatCount(form.get());
    typeSize(form.get(), typed);
    QTest::keyClick(sizeBox(form.get()), Qt::Key_Return);
    QCOMPARE(m_dialogs->texts(), QStringList{"Dimensione del carattere non valida"});
    QVERIFY(m_dialogs->shown.first().icon == UserDialogs::Icon::Error);
    // After the refusal the box shows the text's 10 points again.
    QCOMPARE(sizeBox(form.get())->text(), QStringLiteral("10")); // the text's size again
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // Focus-out is sent directly. The refused size must not be reported a second time.
    QApplication::sendEvent(sizeBox(form.get()), &out);
    QCOMPARE(m_dialogs->texts().size(), 1); // leaving does not ask again
    QCOMPARE(formatCount(form.get()), formats);
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(formatAt(form.get(), kWordStart).fontPointSize(), 10.0);
}

void TstFormatting::leavingTheSizeBox()
{
    auto form = openBook();
    // Mixed sizes stay mixed when the box is only passed through.
    select(form.get(), 0, 3);
    // Leaves "uno" at 20 points and the rest at 10. Clearing the modified flag makes the
    // pass-through check below meaningful.
    typeSize(form.get(), "20");
    QTest::keyClick(sizeBox(form.get()), Qt::Key_Return);
    form->parts().document->setModified(false);
    select(form.get(), 0, kWordEnd);
    // With a mixed selection, entering and leaving the box without typing must apply no size.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(sizeBox(form.get()), &in);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(sizeBox(form.get()), &out);
    QCOMPARE(formatAt(form.get(), 0).fontPointSize(), 20.0);
    QCOMPARE(formatAt(form.get(), kWordStart).fontPointSize(), 10.0);
    QVERIFY(!form->parts().document->isModified());

    // A size typed and then left is applied.
    typeSize(form.get(), "12");
    QApplication::sendEvent(sizeBox(form.get()), &out);
    QCOMPARE(formatAt(form.get(), 0).fontPointSize(), 12.0);
    QCOMPARE(formatAt(form.get(), kWordStart).fontPointSize(), 12.0);
    QVERIFY(form->parts().document->isModified());
    QVERIFY(m_dialogs->texts().isEmpty());
}

RAMIFEX_WIDGET_TEST_MAIN(TstFormatting)
#include "tst_formatting.moc"
