// The Graphviz and trace commands of the main window: refusals, the trace and its file, and dot
// run without freezing the window (a real dot when installed, stand-ins that fail or hang).

#include "mainformfixture.h"

#include "ui/trace/graphcommands.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// Start of the success message. The tests expect it followed by one space and the full path of the
// picture, for example kDone + ' ' + book + ".jpg".
const QString kDone = QStringLiteral("Esportazione completata sul file");

/** Writes the DOT file's path into the picture named after -o, as a stand-in for Graphviz. */
const QByteArray kWritePicture =
    "for a in \"$@\"; do case \"$a\" in -o*) out=\"${a#-o}\";; "
    "-*) ;; *) src=\"$a\";; esac; done\nprintf %s \"$src\" > \"$out\"\n";

/** An executable stand-in for Graphviz running `script`. */
QString fakeDot(const QByteArray &script)
{
    // The script is written as "dot" inside the test directory's "fake" folder. That path is what
    // the tests store in graphvizdir, so the window runs the script in place of Graphviz.
    const QString fake = writeBytes(
        TestEnv::current().makeDir(QStringLiteral("fake")) + QStringLiteral("/dot"), script);
    // Owner read, write and execute bits let the script be started as a program. Without the
    // execute bit the start itself would fail, and the script's own behaviour would never be
    // tested.
    QFile::setPermissions(fake,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return fake;
}

} // namespace

// Drives the main window's graph and trace commands through their buttons and actions. It checks,
// through the fake dialogs and shell, which messages appear, which files are written and which
// picture is opened.
class TstGraphCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void traceRecordsSavesAndResets();
    void traceCaptionFollowsTheStateOnly_data();
    void traceCaptionFollowsTheStateOnly();
    void realDotRendersWithoutFreezing();
    void failuresOfDotAreReported_data();
    void failuresOfDotAreReported();
    void timeLimitOffersSfdp();
    void eachPictureHasItsOwnFiles_data();
    void eachPictureHasItsOwnFiles();

private:
    std::unique_ptr<TmainForm> openBook(const QString &name);
    // Created fresh in init and deleted in cleanup. The tests read the texts and icons it
    // recorded, queue answers for its questions and hand it save paths.
    FakeUserDialogs *m_dialogs = nullptr;
    // Also renewed for each test. Its opened list shows which picture was handed over for viewing.
    FakeShellServices *m_shell = nullptr;
};

void TstGraphCommands::init()
{
    m_dialogs = new FakeUserDialogs;
    m_shell = new FakeShellServices;
    writeConfig();
}

void TstGraphCommands::cleanup()
{
    delete m_dialogs;
    delete m_shell;
    m_dialogs = nullptr;
    m_shell = nullptr;
}

// Every test book has the same three paragraphs: 1 links to 5 and 9, 5 links back to 1, and 9
// ends. This gives a path to trace and an edge 1 -> 5 to find in a trace graph.
std::unique_ptr<TmainForm> TstGraphCommands::openBook(const QString &name)
{
    const QString path =
        writeSimpleBook(name, {QStringLiteral("1|vai al <5> o al <9>"),
                               QStringLiteral("5|torna al <1>"), QStringLiteral("9|fine")});
    auto form = start({path});
    // Drops whatever opening the book showed, so later checks of the dialogs count only the
    // command under test.
    m_dialogs->clear();
    return form;
}

void TstGraphCommands::refusals_data()
{
    // control is the object name of the button clicked, saved says whether a book file is open,
    // dot whether a Graphviz path is set, and message is the single error text expected.
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<QString>("message");
    QTest::newRow("book graph, unsaved")
        << "graphexportbtn" << false << true << "Salvare prima il libro!";
    QTest::newRow("book graph, no dot")
        << "graphexportbtn" << true << false << "Configurare il collegamento a GraphViz";
    // Tracing is never switched on in these rows, so each trace command finds no path even with a
    // saved book and a dot path.
    QTest::newRow("trace graph, empty")
        << "grapftracebtn" << true << true << "Nessun percorso da esportare";
    QTest::newRow("whole book with trace, empty")
        << "grafototalebtn" << true << true << "Nessun percorso da esportare";
    QTest::newRow("trace graph, no dot")
        << "grapftracebtn" << true << false << "Configurare il collegamento a GraphViz";
    QTest::newRow("save, empty") << "savetrace" << true << true << "Nessun percorso da esportare";
}

void TstGraphCommands::refusals()
{
    QFETCH(QString, control);
    QFETCH(bool, saved);
    QFETCH(bool, dot);
    QFETCH(QString, message);
    // The unsaved row starts the window with no book at all; every other row opens a written book
    // file.
    auto form = saved ? openBook(QStringLiteral("rifiuti.rfx")) : start();
    QVERIFY(form->startedUp());
    form->ImpostaMenu(true);
    form->settings().change([&](Settings &s) {
        // The path is only stored. Every row expects a refusal before anything is run, so the file
        // need not exist.
        s.config.graphvizdir = dot ? QStringLiteral("/usr/bin/dot") : QString();
    });
    m_dialogs->clear();
    // The button is looked up by its object name, which takes a char pointer, hence the Latin-1
    // conversion.
    MainFormFixture::control<QAbstractButton>(form.get(), control.toLatin1().constData())->click();
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    // A refusal must leave no render in progress and must not go on to ask where to save.
    QVERIFY(!form->parts().graphs->rendering());
    QVERIFY(m_dialogs->saveAsked == 0);
}

void TstGraphCommands::traceRecordsSavesAndResets()
{
    // Paragraph 1 is open after loading, and the trace list stays disabled until tracing starts.
    auto form = openBook(QStringLiteral("traccia.rfx"));
    auto *list = control<QListView>(form.get(), "tracelist");
    const auto count = [&form] { return form->parts().graphs->entries().size(); };
    auto *button = control<QPushButton>(form.get(), "tracebtn");
    QVERIFY(!list->isEnabled());
    // Switching tracing on records the open paragraph, which is why the entries below start with
    // "1".
    button->click();
    QVERIFY(form->parts().graphs->tracing());
    QVERIFY(list->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Disattiva trace"));
    // The menu reaches it by its first letter; the button shows no mnemonic.
    QCOMPARE(action(form.get(), "Attiva1")->text(), QStringLiteral("&Disattiva trace"));
    form->parts().session->goTo(QStringLiteral("5"));
    form->parts().session->goTo(QStringLiteral("9"));
    form->parts().session->goTo(QStringLiteral("5"));
    form->parts().session->goTo(QStringLiteral("77")); // no such paragraph: nothing recorded
    // Repeated visits are kept in order, so 5 appears twice; only paragraphs that exist are
    // recorded.
    QCOMPARE(form->parts().graphs->entries(), (QStringList{"1", "5", "9", "5"}));

    const QString trs = TestEnv::current().root() + QStringLiteral("/percorso.trs");
    // The fake dialog answers the save question with this path.
    m_dialogs->savePaths << trs;
    action(form.get(), "SalvaTrace1")->trigger();
    // One entry per line, each ended by CR LF, in the order of the trace.
    QCOMPARE(readBytes(trs), QByteArray("1\r\n5\r\n9\r\n5\r\n"));

    action(form.get(), "Attiva1")->trigger(); // off: the entries stay
    QVERIFY(!form->parts().graphs->tracing());
    QVERIFY(!list->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Attiva trace"));
    QCOMPARE(count(), 4);
    // Paragraph 5 is still open, so switching on again appends it and the 4 entries become 5.
    button->click(); // on again: the current paragraph once more
    QCOMPARE(count(), 5);
    // Clearing empties the entries but leaves tracing on.
    control<QPushButton>(form.get(), "deltrace")->click();
    QCOMPARE(count(), 0);
    QVERIFY(form->parts().graphs->tracing());

    // This visit is recorded while tracing is on, yet closing the book must switch tracing off and
    // empty the entries as well.
    form->parts().session->goTo(QStringLiteral("9"));
    form->parts().document->close();
    QVERIFY(!form->parts().graphs->tracing());
    QCOMPARE(count(), 0);
    QCOMPARE(button->text(), QStringLiteral("Attiva trace"));
}

void TstGraphCommands::traceCaptionFollowsTheStateOnly_data()
{
    // language is the LANGUAGE index written to the configuration. book says whether a book is
    // open, which must not change the captions.
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("book");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("on");
    QTest::newRow("ita, no book") << 0 << false << "Attiva trace"
                                  << "Disattiva trace";
    QTest::newRow("ita, book") << 0 << true << "Attiva trace"
                               << "Disattiva trace";
    QTest::newRow("eng, no book") << 1 << false << "Enable trace"
                                  << "Disable trace";
    QTest::newRow("eng, book") << 1 << true << "Enable trace"
                               << "Disable trace";
    QTest::newRow("esp, book") << 2 << true << "Activar traza"
                               << "Desactivar traza";
}

void TstGraphCommands::traceCaptionFollowsTheStateOnly()
{
    QFETCH(int, language);
    QFETCH(bool, book);
    QFETCH(QString, off);
    QFETCH(QString, on);
    // Rewrites the configuration that init wrote, so the window starts in the row's language.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = book ? openBook(QStringLiteral("didascalia.rfx")) : start();
    auto *button = control<QPushButton>(form.get(), "tracebtn");
    QCOMPARE(button->text(), off);
    // The menu action carries the same caption as the button, with a leading '&'.
    QCOMPARE(action(form.get(), "Attiva1")->text(), QLatin1Char('&') + off);
    button->click();
    // A language applied again keeps the state's caption, not the design text.
    form->parts().language->retranslateWindows();
    QCOMPARE(button->text(), on);
    QCOMPARE(action(form.get(), "Attiva1")->text(), QLatin1Char('&') + on);
}

void TstGraphCommands::realDotRendersWithoutFreezing()
{
    // Searches the executable path for dot, so this test runs only where Graphviz is really
    // installed.
    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        QSKIP("Graphviz dot is not installed (scripts/install-deps.sh installs graphviz)");
    auto form = openBook(QStringLiteral("grafo.rfx"));
    const QString book = form->parts().document->path();
    form->settings().change([&](Settings &s) { s.config.graphvizdir = dot; });
    // renderFinished carries a bool that is true when the picture was made. The spy keeps the
    // event loop running while it waits.
    QSignalSpy spy(form->parts().graphs, &GraphCommands::renderFinished);

    // The click must return while dot is still running. rendering is true at once, and the
    // commands that would start another render stay disabled until it ends.
    control<QToolButton>(form.get(), "graphexportbtn")->click();
    QVERIFY(form->parts().graphs->rendering());
    QVERIFY(!action(form.get(), "EsportafileGraphviz1")->isEnabled());
    QVERIFY(!control<QPushButton>(form.get(), "grafototalebtn")->isEnabled());
    // Allows up to 60000 ms for a real Graphviz run.
    QVERIFY(spy.wait(60000));
    QCOMPARE(spy.first().first().toBool(), true);
    // The book graph is written to the book's path plus ".jpg", announced once and handed to the
    // shell for viewing. Its DOT source is kept as the book's path plus "_block.dot".
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + book + ".jpg"});
    QCOMPARE(m_shell->opened, QStringList{book + ".jpg"});
    QVERIFY(readBytes(book + ".jpg").startsWith("\xff\xd8"));
    QVERIFY(readBytes(book + "_block.dot").startsWith("digraph G {"));
    QVERIFY(action(form.get(), "EsportafileGraphviz1")->isEnabled());

    // The trace graph with the block setting renders its plain graph.
    form->settings().change([&](Settings &s) { s.config.graph_type = 1; });
    // Tracing on plus a move to 5 give the trace 1, 5, which must appear as the edge 1 -> 5 in the
    // trace's DOT file.
    control<QPushButton>(form.get(), "tracebtn")->click();
    form->parts().session->goTo(QStringLiteral("5"));
    // Clears the first render's message so only the trace graph's message is compared.
    m_dialogs->clear();
    control<QPushButton>(form.get(), "grapftracebtn")->click();
    QVERIFY(spy.wait(60000));
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + book + "_trace.jpg"});
    QVERIFY(readBytes(book + "_trace.jpg").startsWith("\xff\xd8"));
    const QByteArray traceDot = readBytes(book + "_trace.dot");
    QVERIFY(traceDot.startsWith("digraph abstract {"));
    QVERIFY(traceDot.contains("  1 -> 5;"));
}

void TstGraphCommands::failuresOfDotAreReported_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("question");
    // Exit status 3 with a line on standard error; both the code and that line must reach the
    // message.
    QTest::newRow("error status")
        << QByteArray("#!/bin/sh\necho 'Error: broken' >&2\nexit 3\n")
        << "Graphviz è terminato con il codice di errore 3.\nError: broken" << false;
    // A clean exit that writes no picture still counts as a failure.
    QTest::newRow("no picture") << QByteArray("#!/bin/sh\nexit 0\n")
                                << "Graphviz non ha scritto il file" << false;
    // Out of time: sfdp is offered; No leaves it there.
    QTest::newRow("hangs") << QByteArray("#!/bin/sh\nexec sleep 30\n")
                           << "Graphviz ha superato il tempo massimo ed è stato fermato" << true;
}

void TstGraphCommands::failuresOfDotAreReported()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, detail);
    QFETCH(bool, question);
    auto form = openBook(QStringLiteral("guasto.rfx"));
    form->settings().change([&](Settings &s) { s.config.graphvizdir = fakeDot(script); });
    form->parts().graphs->setTimeLimit(500);
    // Answers No to the sfdp question of the hanging row. The other rows ask nothing, so the
    // answer goes unused.
    m_dialogs->answers << false;
    QSignalSpy spy(form->parts().graphs, &GraphCommands::renderFinished);
    action(form.get(), "EsportafileGraphviz1")->trigger();
    QVERIFY(spy.wait(20000));
    QCOMPARE(spy.first().first().toBool(), false);
    // Exactly one dialog. It carries the question icon only for the time-out, and only that
    // message names sfdp.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().question, question);
    QCOMPARE(m_dialogs->shown.first().icon,
             question ? UserDialogs::Icon::Question : UserDialogs::Icon::Error);
    const QString text = m_dialogs->texts().first();
    QVERIFY(text.startsWith(
        QStringLiteral("Impossibile completare il processo di esportazione!\n") + detail));
    QCOMPARE(text.contains(QStringLiteral("sfdp")), question);
    // After a failure no picture is opened, and the command is free to run again.
    QVERIFY(m_shell->opened.isEmpty());
    QVERIFY(!form->parts().graphs->rendering());
}

void TstGraphCommands::timeLimitOffersSfdp()
{
    auto form = openBook(QStringLiteral("grande.rfx"));
    const QString book = form->parts().document->path();
    // Never done in time with dot's own layout; with -Ksfdp it writes the picture.
    const QString script =
        fakeDot("#!/bin/sh\ncase \"$*\" in *-Ksfdp*) ;; *) exec sleep 30;; esac\n" + kWritePicture);
    form->settings().change([&](Settings &s) { s.config.graphvizdir = script; });
    form->parts().graphs->setTimeLimit(500);
    // Yes to the sfdp question, so after the first run times out the same render is retried with
    // -Ksfdp.
    m_dialogs->answers << true;
    QSignalSpy spy(form->parts().graphs, &GraphCommands::renderFinished);
    control<QToolButton>(form.get(), "graphexportbtn")->click();
    QVERIFY(spy.wait(20000));
    // Exactly one renderFinished, and it reports success: the timed-out dot run does not end the
    // render by itself.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toBool(), true);
    // Two dialogs: the sfdp question first, then the success message.
    QCOMPARE(m_dialogs->shown.size(), 2);
    QVERIFY(m_dialogs->shown.first().question);
    QCOMPARE(m_dialogs->texts().last(), kDone + ' ' + book + ".jpg");
    // The same DOT file, laid out by sfdp.
    QCOMPARE(readBytes(book + ".jpg"), QFile::encodeName(book + ".dot"));
    QCOMPARE(m_shell->opened, QStringList{book + ".jpg"});

    // Known now for this book: sfdp is offered at once, before any wait for dot.
    m_dialogs->clear();
    m_dialogs->answers << true;
    // With the old picture removed, the comparison below proves the second run wrote a new one.
    QFile::remove(book + ".jpg");
    control<QToolButton>(form.get(), "graphexportbtn")->click();
    // The question is already recorded right after the click, with no wait, so it is asked as the
    // command starts rather than after another time-out.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY(m_dialogs->shown.first().question);
    QVERIFY(
        m_dialogs->texts().first().startsWith(QStringLiteral("dot ha superato il tempo massimo")));
    // The accepted question leads to the sfdp run, which succeeds as before.
    QVERIFY(spy.wait(20000));
    QCOMPARE(spy.last().first().toBool(), true);
    QCOMPARE(readBytes(book + ".jpg"), QFile::encodeName(book + ".dot"));
}

void TstGraphCommands::eachPictureHasItsOwnFiles_data()
{
    // Each command writes its DOT file and picture at the book's path plus its own suffix. The
    // book graph has none; the two trace pictures use "_trace" and "_overall".
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("book graph") << "graphexportbtn"
                                << "";
    QTest::newRow("trace map") << "grapftracebtn"
                               << "_trace";
    QTest::newRow("whole book with the trace") << "grafototalebtn"
                                               << "_overall";
}

void TstGraphCommands::eachPictureHasItsOwnFiles()
{
    QFETCH(QString, control);
    QFETCH(QString, suffix);
    auto form = openBook(QStringLiteral("mappe.rfx"));
    const QString book = form->parts().document->path();
    form->settings().change(
        [&](Settings &s) { s.config.graphvizdir = fakeDot("#!/bin/sh\n" + kWritePicture); });
    // Tracing plus the move to 5 give a non-empty trace; the trace commands refuse an empty one,
    // as refusals shows.
    MainFormFixture::control<QPushButton>(form.get(), "tracebtn")->click();
    form->parts().session->goTo(QStringLiteral("5"));
    // A picture of another kind already stands beside the book.
    const QString other = suffix.isEmpty() ? QStringLiteral("_trace") : QString();
    writeBytes(book + other + ".dot", "altro");
    writeBytes(book + other + ".jpg", "altro");
    QSignalSpy spy(form->parts().graphs, &GraphCommands::renderFinished);
    MainFormFixture::control<QAbstractButton>(form.get(), control.toLatin1().constData())->click();
    QVERIFY(spy.wait(20000));
    QCOMPARE(spy.first().first().toBool(), true);
    const QString base = book + suffix;
    QCOMPARE(m_dialogs->texts(), QStringList{kDone + ' ' + base + ".jpg"});
    QCOMPARE(readBytes(base + ".jpg"), QFile::encodeName(base + ".dot"));
    QVERIFY(readBytes(base + ".dot").startsWith("digraph"));
    // The other kind's files still hold "altro", so one render never writes over another kind's
    // picture or source.
    QCOMPARE(readBytes(book + other + ".dot"), QByteArray("altro"));
    QCOMPARE(readBytes(book + other + ".jpg"), QByteArray("altro"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstGraphCommands)
#include "tst_graphcommands.moc"
