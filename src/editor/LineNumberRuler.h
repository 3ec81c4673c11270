#pragma once

#include "editor/HighlightingTextView.h"

#include <QColor>
#include <QFont>
#include <QWidget>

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
// It remembers the numbers it shows and, when the text view changes, repaints
// only the rows whose number or place changed: typing within a line repaints
// nothing, a new or removed line repaints from there down.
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

    // The text view repainted `rect` of its viewport, scrolled by `dy` pixels.
    void textViewUpdated(const QRect &rect, int dy);

    QSize sizeHint() const override;

Q_SIGNALS:
    void ruleThicknessChanged(qreal thickness);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    using Lines = QList<HighlightingTextView::VisibleLine>;
    // Asks for a repaint of the rows where `lines` differ from those shown.
    void repaintChangedRows(const Lines &lines);
    QRect numberRow(const HighlightingTextView::VisibleLine &line) const;

    HighlightingTextView *m_textView;
    Lines m_shownLines; // as the ruler shows them once pending repaints are done
    QFont m_lineNumberFont;
    QColor m_lineNumberColor;
    Qt::LayoutDirection m_textDirection;
    qreal m_ruleThickness = LineNumberRulerMetrics::initialThickness;
    qreal m_widestDigit = 0;
};
