#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QSequentialAnimationGroup;

// A 2-pixel strip shown while an AI answer streams into the editor: a faint
// pink line with a shimmer 40 % of its width sweeping across it and back,
// 1.5 s each way, for as long as the bar is shown.
class AIStreamingBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal shimmerOffset READ shimmerOffset WRITE setShimmerOffset)

public:
    // How often the shimmer is drawn anew on its own; the window also has it
    // drawn with each change of the text beneath.
    static constexpr int repaintIntervalMs = 250;

    explicit AIStreamingBar(QWidget *parent = nullptr);

    // The shimmer's position as a fraction of the width: -1 (one width to the
    // left) to 1 (one width to the right).
    qreal shimmerOffset() const { return m_shimmerOffset; }
    void setShimmerOffset(qreal offset);

    bool isAnimating() const;
    // The shimmer's rectangle at the current offset and width.
    QRectF shimmerRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QSequentialAnimationGroup *m_sweep;
    qreal m_shimmerOffset = -1.0;
    QElapsedTimer m_sincePaint;
};
