// The window lines of the shipped language files against the real main window: every line names
// a control that exists and a property it has, and reading a file translates the window.

#include "mainformfixture.h"

#include "core/document/bookdocument.h"
#include "core/i18n/translator.h"
#include "core/text/linereader.h"
#include "ui/check/checkform.h"
#include "ui/grid/stategridform.h"
#include "ui/i18n/languageapplier.h"
#include "ui/map/mapdock.h"
#include "ui/publish/formpubblica.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>

using namespace MainFormFixture;

class TstLanguageLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyLineNamesAControlAndProperty_data();
    void everyLineNamesAControlAndProperty();
    void englishFileTranslatesTheWindow();

private:
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstLanguageLines::init()
{
    // No cleanup slot exists, so this delete frees the previous test's fakes; for the first test
    // the pointer is null and delete does nothing.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstLanguageLines::everyLineNamesAControlAndProperty_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ita") << "ita";
    QTest::newRow("eng") << "eng";
    QTest::newRow("esp") << "esp";
}

void TstLanguageLines::everyLineNamesAControlAndProperty()
{
    QFETCH(QString, code);
    // Every row starts its own main window, so a file's translations never carry into the next
    // row.
    auto form = start();
    QVERIFY(form->startedUp());
    // Windows that exist only while shown are checked as they stand when created.
    new TgridForm(form.get());
    new TcheckForm(QString(), form.get());
    new TformPubblica(QString(), {}, form.get());
    // The map dock gets a document of its own, also owned by the form, so both go when the form is
    // destroyed.
    new MapDock(new BookDocument(form.get()), form.get());

    QFile file(QStringLiteral(RAMIFEX_LANGUAGES "/") + code + ".lng");
    QVERIFY(file.open(QIODevice::ReadOnly));
    LineReader reader(file.readAll());
    QString line;
    int windowLines = 0;
    QStringList failures;
    // Only lines GetTokenKind classes as tkTranslation are window lines; comments and other kinds
    // are skipped without counting.
    while (reader.readLine(line)) {
        if (Translator::GetTokenKind(line) != LineKind::tkTranslation)
            continue;
        ++windowLines;
        const TTokens tokens = Translator::Tokenize(line);
        const auto fail = [&](const QString &why) {
            failures << QStringLiteral("line %1 (%2): %3").arg(reader.lineNumber()).arg(why, line);
        };
        // The last two tokens are always the property and the value, so a window line needs at
        // least the window name plus those two; for mainForm.File1.Caption=&File split into four
        // tokens, only File1 is looked up, Caption is the property and &File the value.
        if (tokens.size() < 3 || tokens.first().Data != QLatin1String("mainForm")) {
            fail(QStringLiteral("not a main window line"));
            continue;
        }
        QObject *component = form.get();
        // Each middle token goes one level down from the previous control; the loop stops at the
        // first name not found, so one missing control gives one failure and no property check.
        for (qsizetype i = 1; component && i < tokens.size() - 2; ++i) {
            component = LanguageApplier::findComponent(component, tokens.at(i).Data);
            if (!component)
                fail(QStringLiteral("no control ") + tokens.at(i).Data);
        }
        // SetStringPropertyIfExists sets the value as well as checking, so the form ends up
        // translated by the file; failures are gathered rather than stopping, so one run lists
        // every bad line.
        if (component && !LanguageApplier::SetStringPropertyIfExists(
                             component, tokens.at(tokens.size() - 2).Data, tokens.last().Data))
            fail(QStringLiteral("no property ") + tokens.at(tokens.size() - 2).Data);
    }
    // A file with no window lines at all would otherwise pass with nothing checked.
    QVERIFY(windowLines > 0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TstLanguageLines::englishFileTranslatesTheWindow()
{
    auto form = start();
    QVERIFY(form->startedUp());
    auto *fileMenu = control<QMenu>(form.get(), "File1");
    auto *save = form->findChild<QAction *>(QStringLiteral("Salva1"));
    QVERIFY(save);
    auto *visit = control<QLabel>(form.get(), "visitalabel"); // inside the about box
    // Before any file is read the action shows its Italian design text.
    QCOMPARE(save->text(), QStringLiteral("&Salva"));

    Translator &tr = Translator::instance();
    tr.setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
    tr.setLanguage(1);
    // With no list of other windows, LoadLanguage reads the file for the form alone; an empty
    // result means no line was refused.
    QCOMPARE(LanguageApplier::LoadLanguage(form.get()), QString());
    QCOMPARE(fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(save->text(), QStringLiteral("&Save"));
    QCOMPARE(visit->text(), QStringLiteral("Want to know all about gamebooks? Visit..."));

    // the Italian file brings the design texts back
    tr.setLanguage(0);
    QCOMPARE(LanguageApplier::LoadLanguage(form.get()), QString());
    QCOMPARE(save->text(), QStringLiteral("&Salva"));
    QCOMPARE(visit->text(), QStringLiteral("Vuoi sapere tutto sui Libri Game? Visita..."));
}

RAMIFEX_WIDGET_TEST_MAIN(TstLanguageLines)
#include "tst_languagelines.moc"
