// ramifex: the gamebook editor.

#include "mainwindow/mainform.h"
#include "settings/desktopshell.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    // Only what is safe in a signal handler: the window hears of it through the socket.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_signalPipe[0], &byte, 1);
    errno = saved;
}

/**
 * SIGTERM, SIGHUP and SIGINT (log-out, a service stop, a closed terminal, Ctrl+C) end the program
 * without a question that nobody would answer: unsaved work goes into the recovery copy, which the
 * next start offers, and the settings are written.
 */
void endOnTermination(TmainForm *window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(s_signalPipe[1], &byte, 1);
        notifier->setEnabled(false); // once is enough
        window->endWithoutAsking();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ramifex"));
    // No display name: the window system would append it to a caption that already names us.
    QGuiApplication::setDesktopFileName(QStringLiteral("ramifex"));
    DesktopShellServices shell;
    ShellServices::setInstance(&shell);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int code = 1;
    {
        TmainForm mainForm(arguments);
        if (mainForm.startedUp()) {
            endOnTermination(&mainForm);
            mainForm.showMaximized();
            code = QApplication::exec();
        }
    }
    ShellServices::setInstance(nullptr);
    return code;
}
