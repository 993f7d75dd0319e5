/*
 * Picks the starting folder for file choosers from the open book, the stored last folder, the
 * documents folder or home, in that order. It also stores the folder of each chosen file as the
 * next last folder.
 */
#include "ui/common/dialogdirs.h"

#include "core/settings/settingsstore.h"

#include "core/document/bookdocument.h"
#include "core/settings/config.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dialogdirs {

QString dialogDir(const BookDocument &document, const Settings &settings)
{
    if (!document.path().isEmpty()) {
        const QFileInfo book(document.path());
        // A book whose folder has since been removed falls through to the next choice.
        if (book.absoluteDir().exists())
            return book.absolutePath();
    }
    if (!settings.lastDir.isEmpty() && QFileInfo(settings.lastDir).isDir())
        return settings.lastDir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void rememberDir(SettingsStore &settings, const QString &path)
{
    // An empty path, as a cancelled chooser returns, leaves the stored folder untouched.
    if (!path.isEmpty()) {
        const QString dir = QFileInfo(path).absolutePath();
        settings.change([&dir](Settings &s) { s.lastDir = dir; });
    }
}

} // namespace dialogdirs
