/*
 * Creates a named, auto-raised tool button with a tooltip, owned by the given parent.
 */
#include "ui/common/toolbutton.h"

#include <QToolButton>

QToolButton *makeToolButton(const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}
