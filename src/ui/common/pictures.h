#pragma once

#include <QIcon>
#include <QString>

/**
 * A program picture by its file name in `gfxDir` ("_save.png"), with `hot` (may be empty) as its
 * look under the pointer. When the picture's drawing stands beside it ("svg/_save.svg"), every
 * size other than the drawn one comes from the vectors, so a scaled screen shows it sharp.
 */
QIcon programPicture(const QString &gfxDir, const QString &normal, const QString &hot = QString());
