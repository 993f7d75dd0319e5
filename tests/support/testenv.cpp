/*
 * Creates a private temporary tree for one test program and points HOME, RAMIFEX_HOME and the five
 * XDG base variables at folders inside it. Every path the program resolves from the environment
 * therefore lands in that tree, which QTemporaryDir deletes when the TestEnv dies. The constructor
 * also registers the object as the current environment that current() returns. The environment
 * must therefore exist before anything reads those variables, which is the order the test main
 * macros follow.
 */
#include "testenv.h"

#include <QDir>
#include <QtGlobal>

namespace {
TestEnv *s_current = nullptr;
}

TestEnv &TestEnv::current()
{
    Q_ASSERT(s_current);
    return *s_current;
}

TestEnv::~TestEnv()
{
    // Only the registered instance clears the pointer, so destroying an older environment leaves a
    // newer one current.
    if (s_current == this)
        s_current = nullptr;
}

TestEnv::TestEnv() : m_dir(QDir::tempPath() + QStringLiteral("/ramifex-test-XXXXXX"))
{
    s_current = this;
    const QString r = m_dir.path();
    QDir(r).mkpath(QStringLiteral("home"));
    for (const char *sub : {"config", "data", "state", "cache", "runtime"})
        QDir(r).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", (r + QStringLiteral("/home")).toLocal8Bit());
    qputenv("RAMIFEX_HOME", (r + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (r + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (r + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (r + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (r + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (r + QStringLiteral("/runtime")).toLocal8Bit());
    // The runtime folder is limited to owner read, write and search, the access the XDG rules ask
    // of it.
    QFile::setPermissions(r + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TestEnv::home() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString TestEnv::makeDir(const QString &name) const
{
    QDir(m_dir.path()).mkpath(name);
    return m_dir.path() + QLatin1Char('/') + name;
}

QString testData(const QString &relative)
{
    // RAMIFEX_TEST_DATA is a string literal joined to the "/" at compile time.
    return QStringLiteral(RAMIFEX_TEST_DATA "/") + relative;
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QString writeScript(const QString &path, const QByteArray &body)
{
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
