#pragma once

#include "core/i18n/translator.h"

#include <QList>
#include <QObject>
#include <QString>

/**
 * Applies the window lines of a language file to live controls, found by objectName without
 * regard to case. A line's first name is a window among `roots` (by default the application's
 * windows); each further name is a control anywhere inside what was found so far.
 */
namespace LanguageApplier {

/** Sets the property a line names; false with `error` set when a combo-box line is invalid. */
bool SetProperty(const QList<QObject *> &roots, const TTokens &tokens, QString &error);

/**
 * Sets a string property by a language file's name for it: Caption is a button's or label's
 * text, a menu's title, an action's text or a window's title; Hint is the tool tip; any other
 * name is the Qt string property of that name, ignoring case. True when something was set.
 */
bool SetStringPropertyIfExists(QObject *component, const QString &name, const QString &value);

/** Finds a component by name, ignoring case, among `parent`'s descendants. */
QObject *findComponent(QObject *parent, const QString &name);

/**
 * Reads the current language file for `window`: its lines and every message line. Returns the
 * reader's error text, empty when all went well.
 */
QString LoadLanguage(QObject *window);
/** The same, with the windows the lines start from given explicitly. */
QString LoadLanguage(QObject *window, const QList<QObject *> &roots);

/**
 * Reads the current language file again for every dialog `owner` holds, shown or hidden, so
 * dialogs of any feature follow a language switch; each takes its title from its hidden title
 * label and gets a LanguageChange event. False when some dialog's lines could not be read.
 */
bool RetranslateDialogs(QObject *owner);

} // namespace LanguageApplier
