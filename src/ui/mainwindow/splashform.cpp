/*
 * A frameless, always-on-top splash window of a fixed 484 by 85 size with a translucent
 * background. It holds only a percentage progress bar from 0 to 100, centred vertically by
 * stretches. setProgress and progress pass straight through to that bar.
 */
#include "ui/mainwindow/splashform.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

Tformsplash::Tformsplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formsplash"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(484, 85);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB"));
    m_bar->setRange(0, 100);
    m_bar->setFormat(QStringLiteral("%p%"));
    m_bar->setTextVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_bar);
    layout->addStretch();
    // Centred on the primary screen when there is one. Otherwise it is left where Qt places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void Tformsplash::setProgress(int value)
{
    m_bar->setValue(value);
}

int Tformsplash::progress() const
{
    return m_bar->value();
}
