/*
 * Raises a window's opacity in 20 timer steps of 15 ms, from transparent to opaque. The step
 * counter is held through a shared pointer so that the copied lambda keeps it between calls.
 */
#include "ui/common/fadein.h"

#include <memory>

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace FadeIn {

void start(QWidget *window)
{
    window->setWindowOpacity(0.0);
    auto *timer = new QTimer(window);
    timer->setInterval(15);
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, step] {
        ++*step;
        if (*step > 20) {
            window->setWindowOpacity(1.0);
            timer->deleteLater();
            timer->stop();
            return;
        }
        window->setWindowOpacity(12.0 * *step / 255.0);
    });
    timer->start();
}

} // namespace FadeIn
