// Start-up of the main window: settings, pictures, language, the book to open, the caption.

#include "mainformfixture.h"

#include "core/settings/log.h"
#include "ui/editor/numberfield.h"
#include "ui/grid/bookgridmodel.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTableView>
#include <QtTest>

using namespace MainFormFixture;

// Every slot starts the main window through the fixture, with the fake dialogs of this class
// answering and recording what the window shows.
class TstStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstRunAsksForTheLanguage();
    void missingPictureEndsTheStart();
    void splitCommandLinePathIsJoined();
    void lastBookReopensOrIsForgotten();
    void captionShowsVersionAndChanges();
    void realProgramStartsAndStops();

private:
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstStartup::init()
{
    // There is no cleanup slot, so the previous test's fake dialogs are released here; on the
    // first run the pointer is null and the delete does nothing.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    // The diagnostic log is removed so that each test reads only the lines written by its own
    // start.
    QFile::remove(DiagnosticLog::path());
    writeConfig();
}

void TstStartup::firstRunAsksForTheLanguage()
{
    // Without a config the start counts as a first run, so the window asks for the language.
    removeConfig();
    // The fake dialog answers 1; the test then expects that index in the settings and the English
    // greeting in the side bar.
    m_dialogs->language = 1;
    auto form = start();
    QVERIFY(form->startedUp());
    QCOMPARE(m_dialogs->languageAsked, 1);
    QCOMPARE(form->settings().get().config.language, 1);
    QCOMPARE(form->sideBarText(), QStringLiteral("Welcome to Ramifex!"));
    QFile log(DiagnosticLog::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("FormCreate      - Preconfigform"));
    QVERIFY(!QFile::exists(TestEnv::current().home() + "/config.ini")); // written at close only
    form->close();
    QVERIFY(QFile::exists(TestEnv::current().home() + "/config.ini"));
}

void TstStartup::missingPictureEndsTheStart()
{
    // Builds a resource folder that copies the gfx pictures beside the test binary, minus
    // par_new.png, and points RAMIFEX_RESOURCES at it.
    const QString resources = TestEnv::current().makeDir("resources");
    const QString bin = QCoreApplication::applicationDirPath();
    QDir().mkpath(resources + "/gfx");
    for (const QString &f : QDir(bin + "/gfx").entryList(QDir::Files))
        QFile::copy(bin + "/gfx/" + f, resources + "/gfx/" + f);
    QVERIFY(QFile::remove(resources + "/gfx/par_new.png"));
    qputenv("RAMIFEX_RESOURCES", resources.toLocal8Bit());
    auto form = start();
    // Unset as soon as the start returns, so the tests that follow load pictures from their usual
    // place.
    qunsetenv("RAMIFEX_RESOURCES");
    QVERIFY(!form->startedUp());
    // Exactly one message is shown, and it ends with the full path of the missing picture.
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Error loading image files. Re-install the program! (" + resources +
                         "/gfx/par_new.png)"});
    QFile log(DiagnosticLog::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("FormMain Create - Error loading image files!"));
}

void TstStartup::splitCommandLinePathIsJoined()
{
    QDir().mkpath(TestEnv::current().root() + "/my books");
    const QString path = writeSimpleBook("my books/a b.rfx", {"1|Vai al <2>", "2|Fine"});
    // The path contains two spaces ("my books/a b.rfx"), so the split gives three pieces, passed
    // as if the shell had broken the path apart.
    const QStringList halves = path.split(' ');
    QCOMPARE(halves.size(), 3);
    // An empty argument and a further word follow the pieces; the window must join only the pieces
    // back into the book's path.
    auto form = start(halves + QStringList{QString(), "ignored"});
    QCOMPARE(form->parts().document->path(), path);
    QCOMPARE(MainFormFixture::book(*form).listaParagrafi.count(), 2);
    QCOMPARE(form->sideBarText(), path);
    QVERIFY(form->bookPictureOpen());
    QCOMPARE(form->parts().grid->model()->rowCount(), 2);
    // The number field starts on paragraph 1, the book's first.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
}

void TstStartup::lastBookReopensOrIsForgotten()
{
    const QString path = writeSimpleBook("last.rfx", {"1|uno"});
    {
        auto form = start({path});
        // Closing inside the block records the book as the last one; the form is destroyed when
        // the block ends.
        QVERIFY(form->close());
    }
    auto again = start();
    QCOMPARE(again->parts().document->path(), path);
    QCOMPARE(again->parts().document->book().listaParagrafi.count(), 1);
    again->close();

    // The remembered book no longer exists when the third window starts.
    QFile::remove(path);
    auto third = start();
    QVERIFY(third->parts().document->path().isEmpty());
    QVERIFY(third->settings().get().m_filename.isEmpty());
    QVERIFY(m_dialogs->texts().isEmpty()); // a vanished last book is forgotten quietly
}

void TstStartup::captionShowsVersionAndChanges()
{
    auto form = start();
    // No book yet: the caption has no file name; the mark is the desktop's own.
    QCOMPARE(form->windowTitle(), "Ramifex  -  " + form->version() + "[*]");
    // Marking the document modified changes only the window's modified flag, not the caption text.
    form->parts().document->setModified(true);
    QCOMPARE(form->windowTitle(), "Ramifex  -  " + form->version() + "[*]");
    QVERIFY(form->isWindowModified());
    form->parts().document->setModified(false);
    QVERIFY(!form->isWindowModified());
}

void TstStartup::realProgramStartsAndStops()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    QFile::remove(DiagnosticLog::path());
    // Starts the real ramifex binary next to the test, with an example book as its argument.
    program.start(QCoreApplication::applicationDirPath() + "/ramifex",
                  {QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx")});
    QVERIFY(program.waitForStarted(10000));
    // The window logs its first layout pass once it is shown, ready for the end signal.
    auto shown = [] {
        QFile log(DiagnosticLog::path());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("FormResize");
    };
    // Polls the log for up to 30 seconds, because the child writes nothing else the test can wait
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 30000);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate(); // closes the window as the desktop would at log-out
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // After termination the settings on disk name the example book, so the program saved them on
    // the way out.
    QFile config(TestEnv::current().home() + "/config.ini");
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains("the-lighthouse-keeper.rfx"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
