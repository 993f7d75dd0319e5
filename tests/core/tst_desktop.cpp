/*
 * Tests the desktop helpers: starting programs with an argument list and no shell, reading
 * environment variables, and swapping the global ShellServices for RecordingShell, which keeps
 * each path it is asked to open.
 */
#include "testenv.h"

#include "core/settings/desktop.h"

#include <QtTest>

namespace {
class RecordingShell : public ShellServices
{
public:
    // Records the request instead of opening anything.
    void open(const QString &fileOrUrl) override { opened << fileOrUrl; }
    QStringList opened;
};
} // namespace

class TstDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsProgramsWithoutAShell();
    void environmentVariables();
    void shellServicesCanBeReplaced();
};

void TstDesktop::startsProgramsWithoutAShell()
{
    const QString marker = TestEnv::current().root() + "/made; rm -rf x";
    // The argument reaches the program whole: nothing in it is interpreted by a shell.
    QVERIFY(ExecNewProcess("/usr/bin/touch", {marker}, true));
    QVERIFY(QFile::exists(marker));
    // A program that does not exist is reported as a failure.
    QVERIFY(!ExecNewProcess(TestEnv::current().root() + "/no-such-program", {}, true));
    QVERIFY(ExecNewProcess("/bin/true", {}, false));
}

void TstDesktop::environmentVariables()
{
    qputenv("RAMIFEX_TEST_VAR", "value");
    QCOMPARE(GetEnvVarValue("RAMIFEX_TEST_VAR"), QStringLiteral("value"));
    qputenv("RAMIFEX_TEST_VAR", "");
    // A variable set to empty reads the same as one that is unset.
    QCOMPARE(GetEnvVarValue("RAMIFEX_TEST_VAR"), QString());
    qunsetenv("RAMIFEX_TEST_VAR");
    QCOMPARE(GetEnvVarValue("RAMIFEX_TEST_VAR"), QString());
}

void TstDesktop::shellServicesCanBeReplaced()
{
    RecordingShell shell;
    ShellServices::setInstance(&shell);
    ShellServices::instance().open("/tmp/book.rfx.html");
    // The global is reset before the check, so a failed comparison does not leave the stub
    // installed.
    ShellServices::setInstance(nullptr);
    QCOMPARE(shell.opened, QStringList{"/tmp/book.rfx.html"});
}

RAMIFEX_TEST_MAIN(TstDesktop)
#include "tst_desktop.moc"
