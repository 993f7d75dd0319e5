// ramifex: the gamebook editor.

#include "core/model/buildinfo.h"
#include "ui/mainwindow/mainform.h"
#include "ui/settings/desktopshell.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

/**
 * A lone --help, -h or --version is answered on standard output and ends the program: no window,
 * no display needed. Anything else is the editor's to read.
 */
int answerWithoutWindow(int argc, char *argv[])
{
    if (argc != 2)
        return -1;
    const QByteArray arg = argv[1];
    QString text;
    if (arg == "--version")
        text = QStringLiteral("Ramifex ") + GetBuild(TBuildInfo::biFull) + QLatin1Char('\n');
    else if (arg == "--help" || arg == "-h")
        text = QStringLiteral("Usage: ramifex [BOOK]\n"
                              "  Opens BOOK (a book file, usually *.rfx), else the book open when\n"
                              "  the program last closed.\n"
                              "  -h, --help  show this help and stop\n"
                              "  --version   show the program's version and stop\n"
                              "The command-line tool is ramifex-cli.\n");
    else
        return -1;
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ramifex: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const int answered = answerWithoutWindow(argc, argv);
    if (answered >= 0)
        return answered;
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
