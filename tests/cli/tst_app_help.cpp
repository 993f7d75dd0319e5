// The editor answers a lone --help, -h or --version on standard output without a display, and
// never reports a failed write of that answer as success.

#include "testenv.h"

#include <QProcess>
#include <QtTest>

class TstAppHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

// Each row runs the editor with one argument; stdoutTo, when set, sends its standard output to a
// file, code is the expected exit status and starts the expected beginning of standard output.
void TstAppHelp::answersWithoutADisplay_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("stdoutTo");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("--help") << "--help" << QString() << 0 << QByteArray("Usage: ramifex [BOOK]");
    QTest::newRow("-h") << "-h" << QString() << 0 << QByteArray("Usage: ramifex [BOOK]");
    QTest::newRow("--version") << "--version" << QString() << 0 << QByteArray("Ramifex ");
    // /dev/full opens but fails every write with ENOSPC, so the answer cannot be written and the
    // editor must exit with 1 instead of 0.
    QTest::newRow("--version > /dev/full") << "--version"
                                           << "/dev/full" << 1 << QByteArray();
}

void TstAppHelp::answersWithoutADisplay()
{
    QFETCH(QString, argument);
    QFETCH(QString, stdoutTo);
    QFETCH(int, code);
    QFETCH(QByteArray, starts);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing every display variable makes the run fail if the editor reaches for a graphical
    // platform before it answers.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    if (!stdoutTo.isEmpty())
        p.setStandardOutputFile(stdoutTo);
    p.start(QStringLiteral(RAMIFEX_APP), {argument});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QByteArray out = p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (code == 0) {
        QVERIFY2(out.startsWith(starts), out.constData());
        QCOMPARE(err, QString());
    } else {
        // Standard output went to the file, so nothing comes back to read; only the system's error
        // text on standard error is checked.
        QVERIFY2(err.contains(QStringLiteral("No space left on device")), qPrintable(err));
    }
}

RAMIFEX_TEST_MAIN(TstAppHelp)
#include "tst_app_help.moc"
