#include "trmsg.h"

namespace {
std::function<QString(const QString &)> &translatorSlot()
{
    static std::function<QString(const QString &)> slot;
    return slot;
}
} // namespace

QString TrMsg(const QString &italiano)
{
    const auto &t = translatorSlot();
    return t ? t(italiano) : italiano;
}

void setMessageTranslator(std::function<QString(const QString &)> translator)
{
    translatorSlot() = std::move(translator);
}
