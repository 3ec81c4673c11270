#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class HighlightingTextView;

// Width rule of the line-number ruler: font size × max(digits, 3) × 0.65 + 20,
// taken only when it differs from the current thickness by more than 10 points,
// so the text does not shift sideways while typing.
namespace LineNumberRulerMetrics {
inline constexpr qreal initialThickness = 36;
inline constexpr qreal fontPointSize = 11;
qreal wantedThickness(int lineCount, qreal fontPointSize);
qreal nextThickness(qreal currentThickness, int lineCount, qreal fontPointSize);
// As above, but never narrower than the widest number needs: `digitWidth` is
// the widest digit's advance in the ruler's font (the rule counts in points,
// and on a screen of more than 72 dots per inch its numbers would be clipped).
qreal nextThickness(qreal currentThickness, int lineCount, qreal fontPointSize, qreal digitWidth);
} // namespace LineNumberRulerMetrics

// The ruler beside the text view: one number per source line (a QTextDocument
// block), drawn beside the line's first visual line; wrapped continuations get none.
class LineNumberRuler : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberRuler(HighlightingTextView *textView, Qt::LayoutDirection direction);

    qreal ruleThickness() const { return m_ruleThickness; }
    const QFont &lineNumberFont() const { return m_lineNumberFont; }
    Qt::LayoutDirection textDirection() const { return m_textDirection; }
    void setTextDirection(Qt::LayoutDirection direction);

    // Recounts the lines and widens the ruler when the width rule says so.
    void updateLineCount();

    QSize sizeHint() const override;

Q_SIGNALS:
    void ruleThicknessChanged(qreal thickness);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HighlightingTextView *m_textView;
    QFont m_lineNumberFont;
    QColor m_lineNumberColor;
    Qt::LayoutDirection m_textDirection;
    qreal m_ruleThickness = LineNumberRulerMetrics::initialThickness;
    qreal m_widestDigit = 0;
};
