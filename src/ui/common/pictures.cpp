#include "ui/common/pictures.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

QString drawingOf(const QString &gfxDir, const QString &file)
{
    return gfxDir + QStringLiteral("/svg/") + QFileInfo(file).completeBaseName() +
           QStringLiteral(".svg");
}

/** The picture's file, at the size it was drawn, in `mode`. */
void addDrawn(QIcon &icon, const QString &path, QIcon::Mode mode)
{
    icon.addFile(path, QImageReader(path).size(), mode);
}

} // namespace

QIcon programPicture(const QString &gfxDir, const QString &normal, const QString &hot)
{
    const QString normalPath = gfxDir + QLatin1Char('/') + normal;
    const QString hotPath = hot.isEmpty() ? QString() : gfxDir + QLatin1Char('/') + hot;
    const QString vectors = drawingOf(gfxDir, normal);
    QIcon icon;
    if (QFileInfo::exists(vectors)) {
        // The vectors first, so that the icon is drawn by the vector engine at any other size.
        icon = QIcon(vectors);
        addDrawn(icon, normalPath, QIcon::Normal);
        if (!hotPath.isEmpty())
            addDrawn(icon, hotPath, QIcon::Active);
        return icon;
    }
    icon.addFile(normalPath);
    if (!hotPath.isEmpty())
        icon.addFile(hotPath, QSize(), QIcon::Active);
    return icon;
}
