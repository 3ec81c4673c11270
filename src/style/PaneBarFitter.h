#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Keeps a pane bar fitted to its width: runs the bar's own fit each time the
// bar is resized and, after fitOnceLaidOut(), once more on the next turn.
// The bar holds it as a member, not as a child, so no fit runs on a bar
// that is being taken down.
class PaneBarFitter : public QObject
{
public:
    PaneBarFitter(QWidget &bar, std::function<void()> fit);

    // For controls just added: the layout shows them on the next turn, and
    // only then do they count in the bar's width.
    void fitOnceLaidOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_bar;
    std::function<void()> m_fit;
};
