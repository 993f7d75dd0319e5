// ramifex-cli-pdf: "ramifex-cli export pdf", in a program of its own so that only it loads QtGui.
// ramifex-cli hands its arguments over unchanged.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "pdf/pdfexporter.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

bool verboseRun = false;

/**
 * Qt's own notes (no XDG_RUNTIME_DIR under su or in a container, say) are no message of this
 * program's, which says nothing on success: shown with --verbose only. Errors always pass.
 */
void qtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || verboseRun)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The PDF needs no screen: a display that is set but cannot be reached must not end the run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    verboseRun = args.contains(QStringLiteral("-v")) || args.contains(QStringLiteral("--verbose"));
    qInstallMessageHandler(qtMessages);
    QGuiApplication app(argc, argv);
    PdfExporter::registerExport();
    cli::loadLanguage();
    return runExport(args);
}
