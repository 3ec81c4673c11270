#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class WindowState;

// The document's title, faint, at the top centre of a window in focus mode
// while the focus-mode controls show; it fades in and out with them. It
// places itself over its parent (the document's view).
class FocusModeTitle : public QLabel
{
    Q_OBJECT

public:
    static constexpr int topGap = 12;

    FocusModeTitle(WindowState &state, QWidget *parent);

    void setTitle(const QString &title);
    // Whether the title is meant to show (it may still be fading out).
    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void place();

    WindowState &m_state;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    bool m_shown = false;
};
