/*
 * Renders a rectangle of a graphics scene into a picture file. A path with an SVG suffix gets a
 * vector drawing the size of the rectangle; any other path gets a PNG, filled with the background
 * and then scaled down under both a side limit and a pixel limit. Either way the encoded bytes go
 * through a QSaveFile, so the target is replaced only once the whole picture has been written.
 */
#include "ui/map/mappicture.h"

#include "core/i18n/trmsg.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QtMath>

namespace {
// A picture this large would not fit in memory or in most viewers; it is scaled down.
constexpr qreal kMaxSide = 16000;
constexpr qreal kMaxPixels = 60e6;
} // namespace

bool saveMapPicture(QGraphicsScene *scene, const QRectF &source, const QColor &background,
                    const QString &title, const QString &path, QString *error)
{
    // The suffix is compared without regard to case, so "map.SVG" is written as SVG too.
    const bool svg =
        QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    QByteArray bytes;
    if (svg) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(source.size().toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), source.size()));
        generator.setTitle(title);
        QPainter painter(&generator);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
        painter.end();
    } else {
        qreal scale = 1.0;
        scale = qMin(scale, kMaxSide / qMax(source.width(), source.height()));
        // Both limits only ever shrink the image. Example: a 40000×10000 source gets 0.4 from the
        // side and √(60e6/4e8) ≈ 0.387 from the pixels, so the image is about 15492×3873, close to
        // 60 million pixels.
        scale = qMin(scale, qSqrt(kMaxPixels / (source.width() * source.height())));
        // expandedTo keeps even a tiny source at least one pixel each way.
        const QSize size = (source.size() * scale).toSize().expandedTo(QSize(1, 1));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A null image is how QImage reports a size it could not allocate.
        if (image.isNull()) {
            *error = TrMsg(QStringLiteral("Memoria insufficiente per l'immagine"));
            return false;
        }
        // The image's memory starts undefined, so it is filled before the scene is drawn on it.
        image.fill(background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
        painter.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QSaveFile file(path);
    // An empty buffer means nothing was encoded; commit replaces the file only after every byte
    // has been written.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
