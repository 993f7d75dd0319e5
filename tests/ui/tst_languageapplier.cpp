/*
 * Builds a small main window (button, label, combo box, menu, action and a child dialog), writes a
 * language file and reads it through LanguageApplier to see which lines change which texts. Each
 * line has the form window.control.property=value, with the dialog reached as one more name
 * between window and control. The tests show that control and property names match whatever their
 * case, that the value keeps any later '=', and that lines naming no control or no property are
 * passed over without an error. Combo box lines take an item index or HINT, and a refused line
 * ends the reading with an error text.
 */
#include "testenv.h"

#include "core/text/win1252.h"
#include "ui/i18n/languageapplier.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

class TstLanguageApplier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void appliesLinesByName();
    void comboBoxLines_data();
    void comboBoxLines();

private:
    // Writes text as the whole eng.lng in a fresh lang folder, points the Translator singleton at
    // that folder and file, and returns LoadLanguage's error text for window, with m_main in the
    // list of windows; an empty string means every line was accepted.
    QString loadText(QObject *window, const QString &text);
    QMainWindow *m_main = nullptr;
    QDialog *m_dialog = nullptr;
};

// Builds the tree anew for every test, so one test's translations never show in the next; the
// object names are what the language lines address, and the combo starts with the items uno and
// due, so item 1 reads due until a line changes it.
void TstLanguageApplier::init()
{
    m_main = new QMainWindow;
    m_main->setObjectName("mainForm");
    auto *central = new QWidget(m_main);
    m_main->setCentralWidget(central);
    auto *button = new QPushButton("Salva", central);
    button->setObjectName("savebtn");
    auto *label = new QLabel("Titolo", central);
    label->setObjectName("titololabel");
    auto *combo = new QComboBox(central);
    combo->setObjectName("sortcombo");
    combo->addItems({"uno", "due"});
    auto *menu = new QMenu("File", m_main);
    menu->setObjectName("File1");
    auto *action = new QAction("Salva", m_main);
    action->setObjectName("Salva1");
    // A child of m_main, so deleting the main window in cleanup deletes the dialog and its button
    // too.
    m_dialog = new QDialog(m_main);
    m_dialog->setObjectName("configform");
    auto *ok = new QPushButton("Conferma", m_dialog);
    ok->setObjectName("okbtn");
}

void TstLanguageApplier::cleanup()
{
    // Qt deletes children with their parent, so this one delete removes every widget, menu and
    // action made in init.
    delete m_main;
}

QString TstLanguageApplier::loadText(QObject *window, const QString &text)
{
    const QString dir = TestEnv::current().makeDir("lang");
    QFile f(dir + "/eng.lng");
    f.open(QIODevice::WriteOnly);
    // The file is written in Windows-1252, the encoding the reading side is given here.
    f.write(win1252::encode(text));
    f.close();
    Translator::instance().setLangDir(dir);
    Translator::instance().setLangFile("eng");
    return LanguageApplier::LoadLanguage(window, {m_main});
}

void TstLanguageApplier::appliesLinesByName()
{
    // The SAVEBTN line with a lowercase caption still reaches savebtn, overwriting the first
    // line's value; the Hint value keeps its second '='; the lines with no such control, no such
    // property, or a property name ending in a space change nothing and still leave the error
    // empty.
    const QString error = loadText(m_main, "MAINFORM.savebtn.Caption=not for this window\r\n"
                                           "mainForm.SAVEBTN.caption=Save\r\n"
                                           "mainForm.savebtn.Hint=Save the book = now.\r\n"
                                           "mainForm.titololabel.Caption=Title\r\n"
                                           "mainForm.File1.Caption=&File\r\n"
                                           "mainForm.Salva1.Caption=&Save\r\n"
                                           "mainForm.Caption=Ramifex\r\n"
                                           "mainForm.nosuch.Caption=x\r\n"
                                           "mainForm.savebtn.NoSuchProperty=x\r\n"
                                           "mainForm.titololabel.Caption =ignored\r\n"
                                           "mainForm.configform.okbtn.Caption=OK\r\n");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto *button = m_main->findChild<QPushButton *>("savebtn");
    QCOMPARE(button->text(), QStringLiteral("Save"));
    QCOMPARE(button->toolTip(), QStringLiteral("Save the book = now."));
    QCOMPARE(m_main->findChild<QLabel *>("titololabel")->text(), QStringLiteral("Title"));
    QCOMPARE(m_main->findChild<QMenu *>("File1")->title(), QStringLiteral("&File"));
    QCOMPARE(m_main->findChild<QAction *>("Salva1")->text(), QStringLiteral("&Save"));
    // A line with only the window's name and Caption sets the window title itself.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Ramifex"));
    // The dialog's line names the main window too, so the main window's reading applies it.
    QCOMPARE(m_dialog->findChild<QPushButton *>("okbtn")->text(), QStringLiteral("OK"));
}

// Each row gives one combo box line, whether the reading reports no error, the text item 1 must
// then have, and the tooltip it must have; with two items an index of 5 is out of range, and
// Caption is no number or HINT, so both are refused.
void TstLanguageApplier::comboBoxLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("item1");
    QTest::addColumn<QString>("hint");
    QTest::newRow("item") << "mainForm.sortcombo.1=two" << true << "two"
                          << "";
    QTest::newRow("hint") << "mainForm.sortcombo.HINT=Sort order" << true << "due"
                          << "Sort order";
    QTest::newRow("index out of range") << "mainForm.sortcombo.5=x" << false << "due"
                                        << "";
    QTest::newRow("not a number") << "mainForm.sortcombo.Caption=x" << false << "due"
                                  << "";
}

void TstLanguageApplier::comboBoxLines()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, item1);
    QFETCH(QString, hint);
    // A savebtn line follows the line under test so the test can tell whether the reading went on
    // past it.
    const QString error = loadText(m_main, line + "\r\nmainForm.savebtn.Caption=after\r\n");
    QCOMPARE(error.isEmpty(), ok);
    auto *combo = m_main->findChild<QComboBox *>("sortcombo");
    QCOMPARE(combo->itemText(1), item1);
    QCOMPARE(combo->toolTip(), hint);
    // a refused line stops the reading: the next line is not applied
    QCOMPARE(m_main->findChild<QPushButton *>("savebtn")->text(),
             ok ? QStringLiteral("after") : QStringLiteral("Salva"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstLanguageApplier)
#include "tst_languageapplier.moc"
