// The export commands of the main window: refusals, completion messages, viewers, the RTF options
// and font dialogs, and the output path that must not outlive its book.

#include "mainformfixture.h"

#include "core/settings/inifile.h"
#include "ui/export/dialogfont.h"
#include "ui/export/exportcommands.h"
#include "ui/export/formesporta.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <unistd.h>

using namespace MainFormFixture;

namespace {

// Finds the named button among the dialog's children through the fixture's control<> and clicks
// it.
void click(QWidget *dialog, const char *name)
{
    control<QAbstractButton>(dialog, name)->click();
}

// Start of every completion message. Single-file exports append a space and the output path, while
// the pages export shows this text alone.
const QString kDone = QStringLiteral("Esportazione completata sul file");

} // namespace

class TstExportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void unsavedBookIsRefused_data();
    void unsavedBookIsRefused();
    void htmlAndTextFromTheWindow();
    void viewerFollowsTheSetting();
    void rtfExportWithItsOptions();
    void cancelledOptionsWriteNothing();
    void stylesAreStoredEvenWhenTheWriteFails();
    void anotherBookForgetsTheOutputPath();
    void fontDialogEditsOnlyWhenConfirmed();
    void rtfChoicesLastAcrossRuns();
    void htmlEscapesMarkupWhenChosen();
    void gameMarksAreNotesWhenChosen();
    void sampleSpeaksTheInterfaceLanguage_data();
    void sampleSpeaksTheInterfaceLanguage();
    void noExportReplacesTheBook_data();
    void noExportReplacesTheBook();

private:
    // Writes and opens a two-paragraph book, where 1 links to 2 and 2 contains a bare ampersand
    // for the escaping checks. It clears the dialogs raised at startup so each test sees only its
    // own.
    std::unique_ptr<TmainForm> openBook(const QString &name);
    // Created per test function in init() and deleted in cleanup(). texts() and shown hold the
    // messages, and colorAnswer sets what the colour dialog returns.
    FakeUserDialogs *m_dialogs = nullptr;
    // opened lists the files handed to the viewer.
    FakeShellServices *m_shell = nullptr;
};

void TstExportCommands::init()
{
    m_dialogs = new FakeUserDialogs;
    m_shell = new FakeShellServices;
    writeConfig();
}

void TstExportCommands::cleanup()
{
    // Nulling the pointers after deleting keeps a later access from reaching freed fakes.
    delete m_dialogs;
    delete m_shell;
    m_dialogs = nullptr;
    m_shell = nullptr;
}

std::unique_ptr<TmainForm> TstExportCommands::openBook(const QString &name)
{
    // Each string is a paragraph number, a bar, then its text.
    const QString path =
        writeSimpleBook(name, {QStringLiteral("1|vai al <2>"), QStringLiteral("2|fine & basta")});
    auto form = start({path});
    m_dialogs->clear();
    return form;
}

void TstExportCommands::unsavedBookIsRefused_data()
{
    QTest::addColumn<QString>("action");
    // The column holds the objectName of the menu action to trigger.
    QTest::newRow("html") << "EsportainHTML1";
    QTest::newRow("pages") << "EsportaiparagrafiinHTML1";
    QTest::newRow("txt") << "EsportainTXT1";
    QTest::newRow("rtf") << "Esporta1";
}

void TstExportCommands::unsavedBookIsRefused()
{
    QFETCH(QString, action);
    // Started with no book, so there is no saved path to export next to.
    auto form = start();
    QVERIFY(form->startedUp());
    // Enables the menus without a file, so the export action can be triggered at all.
    form->ImpostaMenu(true); // as after typing a first paragraph
    // Listing the working directory before and after proves the refusal wrote no file there.
    const QString before = QDir::currentPath();
    const QStringList files = QDir(before).entryList(QDir::Files);
    m_dialogs->clear();
    MainFormFixture::action(form.get(), action.toLatin1().constData())->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Salvare prima il libro!")});
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    QCOMPARE(QDir(before).entryList(QDir::Files), files);
    QVERIFY(m_shell->opened.isEmpty());
}

void TstExportCommands::htmlAndTextFromTheWindow()
{
    auto form = openBook(QStringLiteral("finestra.rfx"));
    // Outputs are named by appending an extension to the book's full path.
    const QString book = form->parts().document->path();
    // The pages take the header as the boxes show it, saved or not.
    control<QLineEdit>(form.get(), "titololibroedit")->setText(QStringLiteral("Titolo nuovo"));

    // The title comes from the unsaved edit box, link <2> becomes an anchor to #2 and the
    // ampersand stays raw. The .html file is handed to the viewer and the message carries the
    // Information icon.
    action(form.get(), "EsportainHTML1")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + book + ".html"});
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Information);
    const QByteArray html = readBytes(book + ".html");
    QVERIFY(html.contains("<title>Titolo nuovo</title>"));
    QVERIFY(html.contains("vai al <a href=\"#2\">2</a>"));
    QVERIFY(html.contains("fine & basta"));
    QCOMPARE(m_shell->opened, QStringList{book + ".html"});

    m_dialogs->clear();
    m_shell->opened.clear();
    // Paragraph 2 goes to its own file with the suffix _002, and nothing is opened for the pages.
    action(form.get(), "EsportaiparagrafiinHTML1")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone});
    QVERIFY(readBytes(book + "_002.html").contains("fine & basta"));
    QVERIFY(m_shell->opened.isEmpty());

    m_dialogs->clear();
    action(form.get(), "EsportainTXT1")->trigger();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + book + ".txt"});
    // The text export starts with the title and a CRLF line end.
    QVERIFY(readBytes(book + ".txt").startsWith("Titolo nuovo\r\n"));
    QCOMPARE(m_shell->opened, QStringList{book + ".txt"});
}

void TstExportCommands::viewerFollowsTheSetting()
{
    // AUTOSTART_HTML=0 should keep any export from reaching the viewer, and CONVERSIONE_TAG_BR=0
    // is set for the <br> in the paragraph text.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nAUTOSTART_HTML=0\r\nCONVERSIONE_TAG_BR=0\r\n");
    const QString path =
        writeSimpleBook(QStringLiteral("noviewer.rfx"), {QStringLiteral("1|riga<br>\r\nriga")});
    auto form = start({path});
    // The toolbar button writes the HTML file, shown by its content, and the TXT action opens
    // nothing either.
    control<QToolButton>(form.get(), "htmlbtn")->click();
    action(form.get(), "EsportainTXT1")->trigger();
    QVERIFY(m_shell->opened.isEmpty());
    QVERIFY(readBytes(path + ".html").contains("T1"));
}

void TstExportCommands::rtfExportWithItsOptions()
{
    auto form = openBook(QStringLiteral("rtf.rfx"));
    const QString book = form->parts().document->path();
    // Unlike the HTML and text exports, the RTF takes the header as saved ("Libro"), so this
    // unsaved title must not appear.
    control<QLineEdit>(form.get(), "titololibroedit")->setText(QStringLiteral("Non salvato"));
    // Handles the options dialog that the button click below opens: it checks the dialog's name,
    // asks for titles and confirms.
    whenModal([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("formEsporta"));
        control<QCheckBox>(dialog, "titolocheck")->setChecked(true);
        click(dialog, "okbtn");
    });
    control<QToolButton>(form.get(), "RTFbtn")->click();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + book + ".rtf"});
    QCOMPARE(m_shell->opened, QStringList{book + ".rtf"});
    const QByteArray rtfBytes = readBytes(book + ".rtf");
    QVERIFY(rtfBytes.contains("Libro")); // the header as saved
    QVERIFY(!rtfBytes.contains("Non salvato"));
    QVERIFY(rtfBytes.contains("T2")); // titles included
    // Paragraph 2 gets a bookmark, and link <2> becomes a HYPERLINK field pointing to it.
    QVERIFY(rtfBytes.contains("{\\*\\bkmkstart p2}"));
    QVERIFY(rtfBytes.contains("HYPERLINK \\\\l \"p2\""));
}

void TstExportCommands::cancelledOptionsWriteNothing()
{
    auto form = openBook(QStringLiteral("annulla.rfx"));
    const QString book = form->parts().document->path();
    // exitbtn cancels, so there is no message, no .rtf file and no viewer.
    whenModal([](QWidget *dialog) { click(dialog, "exitbtn"); });
    action(form.get(), "Esporta1")->trigger();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!QFile::exists(book + ".rtf"));
    QVERIFY(m_shell->opened.isEmpty());
}

void TstExportCommands::stylesAreStoredEvenWhenTheWriteFails()
{
    auto form = openBook(QStringLiteral("stili.rfx"));
    TformEsporta *options = form->parts().exports->formEsporta();
    // The styles are changed through the dialog's own interface before the export. The first text
    // style's font is what must reach config.ini.
    ExportStyleSheet styles = options->exportStyles();
    styles.textStyles[0].font = QStringLiteral("Courier New");
    options->setExportStyles(styles);
    // A folder whose parent directories do not exist, so writing the RTF fails.
    const QString bad = TestEnv::current().root() + QStringLiteral("/manca/del/tutto");
    whenModal([bad](QWidget *dialog) {
        control<QCheckBox>(dialog, "fontdefaultcheck")->setChecked(true);
        control<QLineEdit>(dialog, "folderedit")->setText(bad);
        click(dialog, "okbtn");
    });
    action(form.get(), "Esporta1")->trigger();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    // The error names the failed output, which is the typed path plus ".rtf" followed by a colon.
    QVERIFY(m_dialogs->texts().first().startsWith(bad + QStringLiteral(".rtf: ")));
    QVERIFY(m_shell->opened.isEmpty());
    IniFile ini;
    QVERIFY(ini.load(TestEnv::current().home() + QStringLiteral("/config.ini")));
    QCOMPARE(ini.readString(QStringLiteral("FONT"), QStringLiteral("FontName0")),
             QStringLiteral("Courier New"));
    // The USE_SPLASH entry already in config.ini is still 0, so storing the styles kept the rest
    // of the file.
    QCOMPARE(ini.readInteger(QStringLiteral("General"), QStringLiteral("USE_SPLASH"), 1), 0);
}

void TstExportCommands::anotherBookForgetsTheOutputPath()
{
    auto form = openBook(QStringLiteral("primo.rfx"));
    auto *folder = control<QLineEdit>(form->parts().exports->formEsporta(), "folderedit");
    // An output path typed for the first book must be cleared by opening the second.
    folder->setText(TestEnv::current().root() + QStringLiteral("/primo.rtf"));
    const QString second = writeSimpleBook(QStringLiteral("secondo.rfx"), {QStringLiteral("1|x")});
    QVERIFY(form->parts().files->openPath(second));
    QVERIFY(folder->text().isEmpty());
    // With no book open the RTF action and the HTML button are both disabled.
    form->parts().document->close();
    QVERIFY(!action(form.get(), "Esporta1")->isEnabled());
    QVERIFY(!control<QToolButton>(form.get(), "htmlbtn")->isEnabled());
}

void TstExportCommands::fontDialogEditsOnlyWhenConfirmed()
{
    auto form = openBook(QStringLiteral("font.rfx"));
    TformEsporta *options = form->parts().exports->formEsporta();
    // Kept for comparison, because a cancelled font dialog must leave the style sheet equal to it.
    const ExportStyleSheet before = options->exportStyles();

    whenModal([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("DialogFont"));
        control<QComboBox>(dialog, "dimensioneedit")->setCurrentText(QStringLiteral("20"));
        click(dialog, "cancelbtn");
    });
    // Opens the font dialog for the Number style, which is entry 1 of textStyles and paraStyles as
    // read below.
    options->chooseNumberFont(ExportStyleSheet::Number);
    QCOMPARE(options->exportStyles(), before);

    whenModal([](QWidget *dialog) {
        control<QComboBox>(dialog, "dimensioneedit")->setCurrentText(QStringLiteral("20"));
        click(dialog, "grassettobtn"); // bold was on: now off
        click(dialog, "centrobtn");
        click(dialog, "okbtn");
    });
    options->chooseNumberFont(ExportStyleSheet::Number);
    // A size of 20 taken from the size box, bold toggled off from its previous on state, and
    // centre alignment.
    const ExportTextStyle number = options->exportStyles().textStyles.at(1);
    QCOMPARE(number.size, 20);
    QVERIFY(!number.bold);
    QCOMPARE(options->exportStyles().paraStyles.at(1).align, rtf::Align::Center);

    // The link style has no alignment of its own and stays hypertext.
    bool alignEnabled = true;
    // The handler records whether the left-alignment button was enabled, then confirms the dialog.
    whenModal([&alignEnabled](QWidget *dialog) {
        alignEnabled = control<QToolButton>(dialog, "sinistrabtn")->isEnabled();
        click(dialog, "okbtn");
    });
    options->chooseNumberFont(ExportStyleSheet::Link);
    QVERIFY(!alignEnabled);
    // Entry 3 is the Link style, which keeps its hypertext flag through the dialog.
    QVERIFY(options->exportStyles().textStyles.at(3).hypertext);
}

void TstExportCommands::rtfChoicesLastAcrossRuns()
{
    // RTF_TITLES=1 is expected to tick the titles box when the program starts.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nRTF_TITLES=1\r\n");
    {
        auto form = openBook(QStringLiteral("scelte.rfx"));
        TformEsporta *options = form->parts().exports->formEsporta();
        QVERIFY(control<QCheckBox>(options, "titolocheck")->isChecked());
        QVERIFY(!control<QCheckBox>(options, "formatparagrafocheck")->isChecked());
        whenModal([](QWidget *dialog) {
            control<QCheckBox>(dialog, "titolocheck")->setChecked(false);
            control<QCheckBox>(dialog, "formatparagrafocheck")->setChecked(true);
            click(dialog, "okbtn");
        });
        action(form.get(), "Esporta1")->trigger();
        QCOMPARE(m_dialogs->shown.size(), 1);
        // Closing must succeed. The restart that follows then shows the choices confirmed in the
        // dialog, not the RTF_TITLES value written above.
        QVERIFY(form->close());
    }
    auto form = start();
    TformEsporta *options = form->parts().exports->formEsporta();
    QVERIFY(!control<QCheckBox>(options, "titolocheck")->isChecked());
    QVERIFY(control<QCheckBox>(options, "formatparagrafocheck")->isChecked());
    // The default-font box is unticked in the new run.
    QVERIFY(!control<QCheckBox>(options, "fontdefaultcheck")->isChecked());
}

void TstExportCommands::htmlEscapesMarkupWhenChosen()
{
    auto form = openBook(QStringLiteral("markup.rfx"));
    const QString book = form->parts().document->path();
    // Captures form by reference, so after the reassignment at the restart below it exports from
    // the new window.
    const auto exportHtml = [&] {
        action(form.get(), "EsportainHTML1")->trigger();
        return readBytes(book + ".html");
    };
    QVERIFY(exportHtml().contains("fine & basta"));

    // A cancelled dialog changes nothing; a confirmed one holds for the HTML too, and is kept.
    const auto choose = [&](const char *button) {
        whenModal([button](QWidget *dialog) {
            control<QCheckBox>(dialog, "escapemarkupcheck")->setChecked(true);
            click(dialog, button);
        });
        action(form.get(), "Esporta1")->trigger();
    };
    // After a cancel the box reads unticked again and the HTML ampersand stays raw.
    choose("exitbtn");
    QVERIFY(!control<QCheckBox>(form->parts().exports->formEsporta(), "escapemarkupcheck")
                 ->isChecked());
    QVERIFY(exportHtml().contains("fine & basta"));
    choose("okbtn");
    // Once confirmed, the ampersand in the text is escaped while the link's own markup stays real
    // HTML.
    const QByteArray escaped = exportHtml();
    QVERIFY(escaped.contains("fine &amp; basta"));
    QVERIFY(escaped.contains("vai al <a href=\"#2\">2</a>"));
    QVERIFY(form->close());
    IniFile ini;
    QVERIFY(ini.load(TestEnv::current().home() + QStringLiteral("/config.ini")));
    QVERIFY(ini.readBool(QStringLiteral("General"), QStringLiteral("HTML_ESCAPE_MARKUP"), false));

    // The pages' own words follow the language the author set for the book.
    form = start({book});
    QVERIFY(exportHtml().contains("CONTENT=\"Italian\""));
    form->parts().document->setLanguage(QStringLiteral("es_ES"));
    QVERIFY(exportHtml().contains("CONTENT=\"Spanish\""));
}

void TstExportCommands::gameMarksAreNotesWhenChosen()
{
    // Hidden unless the export dialog asks for notes; the choice holds for HTML and text too,
    // and is kept.
    const QString book = writeSimpleBook(
        QStringLiteral("game.rfx"),
        {QStringLiteral("1|Prendi la chiave @+chiave@ e vai al <2>"), QStringLiteral("2|fine")});
    auto form = start({book});
    m_dialogs->clear();
    const auto exportText = [&] {
        action(form.get(), "EsportainTXT1")->trigger();
        return readBytes(book + ".txt");
    };
    // By default the @+chiave@ mark is dropped, leaving single spaces between the words.
    QVERIFY(exportText().contains("Prendi la chiave e vai al 2"));
    whenModal([](QWidget *dialog) {
        control<QCheckBox>(dialog, "gamenotescheck")->setChecked(true);
        click(dialog, "okbtn");
    });
    // Confirming the dialog with notes ticked writes the RTF with the mark as a note, and it also
    // changes the later text export.
    action(form.get(), "Esporta1")->trigger();
    QVERIFY(readBytes(book + ".rtf").contains("[+ chiave]"));
    QVERIFY(exportText().contains("Prendi la chiave [+ chiave] e vai al 2"));
    QVERIFY(form->close());
    IniFile ini;
    QVERIFY(ini.load(TestEnv::current().home() + QStringLiteral("/config.ini")));
    QVERIFY(ini.readBool(QStringLiteral("General"), QStringLiteral("GAME_MARKS_NOTES"), false));
}

void TstExportCommands::sampleSpeaksTheInterfaceLanguage_data()
{
    // The LANGUAGE values written to config.ini, paired with the sample's expected title and
    // choice sentence.
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("choices");
    QTest::newRow("ita") << QByteArray("0") << "La torre del mago"
                         << "vai al 8, se preferisci tornare indietro vai al 10.";
    QTest::newRow("eng") << QByteArray("1") << "The wizard's tower"
                         << "turn to 8, if you would rather go back turn to 10.";
    QTest::newRow("esp") << QByteArray("2") << "La torre del mago"
                         << "ve al 8, si prefieres volver atrás ve al 10.";
}

void TstExportCommands::sampleSpeaksTheInterfaceLanguage()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, title);
    QFETCH(QString, choices);
    // The QByteArray literals concatenate with the row's language code to form the file content.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + language + "\r\n");
    auto form = start();
    auto *sample = control<QTextEdit>(form->parts().exports->formEsporta(), "esempioedit");
    const QString text = sample->toPlainText();
    QVERIFY2(text.contains(title) && text.contains(choices), qPrintable(text));
    // The link numbers keep the link style.
    QTextCursor cursor = sample->document()->find(QStringLiteral("10"));
    QVERIFY(cursor.charFormat().isAnchor());
}

void TstExportCommands::noExportReplacesTheBook_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("action");
    // A name beside the book made to lead to it ("=" a hard link, "~" a symbolic one).
    QTest::addColumn<QString>("alias");
    // When true, the alias is typed as the RTF output path. Otherwise the alias carries the very
    // name the export writes by itself.
    QTest::addColumn<bool>("rtfToAlias");
    // The book is named libro.rtf and no alias is made.
    QTest::newRow("rtf beside a book named .rtf") << "libro.rtf"
                                                  << "Esporta1"
                                                  << "" << false;
    QTest::newRow("rtf chosen as a link to the book") << "scelto.rfx"
                                                      << "Esporta1"
                                                      << "~scelto-copia.rtf" << true;
    // h.rfx.html is the HTML export's own name for the book. As a hard link, writing it would
    // replace the book's content.
    QTest::newRow("html onto a hard link") << "h.rfx"
                                           << "EsportainHTML1"
                                           << "=h.rfx.html" << false;
    // Symbolic links named as the pages' file for paragraph 2 and as the text export's output.
    QTest::newRow("pages onto a link") << "p.rfx"
                                       << "EsportaiparagrafiinHTML1"
                                       << "~p.rfx_002.html" << false;
    QTest::newRow("txt onto a link") << "t.rfx"
                                     << "EsportainTXT1"
                                     << "~t.rfx.txt" << false;
}

void TstExportCommands::noExportReplacesTheBook()
{
    QFETCH(QString, book);
    QFETCH(QString, action);
    QFETCH(QString, alias);
    QFETCH(bool, rtfToAlias);
    auto form = openBook(book);
    const QString path = form->parts().document->path();
    // mid(1) drops the = or ~ marker. With an empty alias no link is made and aliasPath goes
    // unused.
    const QString aliasPath = TestEnv::current().root() + QLatin1Char('/') + alias.mid(1);
    if (alias.startsWith('='))
        QCOMPARE(
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(aliasPath).constData()),
            0);
    else if (alias.startsWith('~'))
        QVERIFY(QFile::link(path, aliasPath));
    // The book's bytes before the export must match after it, so nothing was written through the
    // alias.
    const QByteArray before = readBytes(path);
    // Only the RTF export opens its options dialog, which needs a handler here.
    if (action == "Esporta1") {
        whenModal([&](QWidget *dialog) {
            if (rtfToAlias)
                control<QLineEdit>(dialog, "folderedit")->setText(aliasPath);
            click(dialog, "okbtn");
        });
    }
    MainFormFixture::action(form.get(), action.toLatin1().constData())->trigger();
    // Every row ends in the same Error message and nothing is opened.
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Il file scelto è il libro stesso: sceglierne un altro."});
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    QCOMPARE(readBytes(path), before);
    QVERIFY(m_shell->opened.isEmpty());
}

RAMIFEX_WIDGET_TEST_MAIN(TstExportCommands)
#include "tst_exportcommands.moc"
