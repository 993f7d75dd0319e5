#pragma once

#include <QLayout>
#include <QList>

/**
 * Places its widgets left to right and starts a new line where the width ends, so that a row of
 * any number of buttons never widens the window: it grows in height instead.
 */
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 2);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    /** Lays the items out in `rect` (only measures when `measure`); returns the height used. */
    int place(const QRect &rect, bool measure) const;

    QList<QLayoutItem *> m_items;
};
