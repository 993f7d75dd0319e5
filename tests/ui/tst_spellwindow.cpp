// The spell-check in the real main window: the underline in the paragraph editor (never on link
// notation, never in the stored RTF), the context menu's spelling entries, the book's language
// from its text and from the author's choice, missing dictionaries, and the check window.

#include "mainformfixture.h"

#include "core/spelling/spellchecker.h"
#include "ui/check/checkfindingsmodel.h"
#include "ui/check/checkform.h"
#include "ui/editor/paragraphedit.h"
#include "ui/settings/configform.h"
#include "ui/spelling/editorspelling.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// The fixture's Italian dictionary knows: casa perché œuvre dell'uomo vai al porta spada drago la.
const QString kItalianBook = QStringLiteral("1|vai al <2> la spadda");

/** The underlined pieces of the editor's first block. */
QStringList underlined(TmainForm &form)
{
    const QTextBlock block = form.parts().editor->textEdit()->document()->firstBlock();
    QStringList out;
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            out << block.text().mid(r.start, r.length);
    return out;
}

QStringList captions(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

/** Right-clicks the editor on the word that starts with `word`; the menu stays open. */
QMenu *openContextMenu(TmainForm &form, const QString &word)
{
    ParagraphEdit *edit = form.parts().editor->textEdit();
    QTextCursor c(edit->document());
    c.setPosition(int(edit->toPlainText().indexOf(word)) + 1);
    Q_EMIT edit->customContextMenuRequested(edit->cursorRect(c).center());
    return form.parts().editor->contextMenu();
}

/** Chooses a language in a menu filled when shown. */
void choose(QMenu *menu, int language)
{
    Q_EMIT menu->aboutToShow();
    menu->actions().at(language)->trigger();
}

/** The preferences' spell-check box set to `on`, then OK. */
void setSpellCheck(TmainForm &form, bool on)
{
    QTimer::singleShot(0, [on] {
        auto *dialog = qobject_cast<Tconfigform *>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("the preferences are not shown modally");
        control<QCheckBox>(dialog, "controlloortografico")->setChecked(on);
        control<QPushButton>(dialog, "okbtn")->click();
    });
    action(&form, "Preferenze1")->trigger();
}

/** A dictionary folder with the fixture's Italian and a small English one. */
QString italianAndEnglish()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("dicts"));
    for (const char *ext : {".aff", ".dic"})
        QFile::copy(testData(QStringLiteral("hunspell/it_IT")) + QLatin1String(ext),
                    dir + QStringLiteral("/it_IT") + QLatin1String(ext));
    writeBytes(dir + QStringLiteral("/en_US.aff"), "SET UTF-8\n");
    writeBytes(dir + QStringLiteral("/en_US.dic"), "4\nthe\ndoor\nopen\nto\n");
    return dir;
}

} // namespace

class TstSpellWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void underlineSparesLinksAndStoredRtf();
    void contextMenuPutsSuggestionsFirst();
    void addedWordStaysKnownInTheNextRun();
    void languageFromTextAndFromTheAuthor();
    void missingDictionaryIsNamedOnce();
    void checkWindowListsSpelling();

private:
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstSpellWindow::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
    QFile::remove(SpellChecker::defaultPersonalFile());
}

void TstSpellWindow::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
    qunsetenv("RAMIFEX_DICTIONARIES");
}

void TstSpellWindow::underlineSparesLinksAndStoredRtf()
{
    auto form = start({writeSimpleBook("u.rfx", {kItalianBook})});
    QCOMPARE(underlined(*form), QStringList{"spadda"}); // not "<2>", nor its number

    Book &b = book(*form);
    form->parts().session->apply();
    const QString stored = paragraph(b, 1)->stream;
    QVERIFY(stored.contains("spadda"));

    form->parts().document->setModified(false); // the file held no RTF: the first apply wrote it
    setSpellCheck(*form, false);
    QCOMPARE(underlined(*form), QStringList{});
    form->parts().session->apply();
    QCOMPARE(paragraph(b, 1)->stream, stored);

    setSpellCheck(*form, true);
    QCOMPARE(underlined(*form), QStringList{"spadda"});
    form->parts().session->apply();
    QCOMPARE(paragraph(b, 1)->stream, stored);
    // Highlighting is no typing.
    QVERIFY(!form->parts().document->isModified());
}

void TstSpellWindow::contextMenuPutsSuggestionsFirst()
{
    auto form = start({writeSimpleBook("m.rfx", {kItalianBook})});
    QVERIFY(showActive(form.get()));
    const QStringList own = captions(*form->parts().editor->contextMenu());
    const QStringList spelling{"spada", "-", "Aggiungi al dizionario", "Ignora", "Lingua: Italiano",
                               "-"};
    // Opened twice: the entries of the first opening do not pile up.
    for (int i = 0; i < 2; ++i) {
        QMenu *menu = openContextMenu(*form, "spadda");
        QCOMPARE(captions(*menu), spelling + own);
        menu->hide();
    }
    // On a known word only the language stands above the editor's own entries.
    QMenu *menu = openContextMenu(*form, "vai");
    QCOMPARE(captions(*menu), QStringList({"Lingua: Italiano", "-"}) + own);
    menu->hide();

    // A suggestion replaces the word as typing would.
    menu = openContextMenu(*form, "spadda");
    menu->actions().first()->trigger();
    QCOMPARE(form->parts().editor->textEdit()->toPlainText(),
             QStringLiteral("vai al <2> la spada"));
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(underlined(*form), QStringList{});
}

void TstSpellWindow::addedWordStaysKnownInTheNextRun()
{
    const QString path = writeSimpleBook("a.rfx", {kItalianBook});
    {
        auto form = start({path});
        QVERIFY(showActive(form.get()));
        QMenu *menu = openContextMenu(*form, "spadda");
        menu->findChild<QAction *>(QStringLiteral("spellAddWord"))->trigger();
        QCOMPARE(underlined(*form), QStringList{});
    }
    QCOMPARE(readBytes(SpellChecker::defaultPersonalFile()), QByteArray("spadda\n"));
    auto form = start({path});
    QCOMPARE(underlined(*form), QStringList{});
}

void TstSpellWindow::languageFromTextAndFromTheAuthor()
{
    qputenv("RAMIFEX_DICTIONARIES", italianAndEnglish().toLocal8Bit());
    const QString path = writeSimpleBook("l.rfx", {"1|open the door <2>, la spada"});
    auto form = start({path});
    auto *button = control<QToolButton>(form.get(), "linguabtn");
    // Found from the text: most of its words are English.
    QCOMPARE(underlined(*form), (QStringList{"la", "spada"}));
    QCOMPARE(button->text(), QStringLiteral("Inglese"));
    QCOMPARE(form->parts().document->profile().language, QString());

    // The author's choice, from the View menu, highlights again at once and is kept.
    choose(control<QMenu>(form.get(), "Linguaortografia1"), 0);
    QCOMPARE(underlined(*form), (QStringList{"open", "the", "door"}));
    QCOMPARE(button->text(), QStringLiteral("Italiano"));
    QVERIFY(!form->parts().document->isModified());
    form.reset();
    form = start({path});
    QCOMPARE(underlined(*form), (QStringList{"open", "the", "door"}));

    // The status bar's button does the same.
    choose(control<QToolButton>(form.get(), "linguabtn")->menu(), 1);
    QCOMPARE(underlined(*form), (QStringList{"la", "spada"}));
    QCOMPARE(form->parts().document->profile().language, QStringLiteral("en"));
}

void TstSpellWindow::missingDictionaryIsNamedOnce()
{
    qputenv("RAMIFEX_DICTIONARIES", TestEnv::current().makeDir("none").toLocal8Bit());
    const QString path = writeSimpleBook("n.rfx", {kItalianBook, "2|la portta"});
    auto form = start({path});
    QVERIFY(showActive(form.get()));
    auto *notice = control<QLabel>(form.get(), "dizionariolabel");
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().contains("hunspell-it"), qPrintable(notice->text()));
    // Beside the book's path, not over it.
    QVERIFY(control<QLabel>(form.get(), "InspectorPanel1")->isVisible());
    QCOMPARE(underlined(*form), QStringList{});

    // The editor works as before, and the notice is not repeated.
    notice->hide();
    form->parts().editor->textEdit()->insertPlainText("casa ");
    form->parts().session->apply();
    QVERIFY(paragraph(book(*form), 1)->testo.startsWith("casa "));
    QVERIFY(form->parts().files->openPath(path));
    QVERIFY(!notice->isVisible());
}

void TstSpellWindow::checkWindowListsSpelling()
{
    auto form = start({writeSimpleBook("c.rfx", {kItalianBook, "2|la portta"})});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>(QStringLiteral("checkForm"));
    QVERIFY(check);
    const auto spellingRows = [check] {
        QStringList out;
        const CheckFindingsModel *model = check->findingsModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString message =
                model->index(row, CheckFindingsModel::ColMessage).data().toString();
            if (message.startsWith("Parole sconosciute"))
                out << model->index(row, CheckFindingsModel::ColParagraph).data().toString() +
                           QLatin1Char(' ') + message;
        }
        out.sort();
        return out;
    };
    QCOMPARE(spellingRows(), QStringList{}); // off at first

    QSignalSpy shown(form->parts().checks, &CheckCommand::spellingShown);
    control<QCheckBox>(check, "ortografiacheck")->setChecked(true);
    QVERIFY(shown.wait());
    QCOMPARE(spellingRows(),
             (QStringList{"1 Parole sconosciute: spadda", "2 Parole sconosciute: portta"}));

    // Double-click goes to the paragraph, as for every finding.
    QVERIFY(showActive(check));
    QTableView *view = check->findingsView();
    int row = 0;
    while (!check->findingsModel()
                ->index(row, CheckFindingsModel::ColMessage)
                .data()
                .toString()
                .contains("portta"))
        ++row;
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(form->parts().session->current(), 2);

    control<QCheckBox>(check, "ortografiacheck")->setChecked(false);
    QCOMPARE(spellingRows(), QStringList{});
}

RAMIFEX_WIDGET_TEST_MAIN(TstSpellWindow)
#include "tst_spellwindow.moc"
