#include "writeguard.h"

#include "common/userdialogs.h"
#include "i18n/trmsg.h"
#include "model/samefile.h"
#include "settings/log.h"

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
