/*
 * Draws a rounded, clickable chip from an icon and two text labels, with the button base class
 * supplying the click. The constructor builds the labels, row layout and shadow, then sets a first
 * type; each later type change rewrites the leading label and resizes the chip. Painting covers
 * only the background and border, since the child labels draw themselves on top.
 */
#include "window/DocumentTypeSuggestionChip.h"

#include "platform/Icons.h"
#include "preview/DocumentTypeRules.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor accent(QStringLiteral("#ffaaf7"));
const QColor background(QStringLiteral("#262a31"));
const QColor secondaryText(QStringLiteral("#c4c6d0"));
constexpr qreal cornerRadius = 8;

QLabel *plainLabel(QWidget *parent, const QColor &colour, QFont::Weight weight)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Clicks pass through the label to the button beneath; without this, pressing on the text
    // would not press the chip.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

DocumentTypeSuggestionChip::DocumentTypeSuggestionChip(QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(new QLabel(this))
    , m_lead(plainLabel(this, accent, QFont::Medium))
    , m_tail(plainLabel(this, secondaryText, QFont::Normal))
{
    setCursor(Qt::PointingHandCursor);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("sparkles"), 11, accent, devicePixelRatioF()));
    m_tail->setText(tr("— tap to switch"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_lead, 0, Qt::AlignVCenter);
    row->addWidget(m_tail, 0, Qt::AlignVCenter);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.3 * 255)));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    // Has to come last: it reads the tail label's text and resizes through sizeHint(), which needs
    // the layout to exist.
    setSuggestedType(DocumentType::markdown);
}

void DocumentTypeSuggestionChip::setSuggestedType(DocumentType type)
{
    m_type = type;
    m_lead->setText(tr("Content looks like %1").arg(DocumentTypeRules::displayName(type)));
    setAccessibleName(m_lead->text() + QLatin1Char(' ') + m_tail->text());
    // A longer type name widens the lead label, so the chip takes its new size hint here; its
    // position is left alone.
    adjustSize();
}

QSize DocumentTypeSuggestionChip::sizeHint() const
{
    return layout()->sizeHint();
}

void DocumentTypeSuggestionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 1 wide and centred on the path, so a half-pixel inset keeps the border inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, background);
    QColor border = accent;
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}
