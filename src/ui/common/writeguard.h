#pragma once

#include <QString>
#include <QStringList>

/**
 * Before a writer of the window writes: when one of `outputs` (the files it is about to write)
 * is one of `inputs` by any path, says so through UserDialogs and logs it under `zone`; true when
 * the writer must stop. An input equal to `bookPath` is named as the book itself.
 */
bool refuseOverwritingInput(const QString &zone, const QStringList &outputs,
                            const QStringList &inputs, const QString &bookPath = QString());
