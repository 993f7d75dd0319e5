#include "fadein.h"

#include <memory>

#include <QPointer>
#include <QTimer>
#include <QWidget>

void fadeIn(QWidget *window)
{
    constexpr int kSteps = 20;
    window->setWindowOpacity(12.0 / 255.0);
    auto *timer = new QTimer(window);
    timer->setInterval(10);
    auto step = std::make_shared<int>(1);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, step] {
        ++*step;
        if (*step > kSteps || !window->isVisible()) {
            window->setWindowOpacity(1.0);
            timer->deleteLater();
            timer->stop();
            return;
        }
        window->setWindowOpacity(12.0 * *step / 255.0);
    });
    timer->start();
}
