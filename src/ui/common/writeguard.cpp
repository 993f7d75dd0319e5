/*
 * Stops a writer before it writes over one of the files it reads, telling the author and logging
 * the refusal. The message names the book itself when the clashing input is the book's path.
 */
#include "ui/common/writeguard.h"

#include "core/i18n/trmsg.h"
#include "core/model/samefile.h"
#include "core/settings/log.h"
#include "ui/common/userdialogs.h"

bool refuseOverwritingInput(const QString &zone, const QStringList &outputs,
                            const QStringList &inputs, const QString &bookPath)
{
    const OverwriteClash clash = FindOverwrite(outputs, inputs);
    if (!clash.found())
        return false;
    const QString text =
        !bookPath.isEmpty() && clash.input == bookPath
            ? TrMsg(QStringLiteral("Il file scelto è il libro stesso: sceglierne un altro."))
            : TrMsg(QStringLiteral("Questo file verrebbe scritto sopra un file da leggere:")) +
                  QLatin1Char(' ') + clash.output;
    Log(zone, text, 1);
    UserDialogs::instance().message(UserDialogs::Icon::Error, text);
    return true;
}
