/*
 * Tests DiagnosticLog and Log: the layout of a line, which messages the current level lets
 * through, the default path under RAMIFEX_HOME, how the file is read back, and that an unwritable
 * path is skipped. init runs before each test. It deletes the log file, clears any path set
 * earlier so the default applies again, and sets level 1, so no test sees another's lines.
 */
#include "testenv.h"

#include "core/settings/apppaths.h"
#include "core/settings/log.h"
#include "core/text/win1252.h"

#include <QtTest>

class TstLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lineFormat();
    void levelsDecideWhatIsWritten();
    void unwritableLogIsDropped();
};

void TstLog::init()
{
    QFile::remove(AppPaths::logFile());
    DiagnosticLog::setPath(QString());
    DiagnosticLog::setLevel(1);
}

// A line is the system's short date, the time, the zone padded to fifteen characters and the text,
// joined by " - ". "SaveConfig" has ten characters, so five blanks follow it. A longer zone is not
// cut.
void TstLog::lineFormat()
{
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 5, 6));
    const QString date = QLocale::system().toString(when.date(), QLocale::ShortFormat);
    QCOMPARE(
        DiagnosticLog::formatLine(when, QStringLiteral("SaveConfig"), QStringLiteral("SaveConfig")),
        date + QStringLiteral(" 10:05:06 - SaveConfig      - SaveConfig"));
    // a long zone is written whole, an empty one is fifteen blanks, midnight drops the time
    QCOMPARE(
        DiagnosticLog::formatLine(when, QStringLiteral("graphexportbtnClick"), QStringLiteral("x")),
        date + QStringLiteral(" 10:05:06 - graphexportbtnClick - x"));
    // At exactly midnight the time is left out, so the date is followed straight by the separator.
    const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 0));
    QCOMPARE(DiagnosticLog::formatLine(midnight, QString(), QString()),
             date + QStringLiteral(" - ") + QString(15, QLatin1Char(' ')) + QStringLiteral(" - "));
}

// A message is written when its level is no higher than the current one. At level 1, level 1 is
// written and level 3 is not. After setLevel(3), level 3 is written. Level 0 writes nothing, not
// even level 1. "Zona" has four characters, so eleven blanks pad it to fifteen.
void TstLog::levelsDecideWhatIsWritten()
{
    QCOMPARE(DiagnosticLog::path(),
             qEnvironmentVariable("RAMIFEX_HOME") + QStringLiteral("/rfx.log"));
    Log(QStringLiteral("Zona"), QStringLiteral("errore è"), 1);
    Log(QStringLiteral("Zona"), QStringLiteral("traccia"), 3);
    DiagnosticLog::setLevel(3);
    Log(QStringLiteral("Zona"), QStringLiteral("adesso sì"), 3);
    DiagnosticLog::setLevel(0);
    Log(QStringLiteral("Zona"), QStringLiteral("mai"), 1);

    QFile f(DiagnosticLog::path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file is decoded with win1252 and split on CR LF, and the raw bytes are also checked for
    // the accented text.
    const QStringList lines = win1252::decode(bytes).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last CR LF
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" - Zona") + QString(11, QLatin1Char(' ')) +
                                 QStringLiteral(" - errore è")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" - adesso sì")));
    QVERIFY(bytes.contains("errore \xe8"));
}

// When the log path cannot be opened, Log returns without creating the file.
void TstLog::unwritableLogIsDropped()
{
    DiagnosticLog::setPath(QStringLiteral("/nonexistent-dir/sub/rfx.log"));
    Log(QStringLiteral("Zona"), QStringLiteral("perso"), 1); // must simply return
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-dir/sub/rfx.log")));
}

RAMIFEX_TEST_MAIN(TstLog)
#include "tst_log.moc"
