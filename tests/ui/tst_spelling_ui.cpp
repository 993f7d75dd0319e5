// The spell-check's widgets on a plain QTextEdit: the underline never reaches the document (its
// RTF stays byte for byte the same, nothing counts as typing), and the context-menu entries.

#include "fakedialogs.h"
#include "testenv.h"

#include "core/spelling/spellchecker.h"
#include "ui/session/richtextbridge.h"
#include "ui/spelling/spellhighlighter.h"
#include "ui/spelling/spellmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

// The fixture dictionary knows: casa perché œuvre dell'uomo vai al porta spada drago la.
const char kRtf[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 vai al <2> la "
                    "{\\b spadda} e la {\\i portta}\\par il drago\\par}";

std::unique_ptr<SpellChecker> fixtureChecker(const QString &personal)
{
    // Every test gives its own personal word list in a fresh directory, so words added in one test
    // do not reach another.
    auto checker = std::make_unique<SpellChecker>(QStringList{testData("hunspell")}, personal);
    checker->setLanguage(SpellLanguage::Italian);
    return checker;
}

/** The underlined pieces of a block, as text. */
QStringList underlined(const QTextBlock &block)
{
    QStringList out;
    // Reads the block layout's formats, which are kept apart from the characters' own formats.
    // This is why an underline found here never shows up in the RTF.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            out << block.text().mid(r.start, r.length);
    return out;
}

/** The underlined words of every block, and what a fresh check of each block's text finds. */
QStringList underlinedEverywhere(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out << QString::number(b.position() + r.start) + ':' +
                           b.text().mid(r.start, r.length);
    return out;
}

QStringList misspeltEverywhere(const QTextDocument *doc, const SpellChecker &checker)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (const SpellWord &w : checker.misspelledWords(b.text(), LinkSymbols()))
            out << QString::number(b.position() + w.pos) + ':' + w.word;
    return out;
}

QPoint pointAt(QTextEdit &edit, int position)
{
    QTextCursor c(edit.document());
    c.setPosition(position);
    // The centre of the caret rectangle at `position`, used as the mouse point. It is only
    // meaningful while the edit is shown and that position is in view.
    return edit.cursorRect(c).center();
}

QStringList captions(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

class TstSpellingUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void underlineLeavesTheDocumentAlone();
    void menuEntries();
    void menuOnAKnownWord();
    void menuTakesTheWordAtTheMouse_data();
    void menuTakesTheWordAtTheMouse();
    void marksColouredNotStored();
    void longBlockFollowsEdits_data();
    void longBlockFollowsEdits();
};

void TstSpellingUi::underlineLeavesTheDocumentAlone()
{
    auto checker = fixtureChecker(TestEnv::current().makeDir("u") + "/words.txt");
    QTextEdit edit;
    QVERIFY(RichTextBridge::loadRtf(&edit, QString::fromLatin1(kRtf)));
    // The RTF before any highlighting, compared again after each change of the underline.
    const QString plain = RichTextBridge::saveRtf(&edit);
    QSignalSpy changed(edit.document(), &QTextDocument::contentsChanged);

    auto *highlighter = new SpellHighlighter(edit.document(), checker.get());
    QCoreApplication::processEvents(); // Qt queues a pass of its own
    const QTextBlock first = edit.document()->firstBlock();
    QCOMPARE(underlined(first), (QStringList{"spadda", "portta"}));
    // "il" is not in the fixture dictionary, so the second paragraph has one unknown word.
    QCOMPARE(underlined(first.next()), QStringList{"il"});
    QCOMPARE(RichTextBridge::saveRtf(&edit), plain);

    checker->ignore("il"); // highlights again at once
    QCOMPARE(underlined(first.next()), QStringList{});
    // Turning the check off removes every underline, and turning it back on restores the same
    // ones.
    highlighter->setEnabled(false);
    QCOMPARE(underlined(first), QStringList{});
    highlighter->setEnabled(true);
    QCOMPARE(underlined(first), (QStringList{"spadda", "portta"}));
    QCOMPARE(RichTextBridge::saveRtf(&edit), plain);
    // None of it was the author's typing.
    QCOMPARE(changed.count(), 0);
    QVERIFY(!edit.document()->isModified());
    QVERIFY(!edit.document()->isUndoAvailable());

    // Typing highlights the block it changes.
    QTextCursor c(first.next());
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText("o");
    QCOMPARE(underlined(first.next()), QStringList{"dragoo"});
}

void TstSpellingUi::menuEntries()
{
    FakeUserDialogs dialogs;
    auto checker = fixtureChecker(TestEnv::current().makeDir("m") + "/words.txt");
    QTextEdit edit;
    edit.resize(600, 200);
    edit.show();
    // The edit must be on screen so that caret rectangles, and thus pointAt, give real positions.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(RichTextBridge::loadRtf(&edit, QString::fromLatin1(kRtf)));
    new SpellHighlighter(edit.document(), checker.get());
    SpellMenu spell(&edit, checker.get());
    QSignalSpy replaced(&spell, &SpellMenu::wordReplaced);
    const int spadda = edit.toPlainText().indexOf("spadda");

    QMenu menu;
    menu.addAction("Copia");
    menu.addAction("Incolla");
    // The spell entries go in front of the menu's own "Copia" and "Incolla". The corrections come
    // first, then a separator, add, ignore and language, then a separator.
    spell.addEntries(&menu, pointAt(edit, spadda + 2));
    const QStringList entries = captions(menu);
    QCOMPARE(entries.first(), QStringLiteral("spada")); // corrections first
    QCOMPARE(entries.mid(entries.indexOf("-")),
             (QStringList{"-", "Aggiungi al dizionario", "Ignora", "Lingua: Italiano", "-", "Copia",
                          "Incolla"}));
    const QList<QAction *> languages =
        menu.findChild<QMenu *>(QStringLiteral("spellLanguage"))->actions();
    // The language submenu, found by its object name, has four entries. The first is checked and
    // enabled.
    QCOMPARE(languages.size(), 4); // British English after English
    QVERIFY(languages.at(0)->isChecked() && languages.at(0)->isEnabled());
    QVERIFY(languages.at(2)->text().startsWith("Inglese britannico"));
    QVERIFY(!languages.at(3)->isEnabled()); // no Spanish in the fixture: the package is named
    QVERIFY(languages.at(3)->text().contains("hunspell-es"));

    // A correction keeps the word's bold and is one undo step.
    menu.actions().first()->trigger();
    QCOMPARE(replaced.count(), 1);
    QVERIFY(edit.toPlainText().startsWith("vai al <2> la spada e la portta"));
    QTextCursor c(edit.document());
    c.setPosition(spadda + 2);
    // A position inside the replaced word still has bold weight, so the correction keeps the
    // word's formatting.
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    edit.document()->undo();
    QVERIFY(edit.toPlainText().startsWith("vai al <2> la spadda e"));

    // "Aggiungi al dizionario" writes the personal list; the word is no longer underlined.
    const int portta = edit.toPlainText().indexOf("portta");
    QMenu second;
    spell.addEntries(&second, pointAt(edit, portta + 1));
    // The add action is found by object name, as its place in the menu depends on how many
    // corrections there are.
    second.findChild<QAction *>(QStringLiteral("spellAddWord"))->trigger();
    QVERIFY(checker->personalWords().contains("portta"));
    QCOMPARE(underlined(edit.document()->firstBlock()), QStringList{"spadda"});
    QVERIFY(dialogs.shown.isEmpty());

    // A personal list that cannot be written is reported.
    auto blocked = std::make_unique<SpellChecker>(
        QStringList{testData("hunspell")},
        writeBytes(TestEnv::current().makeDir("b") + "/file", "x") + "/words.txt");
    blocked->setLanguage(SpellLanguage::Italian);
    SpellMenu blockedMenu(&edit, blocked.get());
    QMenu third;
    blockedMenu.addEntries(&third, pointAt(edit, spadda + 1));
    third.findChild<QAction *>(QStringLiteral("spellAddWord"))->trigger();
    // Only the one error dialog is shown. The earlier add in this test left no dialog.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().icon, UserDialogs::Icon::Error);
    QVERIFY(dialogs.shown.first().text.contains("Impossibile salvare il dizionario personale"));
}

void TstSpellingUi::menuOnAKnownWord()
{
    auto checker = fixtureChecker(TestEnv::current().makeDir("k") + "/words.txt");
    QTextEdit edit;
    edit.resize(600, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText("vai al drago");
    SpellMenu spell(&edit, checker.get());
    QMenu menu;
    menu.addAction("Copia");
    // Position 9 lies inside "drago", a known word. The menu then gets only the language entry and
    // a separator, with no corrections and no ignore.
    spell.addEntries(&menu, pointAt(edit, 9));
    QCOMPARE(captions(menu), (QStringList{"Lingua: Italiano", "-", "Copia"}));
    QVERIFY(!menu.findChild<QAction *>(QStringLiteral("spellIgnore")));
}

void TstSpellingUi::menuTakesTheWordAtTheMouse_data()
{
    QTest::addColumn<int>("repeat"); // copies of the line before the one clicked in
    QTest::addColumn<int>("offset"); // from the start of "spadda" in the line clicked in
    QTest::addColumn<bool>("offered");
    QTest::newRow("inside the word") << 0 << 2 << true;
    // Position 6 is just past the last letter of "spadda", and the word still counts as the one
    // under the mouse.
    QTest::newRow("just after it") << 0 << 6 << true;
    QTest::newRow("on the word after it") << 0 << 8 << false;
    // With 200 copies of the line before it, the clicked line sits at the end of one long block.
    QTest::newRow("inside, in a long block") << 200 << 3 << true;
    QTest::newRow("on a known word, in a long block") << 200 << -4 << false;
}

void TstSpellingUi::menuTakesTheWordAtTheMouse()
{
    QFETCH(int, repeat);
    QFETCH(int, offset);
    QFETCH(bool, offered);
    auto checker = fixtureChecker(TestEnv::current().makeDir("w") + "/words.txt");
    QTextEdit edit;
    edit.resize(600, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const QString line = "vai al <2> la spadda e la porta. ";
    edit.setPlainText(line.repeated(repeat) + line);
    // The last "spadda" is in the line that is clicked in.
    const int at = int(edit.toPlainText().lastIndexOf("spadda")) + offset;
    QTextCursor c(edit.document());
    c.setPosition(at);
    edit.setTextCursor(c);
    // Moving the caret there and scrolling it into view keeps the mouse point inside the viewport,
    // even in the long block.
    edit.ensureCursorVisible();
    SpellMenu spell(&edit, checker.get());
    QMenu menu;
    spell.addEntries(&menu, pointAt(edit, at));
    // The correction "spada" leads the menu only when "spadda" is the word taken.
    QCOMPARE(menu.actions().first()->text() == "spada", offered);
    QCOMPARE(menu.findChild<QAction *>(QStringLiteral("spellIgnore")) != nullptr, offered);
}

void TstSpellingUi::marksColouredNotStored()
{
    QTextEdit edit;
    edit.setPlainText("Prendi @+chiave@ e @?chiave@ vai al <2>; @+@ e mario@casa.it");
    const QString rtf = RichTextBridge::saveRtf(&edit);
    // Runs without a checker, so only the marks are styled.
    auto *highlighter = new SpellHighlighter(edit.document(), nullptr);
    highlighter->setEnabled(false); // the colours do not depend on the spell-check
    QStringList coloured;
    QStringList dotted;
    const QTextBlock block = edit.document()->firstBlock();
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        const QString piece = block.text().mid(r.start, r.length);
        if (r.format.hasProperty(QTextFormat::ForegroundBrush))
            coloured << piece;
        if (r.format.underlineStyle() == QTextCharFormat::DotLine)
            dotted << piece;
    }
    QCOMPARE(coloured, (QStringList{"@+chiave@", "@?chiave@"}));
    QCOMPARE(dotted, QStringList{"@+@"});
    // Colours and dots, like the underline, reach neither the RTF nor the undo stack.
    QCOMPARE(RichTextBridge::saveRtf(&edit), rtf);
    QVERIFY(!edit.document()->isUndoAvailable());
}

void TstSpellingUi::longBlockFollowsEdits_data()
{
    // An edit near the middle of a long block: at `offset` from the occurrence of `anchor`
    // nearest the middle, `remove` characters taken away, then `typed` typed a key at a time.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QString>("typed");
    // Typing "x" into "porta" at offset 3 makes "porxta", which must become underlined.
    QTest::newRow("a known word misspelt") << "porta" << 3 << 0 << "x";
    QTest::newRow("an unknown word mended") << "spadda" << 4 << 1 << "";
    // Taking away the blank after "vai" makes "vaial".
    QTest::newRow("a blank joins two words") << "vai al" << 3 << 1 << "";
    QTest::newRow("a blank splits a word") << "spadda" << 3 << 0 << " ";
    QTest::newRow("unknown words pasted") << "casa" << 0 << 0 << "portta e spadda, ";
    QTest::newRow("the word after an apostrophe") << "dell'uomo" << 5 << 1 << "";
    QTest::newRow("a word becomes an address") << "spadda" << 6 << 0 << "@casa";
    QTest::newRow("a word becomes a dotted name") << "drago" << 6 << 0 << "x";
    QTest::newRow("a link symbol typed") << "casa" << 0 << 0 << "<";
    QTest::newRow("a link symbol taken away") << "<2>" << 2 << 1 << "";
    QTest::newRow("a link's text becomes a word") << "<2>" << 1 << 1 << "portta";
    QTest::newRow("brackets lose their blank") << "<la spadda>" << 3 << 1 << "";
    QTest::newRow("brackets get a blank") << "<2>" << 1 << 0 << "la ";
    QTest::newRow("a line break") << "spadda" << 3 << 0 << QString(QChar::LineSeparator);
    QTest::newRow("a new paragraph") << "porta" << 2 << 0 << "\n";
    // The first "\n" past the middle of the first line is the break between the two blocks.
    // Removing it joins them into one longer block.
    QTest::newRow("two paragraphs made one") << "\n" << 0 << 1 << "";
    QTest::newRow("a mark typed around unknown words") << "casa" << 0 << 0 << "@+spadda portta@ ";
    QTest::newRow("a mark's closing sign taken away") << "@*portta@" << 8 << 1 << "";
}

void TstSpellingUi::longBlockFollowsEdits()
{
    QFETCH(QString, anchor);
    QFETCH(int, offset);
    QFETCH(int, remove);
    QFETCH(QString, typed);
    auto checker = fixtureChecker(TestEnv::current().makeDir("l") + "/words.txt");
    QTextEdit edit;
    // Long blocks are read again only around a change: what they show must be what reading
    // them whole shows.
    QString line;
    // At least three times kLongBlock, so the edit in the middle lies well away from both ends of
    // the block.
    while (line.size() < 3 * SpellHighlighter::kLongBlock)
        line += "vai al <2> la spadda e la porta, drago. dell'uomo <la spadda> casa <portta> "
                "@*portta@ ";
    edit.setPlainText(line + '\n' + line);
    new SpellHighlighter(edit.document(), checker.get());
    // Confirms that the first block really is long enough for partial re-reading.
    QVERIFY(edit.document()->firstBlock().length() > SpellHighlighter::kLongBlock);
    QCOMPARE(underlinedEverywhere(edit.document()), misspeltEverywhere(edit.document(), *checker));

    // Block breaks become "\n", so a "\n" anchor finds them and the final comparison uses the same
    // form.
    const QString all = edit.toPlainText().replace(QChar::ParagraphSeparator, '\n');
    // Searching from half a line length finds the anchor's first occurrence past the middle of the
    // first block.
    const int at = int(all.indexOf(anchor, line.size() / 2)) + offset;
    QTextCursor c(edit.document());
    c.setPosition(at);
    c.setPosition(at + remove, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // One insert per character, as typing would make, so the block is checked again after each
    // key.
    for (const QChar ch : typed)
        c.insertText(QString(ch));
    // The text must have changed, unless characters were only removed.
    QVERIFY(edit.toPlainText() != all || typed.isEmpty());
    QCOMPARE(underlinedEverywhere(edit.document()), misspeltEverywhere(edit.document(), *checker));

    // Taken back, as typed: the block is as it was.
    for (int i = 0; i < typed.size(); ++i)
        c.deletePreviousChar();
    c.insertText(all.mid(at, remove));
    QCOMPARE(edit.toPlainText().replace(QChar::ParagraphSeparator, '\n'), all);
    QCOMPARE(underlinedEverywhere(edit.document()), misspeltEverywhere(edit.document(), *checker));
}

RAMIFEX_WIDGET_TEST_MAIN(TstSpellingUi)
#include "tst_spelling_ui.moc"
