#include "trmsg.h"

#include "translator.h"

QString TrMsg(const QString &italiano)
{
    return Translator::instance().TrMsg(italiano);
}
