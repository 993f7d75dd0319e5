#pragma once

#include <QString>

#include <functional>

/**
 * Translates a message of the program, given in Italian, into the language in use. Until a
 * language is installed the text comes back unchanged.
 */
QString TrMsg(const QString &italiano);

/** Installs the function TrMsg delegates to; an empty function restores the pass-through. */
void setMessageTranslator(std::function<QString(const QString &)> translator);
