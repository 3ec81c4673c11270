#pragma once

#include <QLabel>

class QPropertyAnimation;
class WindowState;

// The document's title, faint, at the top centre of a window in focus mode
// while the focus-mode controls show; it fades in and out with them. It
// places itself over its parent (the document's view), above everything
// there, clear of the controls at the top corner; a title too long for that
// ends in "…" with the whole title as its tooltip.
class FocusModeTitle : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(qreal fade READ fade WRITE setFade)

public:
    static constexpr int topGap = 12;
    // Kept free on either side: the focus-mode controls sit in the right one.
    static constexpr int sideRoom = 96;

    FocusModeTitle(WindowState &state, QWidget *parent);

    void setTitle(const QString &title);
    // Where the title centres itself, in its parent: the whole parent unless
    // told otherwise (beside the side column).
    void setArea(const QRect &area);
    const QString &title() const { return m_title; }
    // Whether the title is meant to show (it may still be fading out).
    bool isShown() const { return m_shown; }

    qreal fade() const { return m_fadeLevel; }
    void setFade(qreal fade);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void place();

    WindowState &m_state;
    QPropertyAnimation *m_fade;
    QString m_title;
    QRect m_area;
    qreal m_fadeLevel = 0;
    bool m_shown = false;
};
