#pragma once

#include "platform/LiveObjects.h"

#include <QList>
#include <QObject>
#include <QPointer>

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
// Sheets stay with the window they belong to: a window-modal dialog, and a
// sheet drawn inside a document window (marked with markAsSheet), cannot be
// put above a floating window without leaving their window. While one shows,
// the floating windows step down instead: they are ordinary windows, below
// the sheet's window, until the last such sheet goes, and then stay above
// again. Windows owned by another window are left alone.
//
// Installed once on the application.
class FloatingWindowStacking : public QObject
{
    Q_OBJECT

public:
    explicit FloatingWindowStacking(QObject *parent = nullptr);

    // The visible floating window a new window should open above, or none.
    static QWidget *floatingWindowFor(const QWidget &window);
    // `sheet` (a widget inside a window) is a sheet of its window while it
    // is shown.
    static void markAsSheet(QWidget *sheet);
    // Whether floating windows are stepped down now, for a sheet shown.
    bool isSteppedDown() const { return !m_sheets.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sheetShown(QWidget *sheet);
    void sheetGone(QObject *sheet);

    QList<QObject *> m_sheets;
    LiveList<QWidget> m_steppedDown;
};
