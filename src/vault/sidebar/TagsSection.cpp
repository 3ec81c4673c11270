/*
 * Shows the vault's tags as a wrapping flow of clickable pills with their counts. TagsSection
 * follows the manager's filesChanged signal and reuses as many pills as it can, then applies the
 * active tag and the colouring to them. A click only emits activeTagChosen; the pills change their
 * look when setActiveTag is called. Each TagPill works out its colours from its tag and state
 * whenever it paints.
 */
#include "vault/sidebar/TagsSection.h"

#include "platform/UserDefaults.h"
#include "style/FlowLayout.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/TagHue.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

struct PillFonts
{
    QFont tag = SidebarStyle::monoFont(10, QFont::Medium);
    QFont count = SidebarStyle::monoFont(8, QFont::DemiBold);
};

const PillFonts &fonts()
{
    static const PillFonts f;
    return f;
}

} // namespace

// An active pill puts the background colour on a full fill. Hovering shows only on an inactive
// pill without hash colouring, as a border; the other cases return a border with alpha 0, which
// paintEvent takes as none.
TagPill::Colors TagPill::colors(const QString &tag, bool coloredByHash, bool isActive, bool isHovered)
{
    const QColor clear(0, 0, 0, 0);
    if (coloredByHash) {
        const QColor hue = TagHue::tagHueColor(tag);
        if (isActive)
            return {StyleKit::styleBackground(), hue, clear};
        return {hue, SidebarStyle::color(hue, 0.12), clear};
    }
    if (isActive)
        return {StyleKit::styleBackground(), StyleKit::styleAccentSecondary(), clear};
    return {QColor(0x93, 0x96, 0xae), QColor(0x1e, 0x20, 0x33),
            isHovered ? SidebarStyle::color(StyleKit::styleAccentSecondary(), 0.6) : clear};
}

TagPill::TagPill(const QString &tag, int count, QWidget *parent)
    : QAbstractButton(parent)
    , m_tag(tag)
    , m_count(count)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QLatin1Char('#') + tag);
}

void TagPill::setCount(int count)
{
    if (m_count != count) {
        m_count = count;
        // The count's digits are part of the width, so going from 9 to 10 needs a new layout. The
        // active and colouring setters leave the size alone and only repaint.
        updateGeometry();
        update();
    }
}

void TagPill::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        update();
    }
}

void TagPill::setColoredByHash(bool colored)
{
    if (m_colored != colored) {
        m_colored = colored;
        update();
    }
}

// The 12 is the padding of 6 on either side and the 3 the gap before the count. paintEvent uses
// the same 6 and 3, so they must change together.
QSize TagPill::sizeHint() const
{
    const PillFonts &f = fonts();
    const QFontMetrics tag(f.tag), count(f.count);
    const int width = tag.horizontalAdvance(QLatin1Char('#') + m_tag) + 3 + count.horizontalAdvance(QString::number(m_count));
    return {width + 12, qMax(tag.height(), count.height()) + 4};
}

void TagPill::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TagPill::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TagPill::paintEvent(QPaintEvent *)
{
    const Colors c = colors(m_tag, m_colored, m_active, m_hovered);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, c.fill);
    if (c.border.alpha() > 0) {
        painter.setPen(QPen(c.border, 1));
        // A pen of width 1 is centred on its path, so the rectangle is drawn in by 0.5 to keep the
        // whole line inside the pill; the radius shrinks from 6 to 5.5 to match.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }
    const PillFonts &f = fonts();
    const QString text = QLatin1Char('#') + m_tag;
    const int tagWidth = QFontMetrics(f.tag).horizontalAdvance(text);
    painter.setFont(f.tag);
    painter.setPen(c.text);
    painter.drawText(QRect(6, 0, tagWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.setFont(f.count);
    painter.setPen(SidebarStyle::color(c.text, 0.6));
    painter.drawText(QRect(6 + tagWidth + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(m_count));
}

TagsSection::TagsSection(VaultManager &manager, QWidget *parent)
    : SidebarSection(QStringLiteral("number"), StyleKit::styleAccentSecondary(), tr("Tags"), expandedKey, parent)
    , m_manager(manager)
{
    auto *pills = new QWidget(bodyWidget());
    m_flow = new FlowLayout(pills, 4);
    m_flow->setContentsMargins(12, 8, 12, 8);
    body()->addWidget(pills);
    connect(&m_manager, &VaultManager::filesChanged, this, &TagsSection::rebuild);
    // The settings window's switch recolours every pill at once.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == coloredByHashKey)
            applyColoring();
    });
    rebuild();
}

void TagsSection::setActiveTag(const std::optional<QString> &tag)
{
    // Remembered even when no pill carries the tag, so that rebuild() can mark one that appears
    // later. Without a value, every pill becomes inactive.
    m_activeTag = tag;
    for (TagPill *pill : std::as_const(m_pills))
        pill->setActive(tag && *tag == pill->tag());
}

void TagsSection::applyColoring()
{
    const bool colored = UserDefaults::standard().boolValue(coloredByHashKey, false);
    for (TagPill *pill : std::as_const(m_pills))
        pill->setColoredByHash(colored);
}

void TagsSection::rebuild()
{
    const QStringList &tags = m_manager.allTags();
    header()->setCount(tags.size());
    // Set before the early returns below, because the vault may open or close while the tags and
    // counts stay equal.
    setVisible(m_manager.isVaultOpen() && !tags.isEmpty());
    QList<int> counts;
    // Counts run parallel to the tags: counts.at(i) is the number of entries the index holds for
    // tags.at(i).
    for (const QString &tag : tags)
        counts.append(int(m_manager.tagIndex().value(tag).size()));
    // A rescan that changed no tag keeps the pills.
    if (tags == m_tags && counts == m_counts)
        return;
    // A rescan that moved a few notes' tags changes a few counts: the pills of
    // the tags that stay are kept, so that a vault of hundreds of tags does
    // not build all its pills again after every such change.
    if (tags == m_tags) {
        // m_pills is in the order of m_tags, so with equal tags the index i names the same tag in
        // both.
        for (qsizetype i = 0; i < m_pills.size(); ++i)
            m_pills.at(i)->setCount(counts.at(i));
        m_counts = counts;
        return;
    }
    m_tags = tags;
    m_counts = counts;
    QHash<QString, TagPill *> kept;
    kept.reserve(m_pills.size());
    for (TagPill *pill : std::as_const(m_pills))
        kept.insert(pill->tag(), pill);
    // The layout's items are taken out and put back in the new order: adding
    // a pill that was laid out already as a widget would make the layout
    // look for it among all the others, for each of hundreds of pills.
    QHash<QWidget *, QLayoutItem *> items;
    items.reserve(m_flow->count());
    // Runs from the last index down, so taking an item out does not shift those still to be
    // visited. The pills keep their parent and are not deleted.
    for (int i = m_flow->count() - 1; i >= 0; --i) {
        QLayoutItem *item = m_flow->takeAt(i);
        items.insert(item->widget(), item);
    }
    m_pills.clear();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString tag = tags.at(i);
        // take() removes what is reused from kept, and likewise from items below, so after the
        // loop both hold just the tags that are gone.
        TagPill *pill = kept.take(tag);
        if (pill) {
            pill->setCount(counts.at(i));
            m_flow->addItem(items.take(pill));
        } else {
            pill = new TagPill(tag, counts.at(i), m_flow->parentWidget());
            // The tag is captured by value, as the loop's variable ends with each round. A click
            // on the active tag asks for no tag, and one on another asks for that tag.
            connect(pill, &QAbstractButton::clicked, this, [this, tag] {
                if (m_activeTag && *m_activeTag == tag)
                    Q_EMIT activeTagChosen(std::nullopt);
                else
                    Q_EMIT activeTagChosen(tag);
            });
            m_flow->addWidget(pill);
        }
        m_pills.append(pill);
    }
    // Discards sizes the layout may have cached for the former set of pills.
    m_flow->invalidate();
    // The tags that went.
    qDeleteAll(items);
    // A layout item does not own its widget, so the pills have to be deleted separately.
    qDeleteAll(kept);
    // New pills start inactive and uncoloured and need both calls; on kept pills the setters
    // return without a repaint when nothing differs.
    setActiveTag(m_activeTag);
    applyColoring();
}
