/*
 * Shows an answer while it arrives, and a spinner row with a stop button for the time before.
 * setText() edits one plain-text document, in place where it can, and place() then fits the view
 * to it. Measuring, placing and painting each call geometry(), which lays the document out again
 * only when the width differs, so the three agree without a stored copy. The spinner row keeps
 * just an angle, which its timer advances.
 */
#include "ai/panel/ChatStreamingBubble.h"

#include "ai/panel/AIPanelRules.h"
#include "ai/panel/ChatMarkdownBuilder.h"
#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/ChatMessageRow.h"
#include "ai/panel/PanelWidgets.h"
#include "style/StyleKit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>
#include <QToolButton>

using namespace ChatRowShapes;
using namespace PanelWidgets;

namespace {

constexpr int headerHeight = 18;

const QFont &rateFont()
{
    static const QFont font = StyleKit::styleFont(11, QFont::Medium);
    return font;
}

QToolButton *makeStopButton(const QString &tooltip, QWidget *parent)
{
    QToolButton *button = symbolButton(QStringLiteral("stop.circle.fill"), 16, StyleKit::styleError(), tooltip, parent);
    // Set apart from the tooltip, which the thinking row leaves empty.
    button->setAccessibleName(QObject::tr("Stop generating"));
    return button;
}

} // namespace

ChatStreamingBubble::ChatStreamingBubble(QWidget *parent)
    : QWidget(parent)
    , m_document(new ChatMarkdownBuilder::ReplyDocument(this))
    , m_view(new ChatMarkdownView(this))
    , m_stop(makeStopButton(tr("Stop generating"), this))
{
    ChatMarkdownBuilder::setUpPlainText(*m_document);
    m_view->showDocument(m_document);
    m_view->setAccessibleName(tr("Answer so far"));
    setAccessibleName(tr("Answer so far"));
    connect(m_stop, &QToolButton::clicked, this, &ChatStreamingBubble::stopRequested);
}

void ChatStreamingBubble::setText(const QString &text)
{
    if (text == m_text)
        return;
    AIPanelRules::ShownAnswer shown = AIPanelRules::shownAnswer(text, false);
    // Compares the shown bodies without their tails, since a tail gives way to new text. The first
    // text takes the other branch, which fills the whole document.
    if (!m_text.isEmpty() && shown.body.startsWith(m_shown.body)) {
        // Only the changed blocks are laid out again: the old tail (the
        // line about the rest) goes, what the text gained and its tail follow.
        QTextCursor changed(m_document);
        // characterCount() includes the final paragraph separator. With a body of 100 and a tail
        // of 10 it is 111, and 111 - 1 - 10 = 100 is where the body ends. This relies on the tail
        // being the last thing in the document.
        changed.setPosition(m_document->characterCount() - 1 - int(m_shown.tail.size()));
        // Read before the cursor moves on. Breaking long runs starts at this block's beginning,
        // because new text may lengthen a run already standing in it.
        const int from = changed.block().position();
        changed.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        // Replaces the selected old tail in the same edit: "Hel" growing to "Hello" inserts only
        // "lo" and the new tail.
        changed.insertText(shown.body.sliced(m_shown.body.size()) + shown.tail);
        ChatMarkdownBuilder::breakLongRuns(*m_document, from);
    } else {
        m_document->setPlainText(shown.text());
        ChatMarkdownBuilder::breakLongRuns(*m_document);
    }
    // Stored only now, as the steps above still need the old body and tail to find their place.
    m_text = text;
    m_shown = std::move(shown);
    place();
}

void ChatStreamingBubble::setModelName(const QString &name)
{
    if (name == m_modelName)
        return;
    m_modelName = name;
    update();
}

void ChatStreamingBubble::setTokensPerSecond(std::optional<double> rate)
{
    if (rate == m_rate)
        return;
    // Only a rate that appears or goes changes the layout; a new figure in the same line needs no
    // more than a repaint.
    const bool rowChanges = rate.has_value() != m_rate.has_value();
    m_rate = rate;
    if (rowChanges)
        place();
    update();
}

ChatStreamingBubble::Geometry ChatStreamingBubble::geometry(int width) const
{
    Geometry g;
    g.header = QRect(0, 0, width, headerHeight);
    int y = headerHeight + stackSpacing;
    const int textWidth = std::max(1, width - 2 * bubblePadding);
    setTextWidth(*m_document, textWidth);
    const int textHeight = documentHeight(*m_document);
    g.bubble = QRect(0, y, width, textHeight + 2 * bubblePadding);
    g.text = QRect(bubblePadding, y + bubblePadding, textWidth, textHeight);
    y += g.bubble.height();
    if (m_rate) {
        y += stackSpacing;
        g.rate = QRect(0, y, width, QFontMetrics(rateFont()).height());
        y += g.rate.height();
    }
    g.height = y;
    return g;
}

int ChatStreamingBubble::heightForWidth(int width) const
{
    return geometry(width).height;
}

void ChatStreamingBubble::place()
{
    const Geometry g = geometry(width());
    m_view->setGeometry(g.text);
    // right() is the last column inside, so at width 400 this gives 399 - 17 = 382 and the button
    // ends flush with the edge.
    m_stop->setGeometry(g.header.right() - 17, 0, 18, 18);
    update();
}

void ChatStreamingBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ChatStreamingBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Geometry g = geometry(width());
    // Keeps the name clear of the stop button: 18 for the button and 6 of gap.
    paintModelLabel(painter, g.header.adjusted(0, 0, -24, 0), m_modelName);
    paintBubble(painter, g.bubble, true, StyleKit::styleSurfaceHigh());
    paintAccentBar(painter, QRectF(g.bubble.left(), g.bubble.top(), 2, g.bubble.height()),
                   StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.30));
    if (m_rate) {
        painter.setFont(rateFont());
        painter.setPen(StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.6));
        painter.drawText(g.rate, Qt::AlignLeft | Qt::AlignVCenter, QString::asprintf("%.1f tok/s", *m_rate));
    }
}

ChatThinkingRow::ChatThinkingRow(QWidget *parent)
    : QWidget(parent)
    , m_stop(makeStopButton({}, this))
{
    setAccessibleName(tr("Thinking..."));
    connect(m_stop, &QToolButton::clicked, this, &ChatThinkingRow::stopRequested);
}

void ChatThinkingRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A second show event must not start another timer, whose id would replace the first and leave
    // that one running.
    if (!m_timer)
        m_timer = startTimer(50);
}

void ChatThinkingRow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer)
        killTimer(m_timer);
    // 0 stands for no timer, so the next show starts one again; a hidden row costs no wake-ups.
    m_timer = 0;
}

void ChatThinkingRow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    // 12 steps of 30 degrees at 50 ms make one turn in 600 ms.
    m_angle = (m_angle + 30) % 360;
    // Just the strip around the spinner, which spans 14 to 26 and a little more for its pen; the
    // text need not be drawn again.
    update(QRect(12, 0, 16, height()));
}

void ChatThinkingRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An indeterminate spinner at 60 % of the usual size.
    const QRectF spinner(14, (height() - 12) / 2.0, 12, 12);
    QPen pen(StyleKit::styleAccentSecondary(), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negative start turns the
    // spinner clockwise. The arc covers 270 degrees and leaves a quarter open.
    painter.drawArc(spinner, -m_angle * 16, 270 * 16);
    painter.setFont(StyleKit::styleFont(11, QFont::Medium));
    painter.setPen(StyleKit::styleTextSecondary());
    // The 40 at the right covers the stop button, its margin of 12 and a gap of 10.
    painter.drawText(QRect(34, 0, width() - 34 - 40, height()), Qt::AlignLeft | Qt::AlignVCenter, tr("Thinking..."));
}

void ChatThinkingRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_stop->setGeometry(width() - 12 - 18, (height() - 18) / 2, 18, 18);
}
