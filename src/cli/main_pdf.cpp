// ramifex-cli-pdf: "ramifex-cli export pdf", in a program of its own so that only it loads QtGui.
// ramifex-cli hands its arguments over unchanged.

#include "cli/commands.h"
#include "pdf/pdfexporter.h"

#include <QGuiApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The PDF needs no screen: a display that is set but cannot be reached must not end the run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setPdfWriter(&PdfExporter::write);
    return runExport(args);
}
