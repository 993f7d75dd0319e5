#pragma once

#include <QString>

/**
 * Translates a message of the program, given in Italian, into the language in use; without a
 * translation the text comes back unchanged.
 */
QString TrMsg(const QString &italiano);
