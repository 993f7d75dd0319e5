// The window from the keyboard alone: Tab goes round every control and back to the start, the
// editor and the grid let it out, every link of a paragraph has a key, a map node opens with
// Enter, and the interface language changes in the preferences.

#include "mainformfixture.h"

#include "ui/editor/paragraphedit.h"
#include "ui/map/mapdock.h"
#include "ui/map/mapitems.h"
#include "ui/map/mapview.h"
#include "ui/settings/configform.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace MainFormFixture;

namespace {

/** Paragraph 1 links to 2 ... 22 (21 links); the others end the book. */
QString writeBookOf21Links()
{
    QStringList paragraphs;
    QString text = QStringLiteral("Scegli:");
    for (int n = 2; n <= 22; ++n)
        text += QStringLiteral(" <%1>").arg(n);
    paragraphs << QStringLiteral("1|") + text;
    for (int n = 2; n <= 22; ++n)
        paragraphs << QStringLiteral("%1|Fine.").arg(n);
    return writeSimpleBook(QStringLiteral("links.rfx"), paragraphs);
}

/** The control a focused widget belongs to: a combo box's text field is the combo box. */
QWidget *controlOf(QWidget *w)
{
    for (QWidget *up = w; up; up = up->parentWidget()) {
        if (qobject_cast<QComboBox *>(up))
            return up;
    }
    return w;
}

/** Where the keyboard is, as a name: the control's object name. */
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? controlOf(w)->objectName() : QString();
}

/** One step on: Tab, or Ctrl+Tab in the paragraph's text, where Tab types. */
void stepOn()
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    if (qobject_cast<ParagraphEdit *>(w))
        QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
    else
        QTest::keyClick(w, Qt::Key_Tab);
}

/** Steps on until the control of this name has the keyboard; false when Tab never gets there. */
bool tabTo(const QString &name, int limit = 150)
{
    for (int i = 0; i < limit; ++i) {
        if (focusName() == name)
            return true;
        stepOn();
    }
    return focusName() == name;
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    QTest::keyClick(w ? w : QApplication::activeWindow(), Qt::Key(key), modifiers);
}

} // namespace

class TstKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tabGoesRoundEveryControl();
    void everyLinkHasAKey();
    void gridMovesByRowAndTabLeavesIt();
    void mapNodeOpensWithEnter();
    void languageChangesInThePreferences();

private:
    std::unique_ptr<TmainForm> startWithMap();

    FakeUserDialogs *m_dialogs = nullptr;
};

void TstKeyboard::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstKeyboard::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

std::unique_ptr<TmainForm> TstKeyboard::startWithMap()
{
    auto form = start({writeBookOf21Links()});
    if (!form->startedUp() || !showActive(form.get()))
        return nullptr;
    press(Qt::Key_M, Qt::ControlModifier); // the map, from its key
    if (!QTest::qWaitFor([&] { return form->parts().map->node(1) != nullptr; }, 5000))
        return nullptr;
    return form;
}

void TstKeyboard::tabGoesRoundEveryControl()
{
    auto form = startWithMap();
    QVERIFY(form);
    QCOMPARE(form->parts().session->current(), 1);
    const QString text = form->parts().editor->textEdit()->toPlainText();

    // Round from the number field until it comes back: no control keeps the keyboard.
    QVERIFY(tabTo(QStringLiteral("numeroedit")));
    QStringList round;
    do {
        round << focusName();
        stepOn();
    } while (focusName() != QLatin1String("numeroedit") && round.size() < 200);
    QVERIFY2(round.size() < 200, qPrintable(round.join(' ')));
    QCOMPARE(form->parts().editor->textEdit()->toPlainText(), text); // no tab typed

    QStringList expected{QStringLiteral("numeroedit"), QStringLiteral("titoloedit"),
                         QStringLiteral("paragrafoedit")};
    for (int b = 1; b <= 21; ++b)
        expected << QStringLiteral("AdvGlowButton%1").arg(b);
    expected << QStringLiteral("backbtn") << QStringLiteral("titololibroedit")
             << QStringLiteral("versionelibroEdit") << QStringLiteral("autorelibroedit")
             << QStringLiteral("bookGrid") << QStringLiteral("tracebtn")
             << QStringLiteral("mappaView") << QStringLiteral("cercaEdit");
    qsizetype at = -1;
    for (const QString &name : std::as_const(expected)) {
        const qsizetype found = round.indexOf(name);
        QVERIFY2(found > at, qPrintable(name + QLatin1String(" in ") + round.join(' ')));
        at = found;
    }

    // Shift+Tab in the text still goes to the grid.
    QVERIFY(tabTo(QStringLiteral("paragrafoedit")));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("bookGrid"));
}

void TstKeyboard::everyLinkHasAKey()
{
    auto form = startWithMap();
    QVERIFY(form);
    EditSession *session = form->parts().session;
    QCOMPARE(session->current(), 1);

    // F1 to F10 the first ten links, Alt+1 to Alt+0 the next ten (link 15 is Alt+5).
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int target;
    } keys[] = {{Qt::Key_F1, Qt::NoModifier, 2},
                {Qt::Key_F10, Qt::NoModifier, 11},
                {Qt::Key_1, Qt::AltModifier, 12},
                {Qt::Key_5, Qt::AltModifier, 16},
                {Qt::Key_0, Qt::AltModifier, 21}};
    for (const auto &k : keys) {
        press(k.key, k.modifiers);
        QCOMPARE(session->current(), k.target);
        press(Qt::Key_F12); // back
        QCOMPARE(session->current(), 1);
    }

    // Link 15 and link 21, which has no key of its own: the keyboard on the button, then Enter.
    for (const int link : {15, 21}) {
        QVERIFY(tabTo(QStringLiteral("paragrafoedit")));
        QVERIFY(tabTo(QStringLiteral("AdvGlowButton%1").arg(link), link + 1));
        press(Qt::Key_Return);
        QCOMPARE(session->current(), link + 1);
        press(Qt::Key_F12);
        QCOMPARE(session->current(), 1);
    }
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton15")->toolTip(), "Alt+5");
}

void TstKeyboard::gridMovesByRowAndTabLeavesIt()
{
    auto form = startWithMap();
    QVERIFY(form);
    QVERIFY(tabTo(QStringLiteral("bookGrid")));
    press(Qt::Key_Down);
    QCOMPARE(form->parts().session->current(), 2);
    press(Qt::Key_Down);
    QCOMPARE(form->parts().session->current(), 3);
    press(Qt::Key_Up);
    QCOMPARE(form->parts().session->current(), 2);
    press(Qt::Key_Tab);
    QVERIFY(focusName() != QLatin1String("bookGrid"));
    QCOMPARE(form->parts().session->current(), 2);
}

void TstKeyboard::mapNodeOpensWithEnter()
{
    auto form = startWithMap();
    QVERIFY(form);
    MapView *view = form->parts().map->view();
    QVERIFY(tabTo(QStringLiteral("mappaView")));
    // The keyboard starts on the paragraph being edited and goes from node to node.
    QVERIFY(view->selectedNode());
    QCOMPARE(view->selectedNode()->numero(), 1);
    for (const int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up}) {
        press(key);
        if (view->selectedNode()->numero() != 1)
            break;
    }
    const qint32 chosen = view->selectedNode()->numero();
    QVERIFY(chosen != 1);
    press(Qt::Key_Return);
    QCOMPARE(form->parts().session->current(), chosen);
    QCOMPARE(focusName(), QStringLiteral("mappaView"));
}

void TstKeyboard::languageChangesInThePreferences()
{
    auto form = startWithMap();
    QVERIFY(form);
    QCOMPARE(form->settings().get().config.language, 0);
    bool done = false;
    whenModal([&](QWidget *dialog) {
        const auto closed = qScopeGuard([dialog] {
            if (dialog->isVisible())
                static_cast<QDialog *>(dialog)->reject(); // a failed step leaves no dialog open
        });
        dialog->activateWindow(); // as the desktop does for a new dialog
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        // From wherever the dialog starts, Tab reaches the list of languages and OK.
        QVERIFY(tabTo(QStringLiteral("linguacombo"), 40));
        press(Qt::Key_Down);
        auto *prefs = qobject_cast<Tconfigform *>(dialog);
        QVERIFY(prefs);
        QCOMPARE(prefs->language(), 1);
        QVERIFY(control<QLabel>(dialog, "Image_eng")->property("lit").toBool());
        QVERIFY(tabTo(QStringLiteral("okbtn"), 40));
        press(Qt::Key_Return);
        done = true;
    });
    press(Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY(done);
    QCOMPARE(form->settings().get().config.language, 1);
    QCOMPARE(action(form.get(), "Salva1")->text(), "&Save");
    QCOMPARE(control<QLineEdit>(form.get(), "cercaEdit")->accessibleName(), "Text to search for");
}

RAMIFEX_WIDGET_TEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
