#pragma once

#include <QObject>

class QWidget;

// Keeps what opens while a floating window (About, the graph: windows that
// stay above the others) is up from opening beneath it. A window manager
// keeps a window that stays on top above every ordinary one, so a modal
// dialog opened from a document window, or a new window of its own such as
// the feedback form, would open hidden behind it, and a hidden modal dialog
// takes all input. Such windows are made transient for the floating window
// as they are shown, which the window manager keeps above it (a window of
// its own is shown as a dialog meanwhile: X11 owns dialogs only).
//
// Installed once on the application; sheets that belong to one window
// (window-modal) and windows owned by another window are left alone: they
// stay with the window they came from.
class FloatingWindowStacking : public QObject
{
    Q_OBJECT

public:
    explicit FloatingWindowStacking(QObject *parent = nullptr);

    // The visible floating window a new window should open above, or none.
    static QWidget *floatingWindowFor(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
