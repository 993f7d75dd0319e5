// The preferences dialog: filled from the settings, applied in order on OK, refused entries,
// the language switch of every window, and the font rewrite of the whole book.

#include "mainformfixture.h"

#include "core/i18n/translator.h"
#include "ui/editor/paragraphedit.h"
#include "ui/import/importform.h"
#include "ui/settings/configform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace MainFormFixture;

namespace {

/** Runs `act` on the preferences once shown; `act` closes them (OK or Cancel). */
void whenShown(const std::function<void(Tconfigform *)> &act)
{
    // `trigger()` blocks in the dialog's modal loop. The zero-delay timer therefore runs `act`
    // only once that loop is running and the dialog is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<Tconfigform *>(QApplication::activeModalWidget());
        // Without a modal preferences dialog there is nothing to act on, and waiting would hang
        // the run, so the run stops at once.
        if (!form)
            qFatal("the preferences are not shown modally");
        act(form);
        // A check failing inside `act` returns from it early. Rejecting any dialog still open lets
        // `trigger()` return in that case too.
        if (form->isVisible())
            form->reject(); // a refused OK leaves the dialog open
    });
}

// Shorter name for `control` when looking up widgets inside the dialog.
template <typename T> T *child(QWidget *form, const char *name)
{
    return control<T>(form, name);
}

QString configText()
{
    // The saved settings file under the test home, read as Latin-1. Tests look for exact lines or
    // compare the whole text before and after.
    return QString::fromLatin1(readBytes(TestEnv::current().home() + "/config.ini"));
}

} // namespace

class TstPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openingShowsTheSettings();
    void confirmingAppliesAndSaves();
    void cancelKeepsEverything();
    void refusedBeforeAnythingChanges_data();
    void refusedBeforeAnythingChanges();
    void symbolsChangeWithoutABook();
    void languageSwitchRetranslatesEveryWindow();
    void hiddenDialogsOfOtherFeaturesFollow();
    void fontRewriteOfEveryParagraph();
    void fontRewriteOfAnEmptyBook();
    void graphvizBrowse();
    void standardFontIsShownWhenNotInstalled();

private:
    // Created in `init` and deleted in `cleanup`. Tests read the shown messages from it and set
    // the file paths it returns.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstPreferences::init()
{
    m_dialogs = new FakeUserDialogs;
    // GRAPHVIZ_TYPE=1 is shown as "blockgraph" checked and AUTOSTART_JPG=0 as "autostartjpg"
    // unchecked. Keys not written here, such as the Y size, are shown with their defaults (40).
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nGRAPHVIZ_X_DIM=55\r\nGRAPHVIZ_TYPE=1\r\n"
                "AUTOSTART_JPG=0\r\nDefaultFontSize=14\r\nAUTOSAVE_SECONDS=90\r\n");
    // The translator is shared across tests. Resetting it to language 0 makes every test start
    // with the Italian texts it compares against.
    Translator::instance().setLanguage(0);
}

void TstPreferences::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void TstPreferences::openingShowsTheSettings()
{
    auto form = start();
    // Set only when every check in the lambda passed. A failed check returns from the lambda early
    // and leaves this false.
    bool checked = false;
    whenShown([&](Tconfigform *dialog) {
        QCOMPARE(dialog->windowTitle(), "Preferenze");
        QVERIFY(child<QCheckBox>(dialog, "blockgraph")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "autostartjpg")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "autostartrtf")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "gvx")->value(), 55);
        QCOMPARE(child<QSpinBox>(dialog, "gvy")->value(), 40);
        QCOMPARE(child<QSpinBox>(dialog, "autosaveedit")->value(), 90);
        QCOMPARE(child<QSpinBox>(dialog, "autosaveedit")->maximum(), 3600);
        auto *pairs = child<QComboBox>(dialog, "separatorilink");
        QCOMPARE(pairs->count(), 5);
        QCOMPARE(pairs->itemText(0), "()");
        QCOMPARE(pairs->currentText(), "<>");
        QCOMPARE(child<QComboBox>(dialog, "fontsizeedit")->currentText(), "14");
        QVERIFY(!child<QCheckBox>(dialog, "applyfontCB")->isChecked());
        // The "lit" property marks the flag of the language in use, here 0, the Italian one.
        QVERIFY(child<QLabel>(dialog, "image_ita")->property("lit").toBool());
        QVERIFY(!child<QLabel>(dialog, "Image_eng")->property("lit").toBool());
        QVERIFY(!child<QLabel>(dialog, "image_ita")->pixmap().isNull());
        checked = true;
    });
    action(form.get(), "Preferenze1")->trigger();
    QVERIFY(checked);
}

void TstPreferences::confirmingAppliesAndSaves()
{
    auto form = start();
    whenShown([](Tconfigform *dialog) {
        child<QCheckBox>(dialog, "autostartjpg")->setChecked(true);
        child<QCheckBox>(dialog, "blockgraph")->setChecked(false);
        child<QSpinBox>(dialog, "gvy")->setValue(70);
        child<QSpinBox>(dialog, "autosaveedit")->setValue(0);
        child<QLineEdit>(dialog, "graphvizEdit")->setText("/opt/dot");
        child<QComboBox>(dialog, "fontsizeedit")->setEditText("16");
        // OK applies the entries and closes the dialog, which lets `trigger()` return.
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    const TConfig &c = form->settings().get().config;
    QVERIFY(c.autostartjpg);
    // Unchecking "blockgraph" stores graph type 0, saved as GRAPHVIZ_TYPE=0.
    QCOMPARE(c.graph_type, 0);
    QCOMPARE(c.graphydim, 70);
    QCOMPARE(c.autosave_seconds, 0);
    QCOMPARE(c.graphvizdir, "/opt/dot");
    QCOMPARE(form->settings().get().LastFontStyle.size, 16);
    const QString saved = configText();
    for (const char *line : {"AUTOSTART_JPG=1", "GRAPHVIZ_TYPE=0", "GRAPHVIZ_Y_DIM=70",
                             "GRAPHVIZ=/opt/dot", "DefaultFontSize=16"})
        QVERIFY2(saved.contains(line), line);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstPreferences::cancelKeepsEverything()
{
    auto form = start();
    const QString before = configText();
    whenShown([](Tconfigform *dialog) {
        // Choosing a language lights its flag at once inside the dialog. The exit button must
        // still discard it together with the other edits.
        dialog->chooseLanguage(1);
        QVERIFY(child<QLabel>(dialog, "Image_eng")->property("lit").toBool());
        child<QSpinBox>(dialog, "gvx")->setValue(99);
        child<QPushButton>(dialog, "exitbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    QCOMPARE(form->settings().get().config.language, 0);
    QCOMPARE(form->settings().get().config.graphxdim, 55);
    // Nothing was written, so the settings file is byte for byte what it was.
    QCOMPARE(configText(), before);
    // the next opening lights the language in use
    bool lit = false;
    whenShown([&](Tconfigform *dialog) {
        lit = child<QLabel>(dialog, "image_ita")->property("lit").toBool();
        // The lambda closes the dialog itself here.
        dialog->reject();
    });
    action(form.get(), "Preferenze1")->trigger();
    QVERIFY(lit);
}

void TstPreferences::refusedBeforeAnythingChanges_data()
{
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("bookOpen");
    QTest::addColumn<QString>("message");
    // An empty pair is not among the items, so `findText` gives -1 and `setCurrentIndex(-1)`
    // leaves no symbols selected.
    QTest::newRow("no symbols selected") << ""
                                         << "12" << false << "Selezionare i simboli di link!";
    QTest::newRow("size not a number") << "<>"
                                       << "12a" << false << "Dimensione del carattere non valida";
    QTest::newRow("size with decimals") << "<>"
                                        << "10.5" << false << "Dimensione del carattere non valida";
    // A valid pair is refused while a book is open, since its links use the current symbols.
    QTest::newRow("symbols of an open book")
        << "[]"
        << "12" << true << "Chiudere il libro prima di cambiare i simboli di link!";
}

void TstPreferences::refusedBeforeAnythingChanges()
{
    QFETCH(QString, pair);
    QFETCH(QString, size);
    QFETCH(bool, bookOpen);
    QFETCH(QString, message);
    const QString book = writeSimpleBook("refused.rfx", {"1|vai al <2>", "2|fine"});
    auto form = start(bookOpen ? QStringList{book} : QStringList{});
    const QString before = configText();
    bool stayedOpen = false;
    whenShown([&](Tconfigform *dialog) {
        auto *pairs = child<QComboBox>(dialog, "separatorilink");
        pairs->setCurrentIndex(pairs->findText(pair));
        child<QComboBox>(dialog, "fontsizeedit")->setEditText(size);
        // A valid value is set too. It must stay unapplied, since a refused OK changes nothing.
        child<QSpinBox>(dialog, "gvx")->setValue(12);
        child<QPushButton>(dialog, "okbtn")->click();
        // Read inside the lambda, before `whenShown` rejects the dialog still open.
        stayedOpen = dialog->isVisible();
    });
    action(form.get(), "Preferenze1")->trigger();
    QVERIFY(stayedOpen);
    // Exactly one message is shown, the one for the refused entry.
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(form->settings().get().config.graphxdim, 55);
    QCOMPARE(form->settings().get().config.link_in, QChar('<'));
    QCOMPARE(configText(), before);
    // The open book's links keep their angle brackets.
    if (bookOpen)
        QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, "vai al <2>");
}

void TstPreferences::symbolsChangeWithoutABook()
{
    auto form = start();
    whenShown([](Tconfigform *dialog) {
        auto *pairs = child<QComboBox>(dialog, "separatorilink");
        pairs->setCurrentIndex(pairs->findText("[]"));
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    QCOMPARE(form->settings().get().config.link_in, QChar('['));
    QCOMPARE(form->settings().get().config.link_out, QChar(']'));
    // Both symbols are saved as consecutive lines of the settings file.
    QVERIFY(configText().contains("link_in=[\r\nlink_out=]"));
}

void TstPreferences::languageSwitchRetranslatesEveryWindow()
{
    auto form = start();
    // Both windows exist hidden as children of the main window before they are ever shown.
    auto *import = form->findChild<Timportform *>("importform");
    auto *prefs = form->findChild<Tconfigform *>("configform");
    QVERIFY(import && prefs);
    QCOMPARE(import->windowTitle(), "Importa da testo");
    whenShown([](Tconfigform *dialog) {
        // Clicking the English flag selects language 1 before OK is pressed.
        QTest::mouseClick(child<QLabel>(dialog, "Image_eng"), Qt::LeftButton);
        QCOMPARE(dialog->language(), 1);
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    QCOMPARE(form->settings().get().config.language, 1);
    QVERIFY(configText().contains("language=1"));
    QCOMPARE(action(form.get(), "Salva1")->text(), "&Save");
    QCOMPARE(import->windowTitle(), "Import from text");
    QCOMPARE(child<QPushButton>(import, "Start")->text(), "Start");
    QCOMPARE(child<QPushButton>(import, "clearbtn")->text(), "Clear list");
    QCOMPARE(prefs->windowTitle(), "Preferences");
    QCOMPARE(child<QLabel>(form.get(), "visitalabel")->text(),
             "Want to know all about gamebooks? Visit...");
    QCOMPARE(control<QLineEdit>(form.get(), "cercaEdit")->placeholderText(), "Search");

    // and back
    whenShown([](Tconfigform *dialog) {
        // Switching back restores the Italian texts in the same hidden window.
        dialog->chooseLanguage(0);
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    QCOMPARE(import->windowTitle(), "Importa da testo");
    QCOMPARE(child<QPushButton>(import, "Start")->text(), "Avvia");
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstPreferences::hiddenDialogsOfOtherFeaturesFollow()
{
    auto form = start();
    // a dialog the main window owns but this feature does not know, never shown
    auto *other = new QDialog(form.get());
    other->setObjectName("formAltro");
    auto *title = new QLabel("TITOLOOOOO", other);
    title->setObjectName("titololabel");
    title->hide();
    auto *button = new QPushButton("Scambia", other);
    button->setObjectName("scambiabtn");

    const QString dir = TestEnv::current().makeDir("languages");
    writeBytes(dir + "/eng.lng", "mainForm.formAltro.titololabel.Caption=Block operations\r\n"
                                 "mainForm.formAltro.scambiabtn.Caption=Swap\r\n");
    // The old directory is restored after the dialog closes, so later tests read their usual
    // language files.
    const QString oldDir = Translator::instance().langDir();
    Translator::instance().setLangDir(dir);
    whenShown([](Tconfigform *dialog) {
        dialog->chooseLanguage(1);
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    Translator::instance().setLangDir(oldDir);
    // The dialog takes the translated texts while staying hidden. The test expects the titololabel
    // entry to become its window title.
    QVERIFY(other->isHidden());
    QCOMPARE(other->windowTitle(), "Block operations");
    QCOMPARE(button->text(), "Swap");
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstPreferences::fontRewriteOfEveryParagraph()
{
    const QString book = writeSimpleBook("fonts.rfx", {"1|vai al <2>", "2|vai al <3>", "3|fine"});
    auto form = start({book});
    // Paragraph 2 is opened, and " ora" is typed without applying it.
    form->parts().session->goTo("2");
    // typing not yet applied is rewritten with the rest
    auto *editor = control<ParagraphEdit>(form.get(), "paragrafoedit");
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(" ora");
    auto *bar = control<QProgressBar>(form.get(), "ProgressBar1");
    QList<int> progress;
    connect(bar, &QProgressBar::valueChanged, [&](int v) { progress << v; });
    // Cleared, so the check after the rewrite shows that the rewrite itself marked the document
    // modified.
    form->parts().document->setModified(false);

    form->parts().font->rewrite("Courier New", 12);
    // Three paragraphs step the bar from 0 by a third each time: 0, 33, 67, 100.
    QCOMPARE(progress, (QList<int>{0, 33, 67, 100}));
    for (int i = 0; i < 3; ++i) {
        const QString stream = MainFormFixture::book(*form).listaParagrafi.at(i)->stream;
        // RTF gives sizes in half points, so 12 points appears as \fs24 and the old Arial font is
        // gone from every paragraph.
        QVERIFY2(stream.contains("Courier New") && stream.contains("\\fs24"), qPrintable(stream));
        QVERIFY(!stream.contains("Arial"));
    }
    QCOMPARE(paragraph(MainFormFixture::book(*form), 2)->testo, "vai al <3> ora");
    QVERIFY(form->parts().document->isModified());
    // After the rewrite the editor is shown again and the progress panel is hidden. The window
    // stays on paragraph 2 with the typed text kept.
    QVERIFY(editor->isVisible() || !editor->isHidden());
    QVERIFY(control<QWidget>(form.get(), "ElabPanel")->isHidden());
    QCOMPARE(form->findChild<NumberField *>("numeroedit")->value(), 2);
    QVERIFY(editor->toPlainText().endsWith(" ora"));
    QCOMPARE(m_dialogs->texts(), QStringList{"Processo concluso"});

    // the same font again changes nothing
    form->parts().document->setModified(false);
    // A second rewrite with the same font and size leaves the document unmodified.
    form->parts().font->rewrite("Courier New", 12);
    QVERIFY(!form->parts().document->isModified());
}

void TstPreferences::fontRewriteOfAnEmptyBook()
{
    auto form = start();
    whenShown([](Tconfigform *dialog) {
        // With no book open the rewrite runs over zero paragraphs. It still reports completion and
        // marks nothing modified.
        child<QCheckBox>(dialog, "applyfontCB")->setChecked(true);
        child<QPushButton>(dialog, "okbtn")->click();
    });
    action(form.get(), "Preferenze1")->trigger();
    QVERIFY(!control<ParagraphEdit>(form.get(), "paragrafoedit")->isHidden());
    QVERIFY(control<QWidget>(form.get(), "ElabPanel")->isHidden());
    QCOMPARE(m_dialogs->texts(), QStringList{"Processo concluso"});
    QVERIFY(!form->parts().document->isModified());
}

void TstPreferences::graphvizBrowse()
{
    auto form = start();
    // The dialog is never shown. Its browse button is clicked directly.
    auto *dialog = form->findChild<Tconfigform *>("configform");
    m_dialogs->openPaths = {"/usr/bin/dot"};
    child<QPushButton>(dialog, "cercabtn")->click();
    QCOMPARE(child<QLineEdit>(dialog, "graphvizEdit")->text(), "/usr/bin/dot");
    // The fake open dialog was asked once, and its path went into the Graphviz field.
    QCOMPARE(m_dialogs->openAsked, 1);
}

void TstPreferences::standardFontIsShownWhenNotInstalled()
{
    // Names a font that is not installed, to check that the font box still shows it.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nDefaultFontName=Carattere Assente\r\n"
                "DefaultFontSize=14\r\n");
    auto form = start();
    int entries = 0;
    // Two openings: the first records the item count, and the second must find the same count, so
    // the font name is added only once.
    for (int opening = 0; opening < 2; ++opening) {
        whenShown([&](Tconfigform *dialog) {
            auto *font = child<QFontComboBox>(dialog, "fontedit");
            QCOMPARE(font->currentText(), "Carattere Assente");
            // Named once, however often the dialog opens.
            if (opening == 0)
                entries = font->count();
            QCOMPARE(font->count(), entries);
            child<QPushButton>(dialog, "okbtn")->click();
        });
        action(form.get(), "Preferenze1")->trigger();
    }
    // Confirming keeps the font name in the settings and in the saved file.
    QCOMPARE(form->settings().get().LastFontStyle.name, "Carattere Assente");
    QVERIFY(configText().contains("DefaultFontName=Carattere Assente"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstPreferences)
#include "tst_preferences.moc"
