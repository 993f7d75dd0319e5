#pragma once

#include <QString>

/**
 * Translates a message of the program, given in Italian, into the language in use; without a
 * translation the text comes back unchanged.
 */
QString TrMsg(const QString &italiano);

/**
 * The same message in the language a tag names ("en", "es-MX", "it"), for words written into a
 * book rather than shown to the author; in the interface language when the tag names none of the
 * three or its file lacks the message.
 */
QString TrMsgIn(const QString &languageTag, const QString &italiano);
