#pragma once

#include <QString>

class QToolButton;
class QWidget;

/** A flat tool button named as the language files know it, with its hint. */
QToolButton *makeToolButton(const char *name, const QString &hint, QWidget *parent);
