/*
 * Checks that a key sound plays only when it is switched on and its wave file exists: a disabled
 * sound and a missing file both make play() return false, while the enabled sound from the sdfx
 * folder beside the test binary returns true.
 */
#include "testenv.h"

#include "ui/settings/keysound.h"

#include <QApplication>
#include <QtTest>

class TstKeySound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsOnlyWhenEnabledAndPresent();
};

void TstKeySound::playsOnlyWhenEnabledAndPresent()
{
    const QString wav = QCoreApplication::applicationDirPath() + "/sdfx/keyenter.wav";
    QVERIFY(QFile::exists(wav));
    KeySound sound(wav);
    sound.setEnabled(false);
    QVERIFY(!sound.play());
    sound.setEnabled(true);
    QVERIFY(sound.play()); // without a sound device this stays silent, and nothing fails
    KeySound missing(TestEnv::current().root() + "/none.wav");
    QVERIFY(!missing.play());
}

RAMIFEX_WIDGET_TEST_MAIN(TstKeySound)
#include "tst_keysound.moc"
