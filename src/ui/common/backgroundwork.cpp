#include "ui/common/backgroundwork.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

void runInBackground(const std::function<void()> &work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop loop;
    // Queued to this thread: it cannot arrive before the loop runs.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the program is quitting: the work still ends before we go on.
    worker->wait();
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

BusyScope::BusyScope(bool &busy) : m_busy(busy)
{
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope()
{
    QApplication::restoreOverrideCursor();
    m_busy = false;
}
