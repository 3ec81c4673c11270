/*
 * Builds a collapsible sidebar section from a separator, a clickable header and a scrolling body.
 * A click on the header goes through setExpanded, which updates the header and the body, stores
 * the state and then signals it. For the height, the owner reads the natural and minimum body
 * heights and hands one back through setBodyHeight; the scroll area then reports it as its size
 * hint, and the layout does the rest.
 */
#include "vault/sidebar/SidebarSection.h"

#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int paddingH = 12;
constexpr int paddingV = 6;

} // namespace

// The scrolling place of a section's body. It asks for the height the
// sidebar gave it and nothing more; its minimum is nothing, so a shrinking
// window never finds the sidebar in its way.
class SectionBodyArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // updateGeometry() makes the layout ask for the size hint again; without it a new share would
    // not take effect.
    void setShare(int height)
    {
        if (m_share == height)
            return;
        m_share = height;
        updateGeometry();
    }
    // Until a share is set, m_share is -1 and the scroll area's own hint stands. A share of 0 is a
    // real one and gives no height.
    QSize sizeHint() const override
    {
        const QSize hint = QScrollArea::sizeHint();
        return m_share >= 0 ? QSize(hint.width(), m_share) : hint;
    }
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), 0}; }

private:
    int m_share = -1;
};

SidebarSectionHeader::SidebarSectionHeader(const QString &symbol, const QColor &symbolColor, const QString &title,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolColor(symbolColor)
    , m_title(title)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarSectionHeader::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
}

void SidebarSectionHeader::setCount(qsizetype count)
{
    if (m_count == count)
        return;
    m_count = count;
    update();
}

void SidebarSectionHeader::setCountVisible(bool visible)
{
    if (m_countVisible == visible)
        return;
    m_countVisible = visible;
    update();
}

// chromeHeight() counts on this height, which the fixed vertical size policy makes the header's
// actual one.
QSize SidebarSectionHeader::sizeHint() const
{
    const int text = QFontMetrics(SidebarStyle::font(11, QFont::DemiBold)).height();
    return {200, text + 2 * paddingV};
}

void SidebarSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SidebarStyle::color(StyleKit::styleSurfaceHigh(), 0.5));
    const qreal dpr = devicePixelRatioF();
    const int centreY = height() / 2;
    // x moves on by 14 for each symbol, 10 for its column and 4 for the gap: the chevron's column
    // starts at 12, the symbol at 26 and the title at 40.
    int x = paddingH;
    painter.drawPixmap(x + 1, centreY - 4,
                       Icons::pixmap(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 8,
                                     SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5), dpr));
    x += 10 + 4;
    painter.drawPixmap(x, centreY - 5, Icons::pixmap(m_symbol, 10, m_symbolColor, dpr));
    x += 10 + 4;
    const QFont titleFont = SidebarStyle::font(11, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(StyleKit::styleTextPrimary());
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m_title);
    painter.drawText(QRect(x, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    x += titleWidth + 4;
    if (!m_countVisible)
        return;
    painter.setFont(SidebarStyle::monoFont(9));
    painter.setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
    // The width is held at 0 or more, since a long title in a narrow sidebar can push x past the
    // right padding.
    painter.drawText(QRect(x, 0, qMax(0, width() - paddingH - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(m_count));
}

bool SidebarSection::storedExpansion(const UserDefaults &defaults, const QString &key, bool expandedByDefault)
{
    // The type is tested before the value, so a number or a text such as "1" or "TRUE" is not
    // converted but gives the default, as a missing key does.
    const QVariant stored = defaults.value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        if (stored.toString() == QLatin1String("true"))
            return true;
        if (stored.toString() == QLatin1String("false"))
            return false;
    }
    return expandedByDefault;
}

// The body is created without a parent; setWidget() below hands it to the scroll area, which owns
// it from then on.
SidebarSection::SidebarSection(const QString &symbol, const QColor &symbolColor, const QString &title,
                               const QString &key, QWidget *parent, bool expandedByDefault)
    : QWidget(parent)
    , m_key(key)
    , m_expanded(storedExpansion(UserDefaults::standard(), key, expandedByDefault))
    , m_header(new SidebarSectionHeader(symbol, symbolColor, title, this))
    , m_scroll(new SectionBodyArea(this))
    , m_body(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, SidebarStyle::color(StyleKit::styleBorder(), 0.2));
    separator->setPalette(palette);
    layout->addWidget(separator);
    layout->addWidget(m_header);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_body);
    // The sidebar's own colour shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the body's background filling on.
    m_body->setAutoFillBackground(false);
    // Maximum makes the size hint an upper limit: the body may shrink below its share but does not
    // grow past it.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_scroll);

    // The stored state is applied directly, because setExpanded() would find m_expanded already
    // equal and return. Nothing is written or signalled during construction.
    m_header->setExpanded(m_expanded);
    m_scroll->setVisible(m_expanded);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

void SidebarSection::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_scroll->setVisible(expanded);
    // Stored before the signal, so a slot that reads the setting finds the new value.
    UserDefaults::standard().setValue(m_key, expanded);
    Q_EMIT expandedChanged(expanded);
}

int SidebarSection::chromeHeight() const
{
    return 1 + m_header->sizeHint().height();
}

// Content that wraps has a height only for a given width, so the viewport's width is used, or the
// section's own while the viewport has none.
int SidebarSection::naturalBodyHeight() const
{
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : this->width();
    return m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
}

// A body of 40 has a minimum of 40, and one of 300 a minimum of 64.
int SidebarSection::minimumBodyHeight() const
{
    // About two rows of any section: less would show a sliver.
    return qMin(naturalBodyHeight(), 64);
}

void SidebarSection::setBodyHeight(int height)
{
    m_scroll->setShare(height);
}

// isVisibleTo() looks only at the body's state within the section, so an expanded body reports its
// height even while the section itself is hidden. A collapsed one gives 0.
int SidebarSection::bodyHeight() const
{
    return m_scroll->isVisibleTo(this) ? m_scroll->height() : 0;
}
