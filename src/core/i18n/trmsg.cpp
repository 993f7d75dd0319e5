/*
 * Free functions that reach the shared Translator instance.
 */
#include "core/i18n/trmsg.h"

#include "core/i18n/translator.h"

QString TrMsg(const QString &italiano)
{
    return Translator::instance().TrMsg(italiano);
}

QString TrMsgIn(const QString &languageTag, const QString &italiano)
{
    // A tag such as " ES_mx " becomes es-mx, which matches the primary tag es.
    const QString tag = languageTag.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const auto is = [&tag](const QString &primary) {
        return tag == primary || tag.startsWith(primary + QLatin1Char('-'));
    };
    if (is(QStringLiteral("it")))
        return italiano; // the messages are Italian
    const QString file = is(QStringLiteral("en"))   ? QStringLiteral("eng")
                         : is(QStringLiteral("es")) ? QStringLiteral("esp")
                                                    : QString();
    const QString translated =
        file.isEmpty() ? QString() : Translator::instance().messageIn(file, italiano);
    // An unknown tag or an absent translation falls back to the interface language through TrMsg,
    // which also logs the miss.
    return translated.isEmpty() ? TrMsg(italiano) : translated;
}
