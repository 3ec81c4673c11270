#pragma once

#include <QObject>

class QWidget;

// A view that fits its pages to its own width keeps its vertical scroll bar
// at all times, in every window of the program, the views made later too.
// Were the bar to come and go with the pages' height, a page whose height is
// near the view's would go round without end: fitted to the width without
// the bar it is too tall, so the bar comes; the bar takes width away, the
// page fitted to what is left is short enough, so the bar goes; and again,
// while the window stops drawing. With the bar always there the width the
// pages fit to never changes with their height, whatever they are.
//
// Such views are the views of PDF pages (by class name, as this library does
// not link the PDF module); each keeps its bar whatever zoom it is given, as
// its zoom may change while it shows. The rule is given to each such view as
// it shows, over whatever policy its own code gave it.
//
// Installed once on the application.
class SteadyScrollBarRule : public QObject
{
    Q_OBJECT

public:
    explicit SteadyScrollBarRule(QObject *parent = nullptr);
    ~SteadyScrollBarRule() override;

    // Whether `widget` is a view that fits its pages to its width.
    static bool fitsPagesToItsWidth(const QWidget &widget);
    // Keeps the vertical scroll bar of `widget` when it is such a view.
    static void apply(QWidget &widget);
};
