#pragma once

#include <QObject>

class QScrollBar;
class QWidget;

// No scrolling view of the program lets a scroll bar of its own come and go
// without end, in every window, the views made later too. A view that fits
// what it shows to its own width (a page, a picture, cards) would otherwise
// go round for ever where the content's height is near the view's: fitted to
// the width without the bar it is too tall, so the bar comes; the bar takes
// width away, the content fitted to what is left is short enough, so the bar
// goes; and again, while the window stops drawing and answering.
//
// Two parts, one for the views known to fit their pages to their width and
// one for any other:
// - the views of PDF pages (by class name, as this library does not link the
//   PDF module) keep their vertical bar from the moment they show, whatever
//   zoom they are given, as their zoom may change while they show;
// - any scrolling view whose bar comes and goes flipsBeforeKept times while
//   nothing else changes (neither the size of its window nor anything the
//   user does) keeps that bar from then on: its width, or height, then no
//   longer changes with what it shows, so it comes to rest.
// Either way the rule goes over whatever policy the view's own code gave it.
//
// Installed once on the application.
class SteadyScrollBarRule : public QObject
{
    Q_OBJECT

public:
    // A bar that comes and goes this often on its own is in a loop: a view
    // sized once shows or hides a bar once, and content that comes in parts
    // (pages loading) makes it come and go a time or two.
    static constexpr int flipsBeforeKept = 6;

    explicit SteadyScrollBarRule(QObject *parent = nullptr);
    ~SteadyScrollBarRule() override;

    // Whether `widget` is a view that fits its pages to its width.
    static bool fitsPagesToItsWidth(const QWidget &widget);
    // Keeps the vertical scroll bar of `widget` when it is such a view.
    static void apply(QWidget &widget);

private:
    void barShownOrHidden(QScrollBar &bar);

    // Counts what the user does: a bar that comes or goes after it came or
    // went for a reason of the user's starts a new count.
    quint64 m_userInputs = 0;
};
