#include "ui/settings/desktopshell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void DesktopShellServices::open(const QString &fileOrUrl)
{
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl)
                                                  : QUrl::fromUserInput(fileOrUrl);
    QDesktopServices::openUrl(url); // the result is not reported, as with any shell "open"
}
