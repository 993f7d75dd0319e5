#include "ui/settings/windowappearance.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace {

/**
 * What the desktop gave before a choice of ours replaced it. Until then the application's own
 * palette and font are left alone, so that they follow the desktop when its theme changes.
 */
struct DesktopLook
{
    bool paletteTaken = false;
    QPalette palette;
    bool fontTaken = false;
    QFont font;
};

DesktopLook &desktopLook()
{
    static DesktopLook look;
    return look;
}

void setPair(QPalette &p, QPalette::ColorRole back, const QColor &b, QPalette::ColorRole fore,
             const QColor &f)
{
    p.setColor(back, b);
    p.setColor(fore, f);
}

} // namespace

namespace WindowAppearance {

QPalette darkPalette()
{
    QPalette p;
    const QColor text(0xee, 0xee, 0xee);
    setPair(p, QPalette::Window, QColor(0x2b, 0x2b, 0x2b), QPalette::WindowText, text);
    setPair(p, QPalette::Base, QColor(0x1e, 0x1e, 0x1e), QPalette::Text, text);
    p.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    setPair(p, QPalette::Button, QColor(0x3a, 0x3a, 0x3a), QPalette::ButtonText, text);
    setPair(p, QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a), QPalette::ToolTipText, text);
    setPair(p, QPalette::Highlight, QColor(0x2f, 0x65, 0x9c), QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    p.setColor(QPalette::LinkVisited, QColor(0xc5, 0x8a, 0xf9));
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x8a, 0x8a, 0x8a));
    return p;
}

void apply(QWidget *window, const Settings &settings)
{
    DesktopLook &desktop = desktopLook();
    if (settings.palette == Settings::Palette::System) {
        if (desktop.paletteTaken)
            QApplication::setPalette(desktop.palette);
        desktop.paletteTaken = false;
    } else {
        if (!desktop.paletteTaken)
            desktop.palette = QApplication::palette();
        desktop.paletteTaken = true;
        QApplication::setPalette(settings.palette == Settings::Palette::Dark
                                     ? darkPalette()
                                     : QApplication::style()->standardPalette());
    }
    const QPalette app = QApplication::palette();

    // The classic pale window under a light palette, with its text colour as its pair; under a
    // dark one the palette's own colours stay, so that no text stands light on cream.
    const bool light = app.color(QPalette::Window).lightness() >= 128;
    QPalette own = app;
    if (light) {
        own.setColor(QPalette::Window, QColor(254, 255, 230));
        own.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
    }
    window->setPalette(own);
    // Without the background picture the labels were drawn black: only where black is readable.
    window->setStyleSheet(!settings.config.isbackground && light
                              ? QStringLiteral("QLabel { color: black; }")
                              : QString());

    QFont chosen;
    if (!settings.windowFont.isEmpty() && chosen.fromString(settings.windowFont)) {
        if (!desktop.fontTaken)
            desktop.font = QApplication::font();
        desktop.fontTaken = true;
        QApplication::setFont(chosen);
    } else if (desktop.fontTaken) {
        QApplication::setFont(desktop.font);
        desktop.fontTaken = false;
    }
}

} // namespace WindowAppearance
