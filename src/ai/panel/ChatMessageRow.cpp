/*
 * Measures, places and paints one finished chat message, all from one set of rectangles.
 * geometry() lays the text document out first, because the heights of the bubble and of everything
 * below it follow from the wrapped text. bind() takes a message with its document, place() stores
 * the rectangles in m_geometry and moves the child widgets by them, and paintEvent() draws from
 * the stored ones. A painted part therefore sits right only after place() has run for the current
 * message and width.
 */
#include "ai/panel/ChatMessageRow.h"

#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/PanelWidgets.h"
#include "ai/panel/SEActionButtonStyle.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

using namespace PanelWidgets;

namespace ChatRowShapes {

namespace {

// Radii run clockwise from the top left. Each corner is a quadratic curve whose control point is
// the rectangle's own corner, so a radius of 8 leaves the edge 8 units before it. Nothing clamps
// them: two radii on one side must fit its length.
QPainterPath bubblePath(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    path.closeSubpath();
    return path;
}

// Built at the first call and kept, as fonts need the running application. Measuring, eliding and
// painting share it, or the label would be cut at the wrong width.
const QFont &labelFont()
{
    static const QFont font = StyleKit::styleFont(11, QFont::Medium);
    return font;
}

} // namespace

void paintBubble(QPainter &painter, const QRectF &rect, bool tightBottomLeft, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(tightBottomLeft ? bubblePath(rect, 8, 8, 8, 4) : bubblePath(rect, 8, 8, 4, 8));
}

void paintAccentBar(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 1, 1);
}

int modelLabelHeight()
{
    // The floor keeps room for the sparkle, 10 high, where the font's line is lower.
    return std::max(QFontMetrics(labelFont()).height(), 12);
}

void paintModelLabel(QPainter &painter, const QRect &rect, const QString &name)
{
    const QPixmap sparkle = Icons::pixmap(QStringLiteral("sparkle"), 10, StyleKit::styleAccentSecondary(),
                                          painter.device()->devicePixelRatioF());
    painter.drawPixmap(rect.left(), rect.top() + (rect.height() - 10) / 2, sparkle);
    painter.setFont(labelFont());
    painter.setPen(StyleKit::styleTextSecondary());
    // 10 for the sparkle and 4 of gap. The name is elided to what is left, so a label 100 wide
    // leaves it 86.
    const QRect text = rect.adjusted(14, 0, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(labelFont()).elidedText(name, Qt::ElideRight, text.width()));
}

void setTextWidth(QTextDocument &document, int width)
{
    if (document.textWidth() != width)
        document.setTextWidth(width);
}

int documentHeight(const QTextDocument &document)
{
    // Rounded up, since a height of 33.2 cut to 33 would clip the last line.
    return int(std::ceil(document.size().height()));
}

} // namespace ChatRowShapes

using namespace ChatRowShapes;

namespace {

constexpr int userLeadingGap = 24;
constexpr int userPaddingX = 12;
constexpr int userPaddingY = 8;
constexpr int actionsHeight = 24;

QFont statsFont()
{
    QFont font = systemFont(9);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

int statsHeight()
{
    static const int height = QFontMetrics(statsFont()).height();
    return height;
}

} // namespace

ChatMessageRow::Geometry ChatMessageRow::geometry(const Row &row, QTextDocument &rendering, int width)
{
    Geometry g;
    if (row.kind == ChatMessageListModel::RowKind::User) {
        // At least 1 in a very narrow row, because a negative text width tells QTextDocument not
        // to wrap.
        const int widest = std::max(1, width - userLeadingGap - 2 * userPaddingX);
        // idealWidth() and the height both describe the latest layout, so the width is set before
        // either is read.
        setTextWidth(rendering, widest);
        const int textWidth = std::min(widest, int(std::ceil(rendering.idealWidth())));
        const int textHeight = documentHeight(rendering);
        const int bubbleWidth = textWidth + 2 * userPaddingX;
        g.bubble = QRect(width - bubbleWidth, 0, bubbleWidth, textHeight + 2 * userPaddingY);
        // The text keeps the whole width it was laid out at; the bubble hugs
        // the lines, which end before it.
        g.text = QRect(g.bubble.left() + userPaddingX, userPaddingY, widest, textHeight);
        g.height = g.bubble.height();
        return g;
    }
    int y = 0;
    if (row.modelName) {
        g.label = QRect(0, 0, width, modelLabelHeight());
        // QRect::bottom() is the last row inside, hence the + 1: a label 14 high ends at 13 and
        // the bubble starts at 22.
        y = g.label.bottom() + 1 + stackSpacing;
    }
    const int textWidth = std::max(1, width - 2 * bubblePadding);
    setTextWidth(rendering, textWidth);
    const int textHeight = documentHeight(rendering);
    g.bubble = QRect(0, y, width, textHeight + 2 * bubblePadding);
    g.text = QRect(bubblePadding, y + bubblePadding, textWidth, textHeight);
    y += g.bubble.height();
    // Tests whether a figure is there, not its value, so a measured 0 still gets its line.
    // statistics() tests the same way.
    if (row.tokensPerSecond || row.timeToFirstToken) {
        y += stackSpacing;
        g.stats = QRect(0, y, width, statsHeight());
        y += g.stats.height();
    }
    if (row.showsActions) {
        y += stackSpacing;
        g.actions = QRect(4, y, width - 8, actionsHeight);
        y += actionsHeight;
    }
    g.height = y;
    return g;
}

QStringList ChatMessageRow::statistics(const Row &row)
{
    QStringList texts;
    // Formatted in the C locale: a figure reads the same in every language.
    if (row.tokensPerSecond)
        texts << QString::asprintf("%.1f tok/s", *row.tokensPerSecond);
    if (row.timeToFirstToken)
        texts << QString::asprintf("%.2fs", *row.timeToFirstToken);
    return texts;
}

// Members are built in declaration order, so m_actions must stay declared ahead of the two buttons
// that take it as their parent.
ChatMessageRow::ChatMessageRow(QWidget *parent)
    : QWidget(parent)
    , m_text(new ChatMarkdownView(this))
    , m_actions(new QWidget(this))
    , m_insert(new QPushButton(m_actions))
    , m_copy(symbolButton(QStringLiteral("doc.on.doc"), 13, StyleKit::styleTextSecondary(), tr("Copy response"),
                          m_actions))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_text->setMinimumHeight(0);
    connect(m_text, &ChatMarkdownView::linkActivated, this, &ChatMessageRow::linkActivated);

    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    m_insert->setText(tr("Insert into Editor"));
    m_insert->setIcon(QIcon(Icons::pixmap(QStringLiteral("text.insert"), 12, StyleKit::styleAccent(),
                                          devicePixelRatioF())));
    m_insert->setFont(StyleKit::styleFont(11, QFont::Medium));
    m_insert->setToolTip(tr("Insert at cursor, or replace selected text"));
    m_insert->setAccessibleName(tr("Insert into Editor"));
    m_insert->setFocusPolicy(Qt::TabFocus);
    SEActionButtonStyle::apply(*m_insert);
    actions->addWidget(m_insert);
    actions->addStretch(1);
    actions->addWidget(m_copy);
    connect(m_insert, &QPushButton::clicked, this, &ChatMessageRow::insertRequested);
    // Reads m_row at the click, so a reused row copies the message it holds now.
    connect(m_copy, &QToolButton::clicked, this, [this] { Q_EMIT copyRequested(m_row.content); });
}

// m_rendering is released after this body, and the child view is deleted later still, by QWidget,
// so the order cannot be left to the destructors.
ChatMessageRow::~ChatMessageRow()
{
    // The rendering may outlive the row; the view lets go of it first.
    m_text->showDocument(nullptr);
}

void ChatMessageRow::bind(const Row &row, std::shared_ptr<QTextDocument> rendering, bool streamIntoEditor)
{
    // Scrolling binds the rows on screen again unchanged.
    if (row == m_row && rendering == m_rendering && streamIntoEditor == m_streamIntoEditor)
        return;
    m_row = row;
    m_streamIntoEditor = streamIntoEditor;
    if (rendering != m_rendering) {
        // The text view takes its width first: a document shown at another
        // width is laid out twice. It lets go of the old document before
        // that may be freed.
        if (rendering)
            m_text->setGeometry(geometry(m_row, *rendering, width()).text);
        m_text->showDocument(rendering.get());
        m_rendering = std::move(rendering);
    }
    const bool user = row.kind == ChatMessageListModel::RowKind::User;
    setAccessibleName(user ? tr("You") : row.modelName.value_or(tr("Assistant")));
    m_text->setAccessibleName(accessibleName());
    m_actions->setVisible(row.showsActions);
    // Only Insert goes; Copy stays for as long as the actions show.
    m_insert->setVisible(!streamIntoEditor);
    // Needed for an unchanged document too, as statistics or actions that come or go move the
    // rectangles. The repaint is asked for separately, because a new figure or name may leave the
    // children where they were.
    place();
    update();
}

void ChatMessageRow::place()
{
    // A resize can arrive before the first bind(), when there is no document to measure.
    if (!m_rendering)
        return;
    m_geometry = geometry(m_row, *m_rendering, width());
    m_text->setGeometry(m_geometry.text);
    if (m_row.showsActions)
        m_actions->setGeometry(m_geometry.actions);
}

void ChatMessageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ChatMessageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bubble = m_geometry.bubble;
    if (m_row.kind == ChatMessageListModel::RowKind::User) {
        paintBubble(painter, bubble, false, StyleKit::withAlpha(StyleKit::styleAccent(), 0.10));
        // QRectF::right() is left plus width, unlike QRect's, so in a row 400 wide the bar starts
        // at 399.
        paintAccentBar(painter, QRectF(bubble.right() - 1, bubble.top(), 2, bubble.height()),
                       StyleKit::withAlpha(StyleKit::styleAccent(), 0.40));
        return;
    }
    if (m_row.modelName)
        paintModelLabel(painter, m_geometry.label, *m_row.modelName);
    paintBubble(painter, bubble, true, StyleKit::styleSurfaceHigh());
    paintAccentBar(painter, QRectF(bubble.left(), bubble.top(), 2, bubble.height()),
                   StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.30));
    // Null unless geometry() reserved the line, which keeps measuring and painting in step.
    if (!m_geometry.stats.isNull()) {
        painter.setFont(statsFont());
        painter.setPen(StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
        painter.drawText(m_geometry.stats, Qt::AlignLeft | Qt::AlignVCenter, statistics(m_row).join(QStringLiteral("  ")));
    }
}
