/*
 * Draws themes in their own colours, as a clickable selection card and as a passive preview card.
 * In the selection card nameRect serves both heightForWidth and paintEvent, so the height asked of
 * the layout fits the wrapped name that is painted. The preview card paints its background itself
 * and leaves the text to child labels, whose palettes applyColours fills. Both hold a copy of
 * their theme, but only the preview can be given another; a selection card's theme and selected
 * state are fixed when it is built.
 */
#include "settings/ThemeCards.h"

#include "document/ThemeColor.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

QColor themeCardColor(const QString &text)
{
    const ThemeColor::Rgb rgb = ThemeColor::rgb(text);
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

ThemeSelectionCard::ThemeSelectionCard(const DocumentTheme &theme, bool isSelected, std::function<void()> action,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
    , m_isSelected(isSelected)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(theme.displayName);
    setToolTip(plainToolTip(theme.displayName));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The card fills its column's width, and its height then follows from heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The connection holds its own copy of the action. With an empty one the card still takes
    // clicks but nothing follows.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

// Gives the name's column and wrapped height with the top at 0; paintEvent moves it into place. A
// card 180 wide leaves x 52 to 170, so 118 for the name, or 92 when selected, as the checkmark and
// its gap take 26.
QRectF ThemeSelectionCard::nameRect(int cardWidth) const
{
    constexpr int swatchRight = 10 + 32;
    constexpr int checkSpace = 16 + 10;
    const qreal left = swatchRight + 10;
    const qreal right = cardWidth - 10 - (m_isSelected ? checkSpace : 0);
    const QFontMetricsF metrics(StyleKit::pixelFont(12, QFont::Medium));
    // The height of 1000 is only room to wrap in; the measured height is what counts. The width
    // stays at least 1 on a very narrow card.
    const QRectF bounds = metrics.boundingRect(QRectF(left, 0, qMax<qreal>(1, right - left), 1000),
                                               Qt::AlignLeft | Qt::TextWordWrap, m_theme.displayName);
    // At least one line high, so an empty name still keeps its place above the kind.
    return {left, 0, qMax<qreal>(1, right - left), qMax(bounds.height(), metrics.height())};
}

bool ThemeSelectionCard::hasHeightForWidth() const
{
    return true;
}

// Adds up the name, a gap of 2 and the kind line, rounds up and adds 10 above and below. A name 30
// high over a kind line of 12.5 gives 44.5, so 45 + 20 = 65; a name 15 high gives 50 and is raised
// to 52. A selected card can come out taller, since its name has less width to wrap in.
int ThemeSelectionCard::heightForWidth(int width) const
{
    const qreal block = nameRect(width).height() + 2 + QFontMetricsF(StyleKit::pixelFont(10)).height();
    return qMax(52, qCeil(block) + 20);
}

QSize ThemeSelectionCard::sizeHint() const
{
    return {180, heightForWidth(180)};
}

QSize ThemeSelectionCard::minimumSizeHint() const
{
    // At a width of 120 the name still has 58, or 32 beside the checkmark.
    return {120, 52};
}

void ThemeSelectionCard::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ThemeSelectionCard::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ThemeSelectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in by 1 because the selected outline is 2 wide and centred on the path; half of it
    // would otherwise be cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 8, 8);
    // Selection wins over hover, so the two tints are never laid over each other.
    if (m_isSelected)
        painter.fillPath(cardPath, StyleKit::withAlpha(StyleKit::styleAccent(), 0.10));
    else if (m_isHovered)
        painter.fillPath(cardPath, StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.05));

    // Swatch.
    const QRectF swatch(10, (height() - 32) / 2.0, 32, 32);
    QPainterPath swatchPath;
    swatchPath.addRoundedRect(swatch, 6, 6);
    painter.fillPath(swatchPath, themeCardColor(m_theme.backgroundColor));
    painter.setPen(themeCardColor(m_theme.bodyTextColor));
    painter.setFont(StyleKit::pixelFont(12, QFont::Medium));
    painter.drawText(swatch, Qt::AlignCenter, QStringLiteral("Aa"));
    // The thin outline keeps the swatch visible when its background matches the card behind it.
    painter.setPen(QPen(StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.2), 1));
    painter.drawPath(swatchPath);

    // Name (wrapped, never cut) and kind; the checkmark at the trailing edge.
    const QFont nameFont = StyleKit::pixelFont(12, QFont::Medium);
    const QFont kindFont = StyleKit::pixelFont(10);
    const QFontMetricsF kindMetrics(kindFont);
    const QRectF nameBox = nameRect(width());
    // Name and kind are centred as one block. In a card 52 high, with 15 for the name and 12 for
    // the kind, the block is 29, the name starts at 11.5 and the kind at 28.5.
    const qreal block = nameBox.height() + 2 + kindMetrics.height();
    const QRectF name = nameBox.translated(0, (height() - block) / 2 - nameBox.top());
    painter.setFont(nameFont);
    painter.setPen(StyleKit::styleTextPrimary());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_theme.displayName);
    painter.setFont(kindFont);
    painter.setPen(StyleKit::styleTextSecondary());
    painter.drawText(QRectF(name.left(), name.bottom() + 2, name.width(), kindMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_theme.isDark() ? tr("Dark") : tr("Light"));
    if (m_isSelected) {
        const int checkSize = 16;
        const QPixmap check = Icons::pixmap(QStringLiteral("checkmark.circle.fill"), checkSize,
                                            StyleKit::styleAccent(), devicePixelRatioF());
        // The source rectangle counts the pixmap's own pixels and the target logical ones, so a
        // pixmap 32 pixels wide still lands in 16 on a dense screen.
        painter.drawPixmap(QRectF(width() - 10 - checkSize, (height() - checkSize) / 2.0, checkSize, checkSize), check,
                           QRectF(check.rect()));
        painter.setPen(QPen(StyleKit::styleAccent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cardPath);
    }
    // Comes last so that the dotted line lies over the selected outline as well.
    if (hasFocus()) {
        painter.setPen(QPen(StyleKit::withAlpha(StyleKit::styleAccent(), 0.5), 1, Qt::DotLine));
        painter.drawPath(cardPath);
    }
}

ThemePreviewCard::ThemePreviewCard(const DocumentTheme &theme, QWidget *parent)
    : QFrame(parent)
    , m_theme(theme)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_heading = new QLabel(tr("Heading"), this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(StyleKit::pixelFont(15, QFont::DemiBold));
    // Our own fixed sentence: the only label here given markup.
    m_body = new QLabel(tr("Body text with <b>bold</b> and <i>italic</i> formatting."), this);
    m_body->setTextFormat(Qt::RichText);
    m_body->setWordWrap(true);
    m_link = new QLabel(tr("Link text"), this);
    m_link->setTextFormat(Qt::PlainText);
    m_code = new QLabel(tr("Code block"), this);
    m_code->setTextFormat(Qt::PlainText);
    m_code->setFont(QFont(QStringLiteral("monospace")));
    m_code->setContentsMargins(8, 8, 8, 8);
    // The label fills its box with its palette's Window colour, which applyColours takes from the
    // theme's code background.
    m_code->setAutoFillBackground(true);
    column->addWidget(m_heading);
    column->addWidget(m_body);
    column->addWidget(m_link);
    // Left alignment keeps the code box as wide as its text instead of the whole column.
    column->addWidget(m_code, 0, Qt::AlignLeft);
    // Has to come after all four labels exist, as it reads and sets their palettes.
    applyColours();
}

void ThemePreviewCard::setTheme(const DocumentTheme &theme)
{
    m_theme = theme;
    applyColours();
    // The new palettes reach only the labels; the card's background is painted from m_theme and
    // needs its own repaint.
    update();
}

void ThemePreviewCard::applyColours()
{
    const auto colourText = [](QLabel *label, const QString &colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, themeCardColor(colour));
        label->setPalette(palette);
    };
    colourText(m_heading, m_theme.headingColor);
    colourText(m_body, m_theme.bodyTextColor);
    colourText(m_link, m_theme.linkColor);
    colourText(m_code, m_theme.codeTextColor);
    // Read again after colourText has run, so that setting the background keeps the text colour
    // just given.
    QPalette codePalette = m_code->palette();
    codePalette.setColor(QPalette::Window, themeCardColor(m_theme.codeBackgroundColor));
    m_code->setPalette(codePalette);
}

// Paints the background and border only; the labels are children and draw themselves on top. The
// inset of 0.5 puts the one-pixel border on pixel centres, where it stays sharp.
void ThemePreviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, themeCardColor(m_theme.backgroundColor));
    painter.setPen(QPen(StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.3), 1));
    painter.drawPath(path);
}
