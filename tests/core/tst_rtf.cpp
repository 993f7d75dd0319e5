#include "testenv.h"
#include <QtTest>
class TstRtf : public QObject { Q_OBJECT };
RAMIFEX_TEST_MAIN(TstRtf)
#include "tst_rtf.moc"
