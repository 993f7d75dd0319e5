#include "fadein.h"

#include <memory>

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

void fadeIn(QWidget *window)
{
    constexpr int kSteps = 20;
    // Platforms without windows on screen have no opacity either.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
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
