#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/**
 * Gives a test program its own home: a temporary folder for settings, logs and every XDG folder,
 * so that no test touches the real home. Created before the application object.
 */
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    /** The environment of the running test program. */
    static TestEnv &current();
    QString root() const { return m_dir.path(); }
    /** The writable folder the program uses (RAMIFEX_HOME). */
    QString home() const;
    /** A fresh sub-folder of the temporary home. */
    QString makeDir(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

/** Writes `bytes` to `path`, replacing the file; returns the path. */
QString writeBytes(const QString &path, const QByteArray &bytes);
/** Writes an executable shell script of `body` to `path` (a stand-in program); returns the path. */
QString writeScript(const QString &path, const QByteArray &body);
/** The bytes of a file, empty when it cannot be read. */
QByteArray readBytes(const QString &path);

/** Path of a fixture in tests/data. */
QString testData(const QString &relative);

/** Like QTEST_MAIN / QTEST_GUILESS_MAIN, with the isolated environment set up first. */
#define RAMIFEX_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestEnv env;                                                                               \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

/** The same for widget tests, with a QApplication on the offscreen platform. */
#define RAMIFEX_WIDGET_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestEnv env;                                                                               \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
