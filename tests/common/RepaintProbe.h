#pragma once

// Watching what a widget repaints in an offscreen window.

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>

// The union of the regions a widget was asked to paint while installed.
struct RepaintedRegion : QObject
{
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Lets pending repaints and zero-delay timers run.
inline void settleRepaints()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Whether the window shows `widget` as a fresh drawing of it would: stale rows
// left by a repaint that was too narrow show up here.
inline bool windowShowsAsDrawn(QWidget *widget)
{
    QWidget *window = widget->window();
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    const QImage shown = window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), widget->width(), widget->height()).toImage();
    return shown.convertToFormat(QImage::Format_RGB32) == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
