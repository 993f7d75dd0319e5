// ramifex: the gamebook editor.

#include "mainwindow/mainform.h"
#include "settings/desktopshell.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_signalPipe[0], &byte, 1);
}

/**
 * SIGTERM and SIGINT (log-out, kill, Ctrl+C) close the window the ordinary way, so the settings
 * are written and unsaved changes are asked about, instead of ending the process mid-work.
 */
void closeOnTermination(QWidget *window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(s_signalPipe[1], &byte, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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
            closeOnTermination(&mainForm);
            mainForm.showMaximized();
            code = QApplication::exec();
        }
    }
    ShellServices::setInstance(nullptr);
    return code;
}
