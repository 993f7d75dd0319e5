// What a screen reader finds: the window and every dialog walked through the desktop's
// accessibility bus (AT-SPI) on a real display, every visible control named, a grid row's state
// and a map node spoken. Run by tests/support/a11ysession.sh, which gives it the display and the
// buses; the walking is tests/support/atspiwalk.py.

#include "mainformfixture.h"

#include "ui/common/preconfigform.h"
#include "ui/map/mapdock.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// Holds the result of one run of the walker script: whether it ended by itself, its exit code, and
// its merged output, which holds tab-separated report lines.
struct Walk
{
    bool finished = false;
    int exitCode = -1;
    QString output;

    // Returns the text after the first tab of each line tagged `kind`. For example, "ROW<tab>16,
    // The Dark Water, deadly" gives "16, The Dark Water, deadly", and any later tabs stay in the
    // text.
    QStringList lines(const char *kind) const
    {
        QStringList out;
        for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String(kind) + QLatin1Char('\t')))
                out << line.section(QLatin1Char('\t'), 1);
        }
        return out;
    }
    /** Why the walk failed, or empty. */
    QString problem() const
    {
        // A walk that did not end is reported before its exit code is read, since a killed
        // walker's code says nothing. Unnamed controls are judged only after a clean exit.
        if (!finished)
            return QStringLiteral("the walk did not end:\n") + output;
        if (exitCode != 0)
            return QStringLiteral("the walk ended with %1 (python3-pyatspi and at-spi2-core "
                                  "come with scripts/install-deps.sh --tests):\n%2")
                .arg(exitCode)
                .arg(output);
        const QStringList unnamed = lines("UNNAMED");
        if (!unnamed.isEmpty())
            return QStringLiteral("controls without a name:\n") + unnamed.join(QLatin1Char('\n'));
        return QString();
    }
};

/** Walks this program's tree (or one window of it) while its events keep being answered. */
Walk walk(const QStringList &arguments)
{
    QProcess walker;
    // Merged channels put the walker's error messages into the same text that problem() reports.
    walker.setProcessChannelMode(QProcess::MergedChannels);
    // A nested event loop is used instead of waitForFinished because the walker inspects this very
    // process by its pid, and this process must keep serving its events while that happens.
    QEventLoop loop;
    QObject::connect(&walker, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&walker, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    // Debian's pyatspi lives with Debian's Python, whatever python3 comes first on PATH.
    walker.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(RAMIFEX_ATSPIWALK), QStringLiteral("--pid"),
                             QString::number(QCoreApplication::applicationPid())} +
                     arguments);
    loop.exec();
    Walk w;
    // Only a walker that stopped on its own with a normal exit counts as finished. One still
    // running when the three-minute timer fired is killed, and the short wait lets its last output
    // be read.
    w.finished =
        walker.state() == QProcess::NotRunning && walker.exitStatus() == QProcess::NormalExit;
    if (!w.finished)
        walker.kill();
    walker.waitForFinished(5000);
    w.exitCode = walker.exitCode();
    w.output = QString::fromUtf8(walker.readAll());
    return w;
}

/** Fails with what the walk found wrong, told in full (a failure's text is cut short). */
#define CHECK_WALK(walked, where)                                                                  \
    do {                                                                                           \
        const QString problem = (walked).problem();                                                \
        if (!problem.isEmpty())                                                                    \
            qWarning().noquote() << (where) << problem;                                            \
        QVERIFY2(problem.isEmpty(), qPrintable(where));                                            \
    } while (false)

/** Shows a window and lets the display and the bus catch up with it. */
void settle(QWidget *w)
{
    // The extra 300 ms give the display and the accessibility bus time to register the newly
    // exposed window before it is walked.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
}

} // namespace

class TstAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowSpeaksEveryControl_data();
    void windowSpeaksEveryControl();
    void everyDialogSpeaksEveryControl_data();
    void everyDialogSpeaksEveryControl();
    void firstRunDialogSpeaksEveryControl();

private:
    void openExample();

    FakeUserDialogs *m_dialogs = nullptr;
    std::unique_ptr<TmainForm> m_form;
    QString m_book;
};

void TstAccessibility::initTestCase()
{
    // Only the X11 platform has the bus the walker reads, so any other platform, the offscreen one
    // included, skips every test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a display and the accessibility bus: run through a11ysession.sh");
    m_dialogs = new FakeUserDialogs;
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nlanguage=1\r\n");
    m_book = TestEnv::current().root() + QStringLiteral("/the-lighthouse-keeper.rfx");
    // The example is copied into the temporary root so the tests open and change only the copy.
    // QFile::copy fails if the target already exists.
    QVERIFY(QFile::copy(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), m_book));
    m_form = start({m_book});
    QVERIFY(m_form->startedUp());
    QVERIFY(showActive(m_form.get()));
    MainFormFixture::action(m_form.get(), "Mappa1")->setChecked(true);
    settle(m_form.get());
}

void TstAccessibility::cleanupTestCase()
{
    m_form.reset();
    delete m_dialogs;
}

void TstAccessibility::openExample()
{
    // One form serves every test, so a book that is already open is not reopened. The import row
    // closes the book, and the next row that needs it opens it again.
    if (m_form->parts().document->path() == m_book)
        return;
    QVERIFY(m_form->parts().files->openPath(m_book));
}

void TstAccessibility::windowSpeaksEveryControl_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("node");
    // Each row gives a language code, then the exact name expected for grid row 16 and for map
    // node 16. The state word is lower case in the row and capitalised in the node.
    QTest::newRow("English") << 1 << "16, The Dark Water, deadly"
                             << "16, The Dark Water, Deadly";
    QTest::newRow("Italian") << 0 << "16, The Dark Water, mortale"
                             << "16, The Dark Water, Mortale";
    QTest::newRow("Spanish") << 2 << "16, The Dark Water, mortal"
                             << "16, The Dark Water, Mortal";
}

void TstAccessibility::windowSpeaksEveryControl()
{
    QFETCH(int, language);
    QFETCH(QString, row);
    QFETCH(QString, node);
    openExample();
    // The setting is changed and the windows retranslated before the walk, so the names read come
    // from the chosen language.
    m_form->settings().change([language](Settings &s) { s.config.language = language; });
    m_form->parts().language->retranslateWindows();
    QVERIFY(m_form->parts().map->node(16));
    QTest::qWait(300);

    const Walk w = walk({QStringLiteral("--row"), QStringLiteral("16"), QStringLiteral("--node"),
                         QStringLiteral("16")});
    CHECK_WALK(w, QStringLiteral("main window"));
    // Exactly one ROW line and one NODE line must come back, each equal to the expected text.
    QCOMPARE(w.lines("ROW"), QStringList{row});
    QCOMPARE(w.lines("NODE"), QStringList{node});
}

void TstAccessibility::everyDialogSpeaksEveryControl_data()
{
    // A row names either the action whose command opens the dialog or, when the action is empty,
    // the object name of a dialog found under the form. `book` tells whether a book must be open
    // first.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("book");
    // Opened by their commands, as the author opens them; the font dialog from the RTF dialog.
    QTest::newRow("import") << "Importadatesto1"
                            << "" << false;
    QTest::newRow("preferences") << "Preferenze1"
                                 << "" << true;
    QTest::newRow("rtf export") << "Esporta1"
                                << "" << true;
    QTest::newRow("font") << ""
                          << "DialogFont" << true;
    QTest::newRow("shuffle") << "Shuffledeiparagrafi1"
                             << "" << true;
    QTest::newRow("about") << "AboutRamifex1"
                           << "" << true;
    QTest::newRow("state grid") << "Visualizzagrigliadistato1"
                                << "" << true;
    QTest::newRow("publish") << "Pubblica1"
                             << "" << true;
    QTest::newRow("check") << "Verificalibro1"
                           << "" << true;
    QTest::newRow("replace") << "Sostituisci1"
                             << "" << true;
}

void TstAccessibility::everyDialogSpeaksEveryControl()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    QFETCH(bool, book);
    // Every dialog is walked in language 1, whatever the window test left set.
    m_form->settings().change([](Settings &s) { s.config.language = 1; });
    m_form->parts().language->retranslateWindows();
    if (book) {
        openExample();
    } else {
        // The import row runs with no book open, which the empty paragraph list confirms.
        m_form->parts().files->close();
        QVERIFY(m_form->parts().document->book().listaParagrafi.isEmpty());
    }

    Walk found;
    QString title;
    // The title is kept so a failure can still name the dialog after it has been closed.
    const auto walkAndClose = [&](QWidget *w) {
        settle(w);
        title = w->windowTitle();
        found = walk({QStringLiteral("--window"), title});
        w->close();
    };

    if (!dialog.isEmpty()) {
        auto *d = m_form->findChild<QDialog *>(dialog);
        QVERIFY(d);
        d->show();
        walkAndClose(d);
    } else {
        QAction *command = MainFormFixture::action(m_form.get(), qPrintable(action));
        // A modal dialog is walked while its command waits for it; a window stays after it.
        QPointer<QTimer> poll = new QTimer;
        bool walked = false;
        // trigger() does not return while a modal dialog runs, so this 20 ms timer, served by the
        // dialog's own loop, finds the modal widget, walks it and closes it. The flag and stop()
        // keep it from walking twice when the walk's nested loop lets the timer fire again.
        connect(poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || walked)
                return;
            walked = true;
            poll->stop();
            walkAndClose(modal);
        });
        poll->start(20);
        command->trigger();
        // If trigger() returned with nothing walked, the command opened a non-modal window. The
        // last visible top-level widget other than the main form, leaving out tooltips and popups,
        // is taken.
        if (!walked) {
            QWidget *window = nullptr;
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                if (w != m_form.get() && w->isVisible() && !w->isModal() &&
                    w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
                    window = w;
            }
            QVERIFY2(window, "the command opened no window");
            walked = true;
            walkAndClose(window);
        }
        delete poll;
    }
    CHECK_WALK(found, title);
}

void TstAccessibility::firstRunDialogSpeaksEveryControl()
{
    // The first-run dialog is built on its own, with no main form, and walked by its title.
    Tformpreconfig dialog;
    dialog.show();
    settle(&dialog);
    CHECK_WALK(walk({QStringLiteral("--window"), dialog.windowTitle()}), dialog.windowTitle());
}

// The main is written out instead of using the widget test macro, which would force the offscreen
// platform that initTestCase skips on.
int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TstAccessibility tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_accessibility.moc"
