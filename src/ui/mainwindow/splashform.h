#pragma once

#include <QWidget>

class QProgressBar;

/** The start-up window: a borderless progress bar while the main window is prepared. */
class Tformsplash : public QWidget
{
    Q_OBJECT

public:
    explicit Tformsplash(QWidget *parent = nullptr);
    void setProgress(int value);
    int progress() const;

private:
    QProgressBar *m_bar;
};
