// What makes the editor feel at home on a Linux desktop: the caption, where the file choosers
// start, Qt's own texts in the program's language, books that cannot be written in place, the
// grid's order, and windows that show no text of another language.

#include "mainformfixture.h"

#include "core/i18n/translator.h"
#include "core/settings/association.h"
#include "core/text/linereader.h"
#include "ui/check/checkform.h"
#include "ui/editor/paragraphedit.h"
#include "ui/grid/stategridform.h"
#include "ui/i18n/languageapplier.h"
#include "ui/settings/windowappearance.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace MainFormFixture;

namespace {

/** Every text a language file gives: message and window-line values, '&' marks removed. */
QSet<QString> languageTexts(const QString &code)
{
    // RAMIFEX_LANGUAGES names the folder of the language files. A file that cannot be opened
    // yields an empty set.
    QFile file(QStringLiteral(RAMIFEX_LANGUAGES "/") + code + ".lng");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    LineReader reader(file.readAll());
    QSet<QString> out;
    QString line;
    while (reader.readLine(line)) {
        QString value;
        // Only message lines and window-line translations give texts. Every other kind of line is
        // skipped.
        switch (Translator::GetTokenKind(line)) {
        case LineKind::tkMessage:
            // For a message line the value is everything after the first '=', with the quotes
            // removed.
            value = Translator::RemoveQuotes(line.mid(line.indexOf(QLatin1Char('=')) + 1));
            break;
        case LineKind::tkTranslation:
            // For a translation line the value is the data of the last token.
            value = Translator::Tokenize(line).last().Data;
            break;
        default:
            continue;
        }
        // Dropping '&' lets "&File" in a file match "File" as shown on screen.
        value.remove(QLatin1Char('&'));
        // Values are trimmed before they are stored, and blank ones are dropped. shownTexts
        // normalises the same way, so the two sides compare.
        if (!value.trimmed().isEmpty())
            out.insert(value.trimmed());
    }
    return out;
}

/**
 * The texts a window shows or speaks: captions, hints, titles, headers, menu items, placeholders,
 * accessible names and descriptions.
 */
QMap<QString, QString> shownTexts(QWidget *window)
{
    // QMap::insert replaces an existing key, so a text shown in several places keeps only the last
    // place found.
    QMap<QString, QString> out; // text -> where
    auto add = [&out](const QString &text, const QString &where) {
        QString t = text;
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        if (!t.isEmpty())
            out.insert(t, where);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // The window itself is added in front, so its own title, tooltip and accessible texts are
    // collected too.
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        const QString name = w->objectName();
        add(w->toolTip(), name + ".toolTip");
        add(w->accessibleName(), name + ".accessibleName");
        add(w->accessibleDescription(), name + ".accessibleDescription");
        // Only windows show a title, so the titles of child widgets are not collected.
        if (w->isWindow())
            add(w->windowTitle(), name + ".windowTitle");
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b->text(), name + ".text");
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l->text(), name + ".text");
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e->placeholderText(), name + ".placeholder");
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g->title(), name + ".title");
        // The list of languages names each language in its own words, whatever the window's.
        if (auto *c = qobject_cast<QComboBox *>(w);
            c && !qobject_cast<QFontComboBox *>(w) && name != QLatin1String("linguacombo")) {
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i), name + ".item" + QString::number(i));
        }
        if (auto *m = qobject_cast<QMenu *>(w))
            add(m->title(), name + ".title");
        // For a table with a model, each column gives its header text, the header's tooltip and
        // its accessible text.
        if (auto *v = qobject_cast<QTableView *>(w); v && v->model()) {
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                add(v->model()->headerData(c, Qt::Horizontal).toString(),
                    name + ".header" + QString::number(c));
                add(v->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                    name + ".headerTip" + QString::number(c));
                add(v->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                    name + ".headerName" + QString::number(c));
            }
        }
        // Actions are recorded under the action's object name, not the widget's.
        for (QAction *a : w->actions()) {
            add(a->text(), a->objectName() + ".text");
            add(a->toolTip(), a->objectName() + ".toolTip");
        }
    }
    return out;
}

/** Makes a folder that cannot be written, even by root where the file system allows. */
bool makeUnwritable(const QString &dir)
{
    // Owner read and search only. This is enough unless the process runs as root.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(dir).isWritable())
        return true;
    // chattr +i sets the immutable attribute, which stops even root. If chattr fails or is
    // missing, the folder stays writable and the function returns false.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir});
    return !QFileInfo(dir).isWritable();
}

void makeWritable(const QString &dir)
{
    // The immutable attribute is cleared first, because permissions of an immutable file cannot be
    // changed.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir});
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// init replaces the fakes before each case. cleanup does not delete them, so the last pair is left
// to the end of the run. m_locked names a folder that cleanup makes writable again.
class TstDesktopFeel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void labelsReadableUnderLightAndDarkPalettes_data();
    void labelsReadableUnderLightAndDarkPalettes();
    void windowFontIsTheDesktopsUnlessChosen();
    void headerFieldsAreNamedByTheirLabels();
    void everyMenuHasItsMnemonics_data();
    void everyMenuHasItsMnemonics();
    void desktopKeysBesideTheProgramsOwn_data();
    void desktopKeysBesideTheProgramsOwn();
    void captionNamesBookAndMarksChanges();
    void choosersStartInTheBooksFolder_data();
    void choosersStartInTheBooksFolder();
    void lastFolderIsRemembered();
    void filtersAreTranslated();
    void pathLineStaysWholeInMessages();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void readOnlyBookIsSaidAndSavedElsewhere();
    void gridKeepsTheAuthorsOrder();
    void titlesSortNaturally();
    void headersAndPicturesHaveHints();
    void stateGridHeadersAndDoubleClick();
    void noTextOfAnotherLanguage_data();
    void noTextOfAnotherLanguage();
    void captionsAreNotCut_data();
    void captionsAreNotCut();
    void fontBoxNamesTheBooksFont();
    void aboutBoxTextsStandClearOfThePicture();
    void aboutPictureShowsTheWholeMap();
    void associationEntryIsValid();
    void licenceAndSiteOpenWithTheDesktop();

private:
    std::unique_ptr<TmainForm> open(const QStringList &paragraphs,
                                    const QString &name = QStringLiteral("libro.rfx"))
    {
        auto form = start({writeSimpleBook(name, paragraphs)});
        return form;
    }
    FakeUserDialogs *m_dialogs = nullptr;
    // Collects whatever the program asks the desktop to open. licenceAndSiteOpenWithTheDesktop
    // reads it as a list of file paths and URLs.
    FakeShellServices *m_shell = nullptr;
    // A folder locked by a case. cleanup makes it writable again, even when the case failed or
    // skipped after locking it.
    QString m_locked;
};

void TstDesktopFeel::init()
{
    // The previous case's fakes are deleted here rather than in cleanup.
    delete m_dialogs;
    delete m_shell;
    m_dialogs = new FakeUserDialogs;
    m_shell = new FakeShellServices;
    writeConfig();
    // Some cases switch the translator's language, so each case starts again from language 0.
    Translator::instance().setLanguage(0);
}

void TstDesktopFeel::cleanup()
{
    if (!m_locked.isEmpty())
        makeWritable(m_locked);
    m_locked.clear();
}

void TstDesktopFeel::captionNamesBookAndMarksChanges()
{
    auto form = start();
    // The expected title is "Ramifex  -  " followed by the version. "[*]" is Qt's placeholder,
    // drawn as the modified mark only while isWindowModified() is true.
    const QString prefix = "Ramifex  -  " + form->version();
    QCOMPARE(form->windowTitle(), prefix + "[*]");
    QVERIFY(!form->isWindowModified());
    // The title uses the spaced hyphen as separator, never an em dash.
    QVERIFY(!form->windowTitle().contains(" — "));

    form = open({"1|uno", "2|due"});
    QCOMPARE(form->windowTitle(), prefix + "  -  libro.rfx[*]");
    QVERIFY(!form->isWindowModified());
    // Typing marks the window modified. The title string itself is unchanged, because Qt draws the
    // mark from the placeholder.
    control<ParagraphEdit>(form.get(), "paragrafoedit")->insertPlainText("x");
    QVERIFY(form->isWindowModified());
    QCOMPARE(form->windowTitle(), prefix + "  -  libro.rfx[*]");

    const QString other = TestEnv::current().makeDir("altrove") + "/nuovo.rfx";
    // The queued path answers the save dialog that Salvaconnome1 opens.
    m_dialogs->savePaths << other;
    action(form.get(), "Salvaconnome1")->trigger();
    QCOMPARE(form->windowTitle(), prefix + "  -  nuovo.rfx[*]");
    QVERIFY(!form->isWindowModified());

    m_dialogs->answers << true;
    action(form.get(), "Chiudi1")->trigger();
    QCOMPARE(form->windowTitle(), prefix + "[*]");
}

void TstDesktopFeel::choosersStartInTheBooksFolder_data()
{
    QTest::addColumn<QString>("book");    // folder of the open book, or empty
    QTest::addColumn<QString>("lastDir"); // LASTDIR in config.ini, or empty
    QTest::addColumn<QString>("expected");

    // "nothing known" writes no LASTDIR, so the chooser falls back to the Documents folder under
    // the test root.
    QTest::newRow("nothing known: documents") << ""
                                              << ""
                                              << "home/Documents";
    QTest::newRow("the folder last used") << ""
                                          << "usato"
                                          << "usato";
    // "sparito" is written to LASTDIR but never created, so the chooser falls back to Documents.
    QTest::newRow("a vanished last folder: documents") << ""
                                                       << "sparito"
                                                       << "home/Documents";
    QTest::newRow("the open book's folder first") << "libri"
                                                  << "usato"
                                                  << "libri";
}

void TstDesktopFeel::choosersStartInTheBooksFolder()
{
    QFETCH(QString, book);
    QFETCH(QString, lastDir);
    QFETCH(QString, expected);
    const QString root = TestEnv::current().root();
    QDir(root).mkpath("home/Documents");
    QDir(root).mkpath("usato");
    // LASTDIR is written only when the row names one, as an absolute path under the test root.
    if (!lastDir.isEmpty())
        writeConfig("[General]\r\nUSE_SPLASH=0\r\nLASTDIR=" + (root + "/" + lastDir).toUtf8() +
                    "\r\n");
    QStringList arguments;
    if (!book.isEmpty()) {
        QDir(root).mkpath(book);
        arguments << writeSimpleBook(book + "/libro.rfx", {"1|uno"});
    }
    auto form = start(arguments);
    // Both the open chooser and the save chooser are asked for. The fake dialogs record each
    // starting folder in dirs.
    action(form.get(), "Carica1")->trigger();
    form->parts().files->saveAs();
    const QString want = QDir::cleanPath(root + "/" + expected);
    // Both choosers start in the same expected folder, so the list holds it twice.
    QCOMPARE(m_dialogs->dirs, (QStringList{want, want}));
    // The starting folder is never inside the program's own folder.
    QVERIFY(!form->parts().files->dialogDir().startsWith(QCoreApplication::applicationDirPath()));
}

void TstDesktopFeel::lastFolderIsRemembered()
{
    const QString folder = TestEnv::current().makeDir("scelta");
    const QString path = folder + "/scelto.rfx";
    // The book is copied into its own folder "scelta", so the remembered folder is distinguishable
    // from the place the book was written.
    QFile::copy(writeSimpleBook("scelto.rfx", {"1|uno"}), path);
    {
        auto form = start();
        m_dialogs->openPaths << path;
        action(form.get(), "Carica1")->trigger();
        QCOMPARE(form->parts().document->path(), path);
        action(form.get(), "Chiudi1")->trigger(); // no book: the last folder is what is left
        action(form.get(), "Carica1")->trigger();
        QCOMPARE(m_dialogs->dirs.last(), folder);
        // Closing the form writes config.ini, which is read just below.
        form->close();
    }
    const QByteArray config = readBytes(TestEnv::current().home() + "/config.ini");
    // LASTDIR is written on the line right after AUTOSAVE_SECONDS=60, with CRLF endings. On
    // failure the whole file is printed.
    QVERIFY2(config.contains("AUTOSAVE_SECONDS=60\r\nLASTDIR=" + folder.toUtf8() + "\r\n"),
             config.constData());
    auto again = start();
    // A new form reads LASTDIR back as its chooser folder.
    QCOMPARE(again->parts().files->dialogDir(), folder);
}

void TstDesktopFeel::filtersAreTranslated()
{
    // Entries are "name|patterns" pairs joined by '|'. They become Qt's "name (patterns)" entries
    // joined by ";;", and "*.*" becomes "*".
    QCOMPARE(qtFileFilter("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*"),
             "Libro Game (*.rfx);;Tutti i file (*)");
    // A name without its patterns would be read as patterns: they are always written.
    QCOMPARE(qtFileFilter("Tutti i file|*.*"), "Tutti i file (*)");
    Translator::instance().setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
    Translator::instance().setLanguage(1);
    // LoadLanguage returns an empty string when the language loads.
    QCOMPARE(LanguageApplier::LoadLanguage(new QWidget), QString());
    // With language 1 loaded, the filter names are translated.
    QCOMPARE(qtFileFilter("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*"),
             "Gamebook (*.rfx);;All files (*)");
    // A name that already carries its pattern in parentheses comes out with the pattern once, not
    // as "dot (dot) (dot)".
    QCOMPARE(qtFileFilter("dot (dot)|dot"), "dot (dot)");
    // The translator is reset, so later cases see language 0 with no messages loaded.
    Translator::instance().setLanguage(0);
    Translator::instance().clearMessages();
}

void TstDesktopFeel::pathLineStaysWholeInMessages()
{
    const QString path = QStringLiteral("/home/autore/I miei libri/la-torre-del-mago_2ª ed.rfx");
    const QString text = "Recuperare le modifiche al libro\n" + path + "\nfatte alle 12:34?";
    // The text has three lines, and only the middle one is a path.
    const QStringList shown = keepPathLinesWhole(text).split('\n');
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), text.section('\n', 0, 0)); // prose wraps as it will
    QCOMPARE(shown.at(2), text.section('\n', 2, 2));
    // Laid out narrower than itself, as a message box at its widest lays out a long path, the
    // path keeps to one line where as written it would be cut; it reads the same.
    const auto lines = [](const QString &s) {
        // Counts the lines that word wrap makes of s at 120 pixels per line, in the application
        // font.
        QTextLayout layout(s, QApplication::font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(120);
            ++n;
        }
        layout.endLayout();
        return n;
    };
    // As written, the path needs more than one line at that width.
    QVERIFY(lines(path) > 1);
    // After keepPathLinesWhole, the path line cannot be broken, so it lays out as a single line
    // even though it is wider than 120 pixels.
    QCOMPARE(lines(shown.at(1)), 1);
    // Removing U+2060 WORD JOINER and turning U+00A0 NO-BREAK SPACE back into spaces gives the
    // original path. Those two characters are all that was added.
    QCOMPARE(QString(shown.at(1)).remove(QChar(0x2060)).replace(QChar(0x00A0), ' '), path);
}

void TstDesktopFeel::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Italian") << 0 << "Annulla";
    QTest::newRow("Spanish") << 2 << "Cancelar";
}

void TstDesktopFeel::qtTextsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    // The Italian Qt catalogue is the marker for installed Qt translations. Without it the case is
    // skipped.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm"))
        QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
    // Looks up the string "Cancel" in Qt's own "QPlatformTheme" context, which follows whichever
    // Qt catalogue is loaded.
    auto qtCancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = start();
    QCOMPARE(qtCancel(), cancel);

    // A switch at run time brings Qt's texts along.
    form->settings().change([&](Settings &s) { s.config.language = 1; });
    form->parts().language->retranslateWindows();
    QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
    form->settings().change([&](Settings &s) { s.config.language = language; });
    form->parts().language->retranslateWindows();
    QCOMPARE(qtCancel(), cancel);
}

void TstDesktopFeel::readOnlyBookIsSaidAndSavedElsewhere()
{
    const QString folder = TestEnv::current().makeDir("bloccata");
    const QString path = folder + "/libro.rfx";
    QFile::copy(writeSimpleBook("orig.rfx", {"1|uno", "2|due"}), path);
    // The folder is recorded before it is locked, so cleanup unlocks it even if the case skips or
    // fails.
    m_locked = folder;
    if (!makeUnwritable(folder))
        QSKIP("no way to make a folder unwritable here");
    const QByteArray before = readBytes(path);

    auto form = start({path});
    // The side bar shows that the book is read-only.
    QVERIFY2(form->sideBarText().endsWith("(sola lettura)"), qPrintable(form->sideBarText()));
    control<ParagraphEdit>(form.get(), "paragrafoedit")->insertPlainText("nuovo ");

    // Refused with the reason; No leaves everything as it was.
    m_dialogs->answers << false;
    // The save fails, and the question asked is the only message shown.
    QVERIFY(!form->parts().files->save());
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().text,
             "La cartella del libro non è scrivibile: " + folder +
                 "\nSalvare il libro altrove con \"Salva con nome\"?");
    // Answering No leaves the book modified and the file on disk byte for byte the same.
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(readBytes(path), before);

    // Yes: the save dialog, and the book lives where it was written.
    const QString elsewhere = TestEnv::current().makeDir("libera") + "/libro.rfx";
    m_dialogs->answers << true;
    m_dialogs->savePaths << elsewhere;
    // Answering Yes goes through the queued save path, so the save succeeds at the new place.
    QVERIFY(form->parts().files->save());
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(form->parts().document->path(), elsewhere);
    // The typed "nuovo " sits at the start of paragraph 1, before "uno".
    QVERIFY(readBytes(elsewhere).contains("nuovo uno"));
    // The side bar now shows the new path, without the read-only mark.
    QCOMPARE(form->sideBarText(), elsewhere);
    QCOMPARE(readBytes(path), before);
}

void TstDesktopFeel::gridKeepsTheAuthorsOrder()
{
    // The file lists 2, 3, 1: the grid shows them by number.
    auto form = open({"2|vai al <3>", "3|tre", "1|vai al <2>"});
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2, 3}));
    QHeaderView *header = control<QTableView>(form.get(), "bookGrid")->horizontalHeader();
    // The grid starts sorted on column 0, the paragraph number.
    QCOMPARE(header->sortIndicatorSection(), 0);

    // New paragraphs take their place by number; the book keeps them in the order made.
    typeNumber(form.get(), "1", true);
    // Links to 5 and 4, which do not exist yet. Applying creates them.
    control<ParagraphEdit>(form.get(), "paragrafoedit")->setPlainText("vai al <5> o al <4>");
    form->parts().session->apply();
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2, 3, 4, 5}));
    // The book appends new paragraphs in the order their links appear in the text: 5, then 4.
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2, 3, 5, 4}));
    // rowOfNumero and numeroAt are inverses for every row.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(
            form->parts().grid->model()->rowOfNumero(form->parts().grid->model()->numeroAt(row)),
            row);

    // A deleted row leaves the others, and the indicator, as they stood.
    header->setSortIndicator(0, Qt::DescendingOrder);
    QCOMPARE(gridNumbers(*form), (QList<qint32>{5, 4, 3, 2, 1}));
    form->parts().grid->view()->selectionModel()->setCurrentIndex(
        form->parts().grid->model()->index(form->parts().grid->model()->rowOfNumero(2), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); // no longer linked from 1
    // The queued true confirms the deletion.
    m_dialogs->answers << true;
    form->parts().grid->deleteSelected();
    // The descending order and the sort indicator are kept after the row goes.
    QCOMPARE(gridNumbers(*form), (QList<qint32>{5, 4, 3, 1}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The new paragraph 9, once applied, goes to the top because the grid is still sorted
    // descending.
    typeNumber(form.get(), "9", true);
    form->parts().session->apply();
    QCOMPARE(gridNumbers(*form).first(), 9);
}

void TstDesktopFeel::titlesSortNaturally()
{
    auto form = open({"1|a", "2|b", "3|c", "4|d"});
    const QStringList titles{"Paragrafo 10", "paragrafo 2", "Paragrafo 1", "Epilogo"};
    for (int i = 0; i < titles.size(); ++i)
        paragraph(MainFormFixture::book(*form), i + 1)->titolo = titles.at(i);
    // The titles are set on the book directly, so the grid is filled again to show them.
    form->parts().grid->FillGrid(nullptr, -1);
    // Sorts by column 1, the title.
    control<QTableView>(form.get(), "bookGrid")
        ->horizontalHeader()
        ->setSortIndicator(1, Qt::AscendingOrder);
    // Natural order ignores case and compares the digits as numbers: "Epilogo" < "Paragrafo 1" <
    // "paragrafo 2" < "Paragrafo 10". That gives paragraphs 4, 3, 2, 1.
    QCOMPARE(gridNumbers(*form), (QList<qint32>{4, 3, 2, 1}));
    // Leading zeros and case do not change the key.
    QVERIFY(BookGridModel::naturalKey("Paragrafo 007") == BookGridModel::naturalKey("paragrafo 7"));
    // Filled again (a search, a delete): still by title.
    form->parts().grid->FillGrid(nullptr, -1);
    QCOMPARE(gridNumbers(*form), (QList<qint32>{4, 3, 2, 1}));
}

void TstDesktopFeel::headersAndPicturesHaveHints()
{
    auto form = start();
    const QAbstractItemModel *model = form->parts().grid->model();
    // The header tooltips of the first seven grid columns, in column order.
    const QStringList tips{"Paragrafo", "Titolo",    "Fisso", "Vuoto", "Link a paragrafi vuoti",
                           "Mortale",   "Conclusivo"};
    for (int c = 0; c < tips.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), tips.at(c));
    // Every listed tool button must have a tooltip. On failure the message is the button's name.
    const char *const buttons[] = {"immagine", "savebtn",        "RTFbtn",  "shufflebtn",
                                   "htmlbtn",  "graphexportbtn", "checkbtn"};
    for (const char *name : buttons)
        QVERIFY2(!control<QToolButton>(form.get(), name)->toolTip().isEmpty(), name);
    // The save button's tooltip includes its shortcut.
    QCOMPARE(control<QToolButton>(form.get(), "savebtn")->toolTip(), "Salva il libro (Ctrl+S)");
}

void TstDesktopFeel::stateGridHeadersAndDoubleClick()
{
    auto form = open({"1|vai al <2> o al <3>", "2|due", "3|tre"});
    bool checked = false;
    // The state grid is modal, so trigger() does not return while it is open. The zero-delay timer
    // runs inside the dialog's event loop, while the dialog is the active modal widget.
    QTimer::singleShot(0, [&checked] {
        auto *grid = qobject_cast<TgridForm *>(QApplication::activeModalWidget());
        QVERIFY(grid);
        QTableWidget *table = grid->grid();
        // Column 0 is the paragraph number, and the link columns run at least from "Link 1" to
        // "Link 15".
        QCOMPARE(table->horizontalHeaderItem(0)->text(), "N");
        QCOMPARE(table->horizontalHeaderItem(1)->text(), "Link 1");
        QCOMPARE(table->horizontalHeaderItem(15)->text(), "Link 15");
        // Row of paragraph 1, second link: paragraph 3.
        QCOMPARE(table->item(0, 2)->text(), "3");
        // The emitted double-click must end the modal grid, since trigger() has returned by the
        // next check, and it moves the editor to 3.
        Q_EMIT table->cellDoubleClicked(0, 2);
        checked = true;
    });
    action(form.get(), "Visualizzagrigliadistato1")->trigger();
    QVERIFY(checked);
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 3);
}

void TstDesktopFeel::noTextOfAnotherLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Italian") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("Spanish") << 2;
}

void TstDesktopFeel::noTextOfAnotherLanguage()
{
    QFETCH(int, language);
    const QStringList codes{"ita", "eng", "esp"};
    // foreign holds the texts of the other languages minus this language's own, so a text shared
    // with this language is never flagged.
    const QSet<QString> own = languageTexts(codes.at(language));
    QSet<QString> foreign;
    for (int other = 0; other < codes.size(); ++other)
        if (other != language)
            foreign.unite(languageTexts(codes.at(other)));
    foreign.subtract(own);
    // An empty set would mean the language files were not found, and the search below would prove
    // nothing.
    QVERIFY(!foreign.isEmpty());

    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = open({"1|vai al <2>", "2|due"});
    QVERIFY(form->startedUp());
    // The windows made while shown, translated as they are when shown.
    auto *stateGrid = new TgridForm(form.get());
    LanguageApplier::LoadLanguage(stateGrid);
    auto *check = new TcheckForm(QString(), form.get());
    LanguageApplier::LoadLanguage(check);

    QStringList found;
    const QMap<QString, QString> texts = shownTexts(form.get());
    // Each text found only in another language is reported with where it was shown.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (foreign.contains(it.key()))
            found << it.value() + ": " + it.key();
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

void TstDesktopFeel::captionsAreNotCut_data()
{
    // The same three languages as noTextOfAnotherLanguage.
    noTextOfAnotherLanguage_data();
}

void TstDesktopFeel::captionsAreNotCut()
{
    QFETCH(int, language);
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = open({"1|vai al <3248>", "3248|lontano"});
    QVERIFY(showActive(form.get()));
    QStringList cut;
    // At the window's first size no control of the tool bars hides behind their overflow.
    for (const char *name : {"cercaEdit", "maiuscolecheck", "titolicheck", "mappabtn"}) {
        // A control that is not visible has been pushed into its tool bar's overflow.
        if (!control<QWidget>(form.get(), name)->isVisible())
            cut << QString::fromLatin1(name);
    }
    const auto buttons = form->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // A visible button with text must be at least 4 pixels wider than its text.
        if (b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 4)
            cut << b->objectName() + ": " + b->text();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    auto *grid = control<QTableView>(form.get(), "bookGrid");
    // Every column up to the title column must be at least as wide as its header text.
    for (int c = 0; c <= BookGridModel::ColTitolo; ++c) {
        const QString header =
            form->parts().grid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(grid->columnWidth(c) >= grid->fontMetrics().horizontalAdvance(header),
                 qPrintable(header));
    }
}

void TstDesktopFeel::fontBoxNamesTheBooksFont()
{
    // Books name Arial, which fontconfig draws with a stand-in: the box still says Arial.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nDefaultFontName=Arial\r\n");
    auto form = open({"1|uno"});
    auto *box = control<QFontComboBox>(form.get(), "fontedit");
    // The box shows "Arial" even when the desktop draws Arial with another font.
    QCOMPARE(box->currentText(), "Arial");
    // MatchFixedString matches without regard to case. The match must be the selected entry.
    QCOMPARE(box->findText("Arial", Qt::MatchFixedString), box->currentIndex());
    // The editor's default font family is also Arial.
    QCOMPARE(
        control<ParagraphEdit>(form.get(), "paragrafoedit")->document()->defaultFont().family(),
        "Arial");
}

void TstDesktopFeel::aboutBoxTextsStandClearOfThePicture()
{
    auto form = start();
    // The about dialog already exists as a child of the form before it is shown.
    auto *about = form->findChild<QDialog *>("aboutForm");
    QVERIFY(about);
    // The action shows the dialog modally, so the check runs from a zero-delay timer inside its
    // event loop. reject() ends that loop so trigger() can return.
    QTimer::singleShot(0, about, [about] {
        const QRect picture = about->findChild<QLabel *>("sfondo")->geometry();
        for (const char *name : {"titolo", "versionlabel", "creditslabel", "autorilabel"}) {
            const QLabel *label = about->findChild<QLabel *>(name);
            // None of the four labels may overlap the picture's geometry. On failure the message
            // is the label's name.
            QVERIFY2(label && !label->geometry().intersects(picture), name);
        }
        // The version label includes the word "build".
        QVERIFY(about->findChild<QLabel *>("versionlabel")->text().contains("build"));
        about->reject();
    });
    action(form.get(), "AboutRamifex1")->trigger();
}

void TstDesktopFeel::aboutPictureShowsTheWholeMap()
{
    // No circle of the map is cut by the picture's edge: its first and last rows are sky only,
    // one colour across (JPEG noise aside).
    auto form = start();
    const QImage picture =
        form->findChild<QDialog *>("aboutForm")->findChild<QLabel *>("sfondo")->pixmap().toImage();
    QVERIFY(!picture.isNull());
    // Only the top and bottom pixel rows are checked.
    for (const int y : {0, picture.height() - 1}) {
        // The leftmost pixel of the row is taken as the sky colour.
        const QColor sky = picture.pixelColor(0, y);
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The largest per-channel difference is used. For c = (130, 140, 200) against sky =
            // (120, 140, 190) it is 10, within the allowed 24.
            const int difference =
                qMax(qMax(qAbs(c.red() - sky.red()), qAbs(c.green() - sky.green())),
                     qAbs(c.blue() - sky.blue()));
            QVERIFY2(difference <= 24, qPrintable(QStringLiteral("row %1, x %2").arg(y).arg(x)));
        }
    }
}

void TstDesktopFeel::associationEntryIsValid()
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    // The program path contains a space, which the written entry has to carry and still pass
    // validation.
    const QString program = TestEnv::current().makeDir("con spazio") + "/ramifex";
    QVERIFY(SetFileAssociation(true, program));
    QProcess check;
    check.start(validator, {Association::desktopFile()});
    // The validator gets up to 30 seconds.
    QVERIFY(check.waitForFinished(30000));
    // A non-zero exit fails the check, and the validator's output is printed.
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    // The association is removed again afterwards.
    QVERIFY(SetFileAssociation(false, program));
}

void TstDesktopFeel::licenceAndSiteOpenWithTheDesktop()
{
    auto form = start();
    action(form.get(), "Licenzaduso1")->trigger();
    action(form.get(), "VisitaNordalia1")->trigger();
    // Both actions go through the fake shell. The first entry is the licence file, the second the
    // site's https URL.
    QCOMPARE(m_shell->opened.size(), 2);
    QVERIFY2(QFileInfo(m_shell->opened.at(0)).isFile(), qPrintable(m_shell->opened.at(0)));
    QVERIFY(m_shell->opened.at(1).startsWith("https://"));

    // Installed from the Debian package, which ships no copy: the system's GPL.
    if (!QFileInfo::exists("/usr/share/common-licenses/GPL-3"))
        QSKIP("no /usr/share/common-licenses/GPL-3 here");
    // A resource folder holding copies of only gfx and languages, so it carries no licence file.
    const QString resources = TestEnv::current().makeDir("no-licence");
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char *folder : {"gfx", "languages"}) {
        QDir().mkpath(resources + '/' + folder);
        for (const QString &f : QDir(bin + '/' + folder).entryList(QDir::Files))
            QVERIFY(QFile::copy(bin + '/' + folder + '/' + f, resources + '/' + folder + '/' + f));
    }
    // RAMIFEX_RESOURCES is set only around the start call, so only that form reads its resources
    // from the copy.
    qputenv("RAMIFEX_RESOURCES", resources.toLocal8Bit());
    auto installed = start();
    qunsetenv("RAMIFEX_RESOURCES");
    QVERIFY(installed->startedUp());
    action(installed.get(), "Licenzaduso1")->trigger();
    // With no licence among the resources, the licence action opens the system's GPL-3 text.
    QCOMPARE(m_shell->opened.last(), QStringLiteral("/usr/share/common-licenses/GPL-3"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstDesktopFeel)
void TstDesktopFeel::labelsReadableUnderLightAndDarkPalettes_data()
{
    QTest::addColumn<bool>("dark");
    // The row names show the mapping: 0 follows the desktop's palette, 1 is the classic light one,
    // 2 is dark.
    QTest::addColumn<int>("chosen"); // the preference: 0 the desktop's, 1 classic light, 2 dark
    QTest::addColumn<bool>("pale");
    QTest::newRow("light desktop: the classic pale window") << false << 0 << true;
    QTest::newRow("dark desktop") << true << 0 << false;
    QTest::newRow("dark chosen on a light desktop") << false << 2 << false;
    QTest::newRow("classic light chosen on a dark desktop") << true << 1 << true;
}

void TstDesktopFeel::labelsReadableUnderLightAndDarkPalettes()
{
    QFETCH(bool, dark);
    QFETCH(int, chosen);
    QFETCH(bool, pale);
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nPALETTE=" + QByteArray::number(chosen) + "\r\n");
    // The application palette is saved, so it can be restored at the end.
    const QPalette before = QApplication::palette();
    QPalette desktop = before;
    // A dark desktop is simulated by setting dark colours on the application palette before the
    // form starts.
    if (dark) {
        desktop.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        desktop.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        desktop.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        desktop.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        desktop.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        desktop.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    }
    QApplication::setPalette(desktop);
    auto form = open({"1|uno"});
    QVERIFY(showActive(form.get()));
    // WCAG's contrast of two colours: 4.5 is the least for text.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            // sRGB linearisation: values up to 0.03928 are divided by 12.92, larger ones are
            // raised through the 2.4 power curve.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        // Contrast is (lighter + 0.05) / (darker + 0.05), so argument order does not matter. White
        // on black gives 1.05 / 0.05 = 21. The dark palette's #eeeeee on #2b2b2b gives about 0.905
        // / 0.074 ≈ 12.2.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    QStringList unreadable;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Only visible labels and buttons are checked.
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)))
            continue;
        // A label or box drawn on the window takes the window's colours.
        const QPalette p = w->palette();
        if (contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)) < 4.5)
            unreadable << w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
    }
    // The form's window is the pale (254, 255, 230) exactly in the rows where pale is expected.
    QCOMPARE(form->palette().color(QPalette::Window) == QColor(254, 255, 230), pale);
    // Back to the desktop's before the next window.
    Settings desktopOnly;
    // The default Settings undo the palette on the form.
    WindowAppearance::apply(form.get(), desktopOnly);
    QApplication::setPalette(before);
    // The verdict comes after the palettes are restored, because a failing QVERIFY2 returns at
    // once and would leave the dark palette for later cases.
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join('\n')));
}

void TstDesktopFeel::windowFontIsTheDesktopsUnlessChosen()
{
    // The desktop's font is kept, to check at the end that it is back.
    const QFont desktop = QApplication::font();
    {
        auto form = open({"1|uno"});
        // Without WINDOW_FONT the application font is left as the desktop's.
        QCOMPARE(QApplication::font(), desktop);
        QCOMPARE(form->font().pointSize(), desktop.pointSize());
    }
    QFont chosen(QStringLiteral("DejaVu Serif"), 17);
    // The chosen font is stored in its QFont::toString form.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nWINDOW_FONT=" + chosen.toString().toUtf8() + "\r\n");
    {
        auto form = open({"1|uno"});
        QCOMPARE(QApplication::font().pointSize(), 17);
        QTRY_COMPARE(form->font().pointSize(), 17); // the application's font reaches it by event
        Settings desktopOnly;
        // Reapplying the default Settings puts the desktop's font back before the form goes. The
        // last line checks that it did.
        WindowAppearance::apply(form.get(), desktopOnly);
    }
    QCOMPARE(QApplication::font(), desktop);
}

void TstDesktopFeel::headerFieldsAreNamedByTheirLabels()
{
    // Language 1, English, gives the expected names.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=1\r\n");
    auto form = open({"1|uno"});
    const QList<std::pair<const char *, QString>> fields{{"titololibroedit", "Book title"},
                                                         {"versionelibroEdit", "Version"},
                                                         {"autorelibroedit", "Author"}};
    for (const auto &[name, expected] : fields) {
        QAccessibleInterface *a =
            QAccessible::queryAccessibleInterface(control<QWidget>(form.get(), name));
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), expected);
    }
}

void TstDesktopFeel::everyMenuHasItsMnemonics_data()
{
    noTextOfAnotherLanguage_data();
}

void TstDesktopFeel::everyMenuHasItsMnemonics()
{
    QFETCH(int, language);
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = open({"1|uno"});
    // The first '&' marks the key. The character after it is returned in lower case, so "&File"
    // gives 'f'. A trailing '&' or no '&' at all gives a null QChar.
    const auto mnemonic = [](const QString &text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    QStringList faults;
    QSet<QChar> titles;
    for (QAction *top : form->menuBar()->actions()) {
        const QChar key = mnemonic(top->text());
        // Each top menu needs a key that no earlier top menu has used.
        if (key.isNull() || titles.contains(key))
            faults << "menu " + top->text();
        titles.insert(key);
        // Item keys must be distinct within their own menu only. Separators are skipped.
        QSet<QChar> items;
        for (QAction *item : top->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QChar k = mnemonic(item->text());
            if (k.isNull() || items.contains(k))
                faults << top->text() + " > " + item->text();
            items.insert(k);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TstDesktopFeel::desktopKeysBesideTheProgramsOwn_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("action");
    QTest::newRow("open, the program's key") << "Ctrl+A"
                                             << "Carica1";
    QTest::newRow("open, the desktop's") << "Ctrl+O"
                                         << "Carica1";
    // In this table Ctrl+N belongs to Chiudi1.
    QTest::newRow("new book") << "Ctrl+N"
                              << "Chiudi1";
    QTest::newRow("save as") << "Ctrl+Shift+S"
                             << "Salvaconnome1";
    QTest::newRow("preferences") << "Ctrl+,"
                                 << "Preferenze1";
    QTest::newRow("undo") << "Ctrl+Z"
                          << "Annulla1";
    QTest::newRow("redo") << "Ctrl+Shift+Z"
                          << "Ripeti1";
    QTest::newRow("redo, the other key") << "Ctrl+Y"
                                         << "Ripeti1";
    QTest::newRow("find and replace") << "Ctrl+H"
                                      << "Sostituisci1";
    QTest::newRow("export Graphviz keeps Ctrl+G") << "Ctrl+G"
                                                  << "EsportafileGraphviz1";
}

void TstDesktopFeel::desktopKeysBesideTheProgramsOwn()
{
    QFETCH(QString, keys);
    QFETCH(QString, action);
    auto form = open({"1|uno"});
    // One command per key: a key held by two would do nothing at all.
    QStringList holders;
    for (QAction *a : form->findChildren<QAction *>()) {
        // WidgetShortcut actions fire only while their own widget has focus, so they do not
        // compete for the key.
        if (a->shortcuts().contains(QKeySequence(keys)) &&
            a->shortcutContext() != Qt::WidgetShortcut)
            holders << a->objectName();
    }
    // Exactly one window-wide holder must own the key, and it must be the expected action.
    QCOMPARE(holders, QStringList{action});
    // Ctrl+F takes the focus to the search box from anywhere in the window.
    if (QTest::currentDataTag() == QByteArray("find and replace")) {
        QVERIFY(showActive(form.get()));
        control<ParagraphEdit>(form.get(), "paragrafoedit")->setFocus();
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(control<QWidget>(form.get(), "cercaEdit")->hasFocus());
    }
}

#include "tst_desktopfeel.moc"
