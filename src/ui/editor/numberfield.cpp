/*
 * A spin box that can show and take any int, while its arrows and step keys stay between 1 and
 * BookDocument::kMaxNumero. Enter is reported through enterPressed and is kept from the box.
 */
#include "ui/editor/numberfield.h"

#include "core/document/bookdocument.h"

#include <QKeyEvent>

#include <limits>

NumberField::NumberField(QWidget *parent) : QSpinBox(parent)
{
    // Books read from a file may hold any number; the field must be able to show it.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(1);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void NumberField::stepBy(int steps)
{
    // Example: at 5, ten steps down give 1; a typed value past kMaxNumero steps back to
    // kMaxNumero.
    setValue(qBound(1, value() + steps, BookDocument::kMaxNumero));
    selectAll();
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < BookDocument::kMaxNumero)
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
