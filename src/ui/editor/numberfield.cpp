#include "numberfield.h"

#include <QKeyEvent>

NumberField::NumberField(QWidget *parent) : QSpinBox(parent)
{
    setRange(1, 999999);
    setValue(1);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void NumberField::stepBy(int steps)
{
    setValue(qBound(1, value() + steps, kMaxNumber));
    selectAll();
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < kMaxNumber)
        enabled |= StepUpEnabled;
    if (value() > 1)
        enabled |= StepDownEnabled;
    return enabled;
}

void NumberField::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Q_EMIT enterPressed();
        e->accept();
        return;
    }
    QSpinBox::keyPressEvent(e);
}
