#include "editor/LineNumberRuler.h"

#include "editor/HighlightingTextView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace LineNumberRulerMetrics {

qreal wantedThickness(int lineCount, qreal pointSize)
{
    const int digits = int(QString::number(std::max(lineCount, 1)).size());
    return pointSize * std::max(digits, 3) * 0.65 + 20;
}

qreal nextThickness(qreal currentThickness, int lineCount, qreal pointSize)
{
    const qreal wanted = wantedThickness(lineCount, pointSize);
    return std::abs(wanted - currentThickness) > 10 ? wanted : currentThickness;
}

qreal nextThickness(qreal currentThickness, int lineCount, qreal pointSize, qreal digitWidth)
{
    const int digits = std::max(int(QString::number(std::max(lineCount, 1)).size()), 3);
    // The number box is the thickness less 12, and a pixel to spare.
    const qreal fits = std::ceil(digits * digitWidth) + 13;
    const qreal next = nextThickness(currentThickness, lineCount, pointSize);
    if (next >= fits)
        return next;
    return std::max(wantedThickness(lineCount, pointSize), fits);
}

} // namespace LineNumberRulerMetrics

namespace {
const QColor kRulerBackground = QColor::fromRgbF(0.063f, 0.078f, 0.102f);
const QColor kSeparator = QColor::fromRgbF(0.271f, 0.278f, 0.294f, 0.1f);
} // namespace

LineNumberRuler::LineNumberRuler(HighlightingTextView *textView, Qt::LayoutDirection direction)
    : QWidget(textView)
    , m_textView(textView)
    , m_lineNumberFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
    , m_lineNumberColor(QColor::fromRgbF(0.769f, 0.776f, 0.816f))
    , m_textDirection(direction)
{
    m_lineNumberFont.setPointSizeF(LineNumberRulerMetrics::fontPointSize);
    // The font never changes, so the widest digit is measured once, not on every
    // change of the line count.
    const QFontMetricsF metrics(m_lineNumberFont, this);
    for (char digit = '0'; digit <= '9'; ++digit)
        m_widestDigit = std::max(m_widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The ruler sits on the left whatever the writing direction; only the
    // numbers' alignment follows it.
    setLayoutDirection(Qt::LeftToRight);
}

void LineNumberRuler::setTextDirection(Qt::LayoutDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    update();
}

void LineNumberRuler::updateLineCount()
{
    const qreal next = LineNumberRulerMetrics::nextThickness(m_ruleThickness, m_textView->document()->blockCount(),
                                                             m_lineNumberFont.pointSizeF(), m_widestDigit);
    if (next != m_ruleThickness) {
        m_ruleThickness = next;
        Q_EMIT ruleThicknessChanged(next);
        update();
    }
    repaintChangedRows(m_textView->visibleLineTops());
}

void LineNumberRuler::textViewUpdated(const QRect &, int dy)
{
    // Text views send a repaint of their whole viewport for most edits (a
    // keystroke in a coloured line among them), so the ruler does not follow
    // the rectangle: it compares what it shows with the lines as they are now.
    if (isHidden())
        return;
    if (dy != 0) {
        m_shownLines = m_textView->visibleLineTops();
        update();
        return;
    }
    repaintChangedRows(m_textView->visibleLineTops());
}

QRect LineNumberRuler::numberRow(const HighlightingTextView::VisibleLine &line) const
{
    const QFontMetricsF metrics(m_lineNumberFont);
    const qreal y = line.top + (metrics.ascent() - metrics.height()) * 0.5 + 2;
    // A pixel above and below for the anti-aliased edges of the glyphs.
    return QRectF(0, y - 1, width(), metrics.height() + 2).toAlignedRect();
}

void LineNumberRuler::repaintChangedRows(const Lines &lines)
{
    if (lines == m_shownLines)
        return;
    QRegion changed;
    // Both lists run down the screen; a line kept with its number and place
    // needs nothing, any other old or new line its row.
    qsizetype o = 0;
    qsizetype n = 0;
    while (o < m_shownLines.size() || n < lines.size()) {
        if (o < m_shownLines.size() && n < lines.size() && m_shownLines[o] == lines[n]) {
            ++o;
            ++n;
        } else if (n >= lines.size() || (o < m_shownLines.size() && m_shownLines[o].top <= lines[n].top)) {
            changed += numberRow(m_shownLines[o++]);
        } else {
            changed += numberRow(lines[n++]);
        }
    }
    m_shownLines = lines;
    if (!changed.isEmpty())
        update(changed);
}

QSize LineNumberRuler::sizeHint() const
{
    return QSize(int(std::ceil(m_ruleThickness)), 0);
}

void LineNumberRuler::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect rect = event->rect();
    painter.fillRect(QRectF(0, rect.top(), m_ruleThickness, rect.height()), kRulerBackground);
    painter.setPen(QPen(kSeparator, 1));
    painter.drawLine(QPointF(m_ruleThickness - 1, rect.top()), QPointF(m_ruleThickness - 1, rect.bottom() + 1));

    painter.setFont(m_lineNumberFont);
    painter.setPen(m_lineNumberColor);
    const QFontMetricsF metrics(m_lineNumberFont);
    const qreal height = metrics.height();
    const bool rtl = m_textDirection == Qt::RightToLeft;
    const qreal x = rtl ? 8 : 4;
    const Qt::Alignment alignment = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop;
    // Block tops are in viewport coordinates; the viewport starts at the ruler's top.
    const Lines lines = m_textView->visibleLineTops();
    if (rect.contains(this->rect()))
        m_shownLines = lines;
    for (const auto &line : lines) {
        const qreal y = line.top + (metrics.ascent() - height) * 0.5 + 2;
        if (y > rect.bottom() || y + height < rect.top())
            continue;
        painter.drawText(QRectF(x, y, m_ruleThickness - 12, height), alignment, QString::number(line.number));
    }
}
