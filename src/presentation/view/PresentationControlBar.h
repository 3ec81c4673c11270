#pragma once

#include <QWidget>

class PresentationState;
class QLabel;
class QToolButton;

// The presentation's controls layer: the help and exit buttons in the top
// right corner and the floating bar along the bottom (position and due count,
// navigation, play or answer, shuffle, auto-play speed, zoom, layout, review
// reset, full screen). It reads the presentation's state and calls its
// operations; it holds nothing of its own. It covers the whole presentation
// but takes the pointer only over its buttons and the bar, so clicks elsewhere
// reach the slide. No control takes the keyboard focus.
class PresentationControlBar : public QWidget
{
    Q_OBJECT

public:
    explicit PresentationControlBar(PresentationState &state, QWidget *parent = nullptr);

    // The bar's controls by their symbol, for the tests and the help card.
    QToolButton *button(const QString &name) const;
    QLabel *counterLabel() const { return m_counter; }
    QLabel *dueLabel() const { return m_due; }
    QLabel *zoomLabel() const { return m_zoom; }
    QToolButton *intervalMenuButton() const { return m_interval; }
    // The bar with its outer padding, where the pointer holds the dimming.
    QWidget *hoverArea() const { return m_hoverArea; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addIconButton(QWidget *parent, const QString &objectName, const QString &toolTip);
    void refresh();
    void placeParts();

    PresentationState &m_state;
    QWidget *m_topButtons;
    QWidget *m_hoverArea;
    QWidget *m_bar;
    QLabel *m_counter;
    QLabel *m_due;
    QLabel *m_zoom;
    QToolButton *m_interval;
    QToolButton *m_answer;
    QToolButton *m_play;
    QToolButton *m_shuffle;
    QToolButton *m_layout;
    QToolButton *m_reset;
};
