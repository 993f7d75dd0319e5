#include "ui/mainwindow/taborder.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QList>
#include <QWidget>

namespace {

/** The panels in the order Tab visits them, by their object names. */
const char *const kPanels[] = {
    "numberBar",        "titoloedit",  "paragrafoedit", "linkButtonsPanel", "backbtn",
    "bookHeaderFields", "bookGrid",    "rightPanel",    "mappaDock",        "AdvToolBar2",
    "AdvToolBar3",      "AdvToolBar1", "InspectorBar1"};

/** A control's own parts (a combo box's text field, a list's viewport) are not stops. */
bool insideControl(const QWidget *w, const QWidget *panel)
{
    for (const QWidget *up = w->parentWidget(); up && up != panel; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QAbstractSpinBox *>(up) ||
            qobject_cast<const QAbstractScrollArea *>(up))
            return true;
    }
    return false;
}

/** The controls Tab stops at in a panel (the panel itself when it is one), in its own order. */
QList<QWidget *> stopsIn(QWidget *panel)
{
    QList<QWidget *> stops;
    if (panel->focusPolicy() & Qt::TabFocus)
        stops << panel;
    // The window's chain already holds a panel's controls in the order they were made.
    QWidget *window = panel->window();
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && !w->isWindow() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && !insideControl(w, panel))
            stops << w;
    }
    return stops;
}

} // namespace

void orderTabs(QWidget *window)
{
    QList<QWidget *> stops;
    for (const char *name : kPanels) {
        if (auto *panel = window->findChild<QWidget *>(QLatin1String(name)))
            stops << stopsIn(panel);
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}
