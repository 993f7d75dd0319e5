#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QGraphicsScene;

/**
 * Writes `source` of the scene as a picture file, SVG or PNG by the suffix of `path`; a PNG is
 * scaled down to what memory and viewers can hold. The file is replaced only once whole; false
 * with `error` set.
 */
bool saveMapPicture(QGraphicsScene *scene, const QRectF &source, const QColor &background,
                    const QString &title, const QString &path, QString *error);
