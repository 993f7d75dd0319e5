#pragma once

#include <QSpinBox>

/**
 * The paragraph number field. The arrows stay within 1 to 999, but any number can be typed, so
 * that Enter can refuse it with a message instead of silently clamping it, and a paragraph read
 * from a file under another number can still be shown.
 */
class NumberField : public QSpinBox
{
    Q_OBJECT

public:
    explicit NumberField(QWidget *parent = nullptr);
    void stepBy(int steps) override;

Q_SIGNALS:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    StepEnabled stepEnabled() const override;
};
