#pragma once

#include <QObject>
#include <QPointer>

class MainWindowView;
class QDropEvent;
class QWidget;

// Files dragged onto a document window open as documents of their own, in
// new tabs, the way the Open command opens them; while a drag of files
// hovers, a frame in the accent colour shows that the window takes them.
// The window looks at a drag before the widget under the pointer does
// (the preview would otherwise load the file as a page). Over the editor,
// only drags that bring a document to open are the window's: images and
// text still go into the text; the side column keeps its own drops.
class WindowDropTarget : public QObject
{
    Q_OBJECT

public:
    explicit WindowDropTarget(MainWindowView &window);

    // The hover frame while shown, else null.
    QWidget *highlight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a drag over `widget` goes: not this window's, the window's, or the
    // editor's unless it brings documents.
    enum class Area { elsewhere, window, editor };
    Area areaOf(QObject *receiver) const;
    // A drag event anywhere in the application, before its receiver has it.
    bool dragSeen(QObject *watched, QEvent *event);
    void setTargeted(bool targeted);
    void openDropped(const QDropEvent &event);

    MainWindowView &m_window;
    QWidget *m_highlight;
};
