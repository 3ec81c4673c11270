/*
 * Shows the path trail as a row of clickable components inside a scroll area and fits it to the
 * width of the bar. A changed URL rebuilds the whole row, either as the "Unsaved" label or as an
 * ellipsis followed by the last maxSegments components with separators between them. Fitting then
 * only shows, hides and resizes what the rebuild made, so it can run again on each resize. The
 * members that point into the row hold until the next rebuild replaces it.
 */
#include "chrome/PathBreadcrumbView.h"

#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "preview/FileManagerReveal.h"
#include "style/StyleKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int componentIconSize = 12;

QLabel *symbolLabel(const QString &symbol, int size, const QColor &colour, qreal ratio)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(symbol, size, colour, ratio));
    label->setFixedSize(size, size);
    return label;
}

QLabel *textLabel(const QString &text, const QColor &colour)
{
    auto *label = new QLabel(text);
    // File and folder names are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(ChromeStyle::systemFont(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QWidget *separator(qreal ratio)
{
    return symbolLabel(QStringLiteral("chevron.right"), 9,
                       ChromeStyle::withOpacity(StyleKit::styleTextSecondary(), 0.5), ratio);
}

} // namespace

PathComponentButton::PathComponentButton(const PathComponent &component, QWidget *parent)
    : QAbstractButton(parent)
    , m_component(component)
{
    // Measuring and painting use the raw name in m_component; this text, guarded against
    // mnemonics, is not what gets drawn.
    setText(mnemonicSafe(component.name));
    setToolTip(plainToolTip(component.path));
    setFont(ChromeStyle::systemFont(11));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Repainted as the pointer comes and goes: hovering brightens the name.
    setAttribute(Qt::WA_Hover);
}

QSize PathComponentButton::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(m_component.name);
    // Inset 4, icon 12, gap 3, name, inset 4: a name 50 pixels wide asks for 73. shortestWidth()
    // and textRect() use the same sums, so the three have to change together.
    return {4 + componentIconSize + 3 + textWidth + 4, qMax(fontMetrics().height(), componentIconSize) + 4};
}

int PathComponentButton::shortestWidth() const
{
    // Three letters from each end around the ellipsis tell most names apart.
    const QString &name = m_component.name;
    const int shortest = fontMetrics().horizontalAdvance(name.left(3) + QChar(0x2026) + name.right(3));
    // For a short name the elided form can be the wider one, as "abcd" would become "abc…bcd".
    // Taking the smaller also keeps the lower bound in fitToWidth() from passing the upper one.
    return qMin(sizeHint().width(), 4 + componentIconSize + 3 + shortest + 4);
}

QRect PathComponentButton::textRect() const
{
    return rect().adjusted(4 + componentIconSize + 3, 0, -4, 0);
}

QString PathComponentButton::shownName() const
{
    // A pixel or two more than measured: the measure and the drawing round apart.
    return fontMetrics().elidedText(m_component.name, Qt::ElideMiddle, textRect().width() + 1);
}

void PathComponentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), 0.08));
    }
    const PathBreadcrumb::Icon icon = PathBreadcrumb::icon(m_component);
    painter.drawPixmap(QPointF(4, (height() - componentIconSize) / 2.0),
                       Icons::pixmap(icon.symbol, componentIconSize, icon.color, devicePixelRatioF()));
    painter.setPen(isHovered() ? StyleKit::styleTextPrimary() : StyleKit::styleTextSecondary());
    painter.setFont(font());
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownName());
}

PathBreadcrumbView::PathBreadcrumbView(QWidget *parent)
    : QWidget(parent)
    , reveal([](const QString &path) { revealInFileManager(path); })
    , m_scroll(new QScrollArea(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is stretched to the viewport, which gives the stretch at its end room to push the
    // components to the left.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The bar paints its own background; the trail sits on it.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                           "{ background: transparent; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
}

void PathBreadcrumbView::setFileURL(const QUrl &fileURL)
{
    // Setting the same URL again keeps the row and its buttons as they are.
    if (m_built && fileURL == m_fileURL)
        return;
    m_fileURL = fileURL;
    rebuild();
}

QList<PathComponentButton *> PathBreadcrumbView::buttons() const
{
    // Children come in the order they were created, which is the order of the trail. Buttons
    // hidden by fitToWidth() are included, so they can be measured again when the bar widens.
    return m_row ? m_row->findChildren<PathComponentButton *>(Qt::FindDirectChildrenOnly)
                 : QList<PathComponentButton *>();
}

QWidget *PathBreadcrumbView::ellipsis() const
{
    // isHidden() reports only an explicit hide, so the answer holds even while the bar itself is
    // not on screen.
    return m_ellipsis && !m_ellipsis->isHidden() ? m_ellipsis : nullptr;
}

int PathBreadcrumbView::wholeNameWidth() const
{
    if (m_unsaved)
        return m_unsaved->sizeHint().width();
    const QList<PathComponentButton *> all = buttons();
    return all.isEmpty() ? 0 : all.last()->sizeHint().width();
}

QSize PathBreadcrumbView::minimumSizeHint() const
{
    const QList<PathComponentButton *> all = buttons();
    // Leading folders can all give way, so the last button alone sets the limit. "Unsaved" has no
    // shortened form and needs its whole width.
    const int least = m_unsaved ? m_unsaved->sizeHint().width() : all.isEmpty() ? 0 : all.last()->shortestWidth();
    return {least, QWidget::minimumSizeHint().height()};
}

void PathBreadcrumbView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

// Chooses the first component to show from size hints, not from current geometry. Hidden buttons
// therefore count at full width, and the same bar width gives the same result whether the bar grew
// or shrank.
void PathBreadcrumbView::fitToWidth()
{
    const QList<PathComponentButton *> all = buttons();
    if (all.isEmpty())
        return;
    const int room = width();
    const int spacing = m_row->layout()->spacing();
    // The layout puts its spacing on both sides of a separator, so both gaps are counted with it:
    // 9 pixels with a spacing of 2 cost 13.
    const int separatorWidth = m_ellipsisSeparator->sizeHint().width() + 2 * spacing;
    const int ellipsisWidth = m_ellipsis->sizeHint().width() + separatorWidth;
    // A trail of five has only three buttons, so the "…" is due before any width is looked at.
    const bool rootLeftOut = m_components.size() > all.size();
    // Trailing components from `first` on, after the "…" when any is left out.
    const auto needed = [&](qsizetype first) {
        int sum = first > 0 || rootLeftOut ? ellipsisWidth : 0;
        for (qsizetype i = first; i < all.size(); ++i)
            sum += all[i]->sizeHint().width() + (i > first ? separatorWidth : 0);
        return sum;
    };
    qsizetype first = 0;
    // Stops at the last component, so the document's name is never dropped. Take widths of 60, 80
    // and 100, separators of 13, an "…" of 30 and a room of 230: all three need 266, the last two
    // 223, so `first` becomes 1.
    while (first < all.size() - 1 && needed(first) > room)
        ++first;
    // The name alone, shortened if need be, once even it and the "…" do not fit.
    const bool nameOnly = needed(first) > room;
    const bool withEllipsis = (first > 0 || rootLeftOut) && !nameOnly;
    m_ellipsis->setVisible(withEllipsis);
    m_ellipsisSeparator->setVisible(withEllipsis);
    for (qsizetype i = 0; i < all.size(); ++i) {
        all[i]->setVisible(i >= first);
        // m_separators runs in step with the buttons and holds null at index 0. Separator i stands
        // to the left of component i, so it shows only when the component before it does.
        if (m_separators[i])
            m_separators[i]->setVisible(i > first);
    }
    PathComponentButton *name = all.last();
    const int whole = name->sizeHint().width();
    // With a room of 120 and a name of 100, the name stays whole even though the "…" did not fit
    // beside it; with a room of 70 it shrinks to 70, but not below its shortest width.
    name->setFixedWidth(nameOnly ? qBound(name->shortestWidth(), room, whole) : whole);
}

void PathBreadcrumbView::rebuild()
{
    m_built = true;
    // These point into the old row, which setWidget() deletes further down, so they are cleared
    // before the new row is filled.
    m_ellipsis = nullptr;
    m_ellipsisSeparator = nullptr;
    m_separators.clear();
    m_unsaved = nullptr;
    const qreal ratio = devicePixelRatioF();
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);

    // A URL that is not a local file is shown as "Unsaved" too.
    const QString path = m_fileURL.isLocalFile() ? m_fileURL.toLocalFile() : QString();
    if (path.isEmpty()) {
        m_components.clear();
        row->setSpacing(0);
        m_unsaved = new QWidget;
        auto *unsaved = new QHBoxLayout(m_unsaved);
        unsaved->setContentsMargins(0, 0, 0, 0);
        unsaved->setSpacing(4);
        unsaved->addWidget(symbolLabel(QStringLiteral("doc"), 12, StyleKit::styleTextSecondary(), ratio));
        unsaved->addWidget(textLabel(QStringLiteral("Unsaved"), StyleKit::styleTextSecondary()));
        row->addWidget(m_unsaved);
    } else {
        m_components = PathBreadcrumb::build(path);
        row->setSpacing(2);
        // Shown when the trail is longer than what is shown: always past
        // maxSegments, and in a narrow bar once leading folders give way.
        QLabel *ellipsis = textLabel(QStringLiteral("…"), ChromeStyle::withOpacity(StyleKit::styleTextSecondary(), 0.6));
        ellipsis->setContentsMargins(4, 0, 4, 0);
        ellipsis->setToolTip(plainToolTip(path));
        m_ellipsis = ellipsis;
        m_ellipsisSeparator = separator(ratio);
        row->addWidget(ellipsis);
        row->addWidget(m_ellipsisSeparator);
        const auto shown = PathBreadcrumb::visible(m_components, maxSegments);
        for (int i = 0; i < shown.size(); ++i) {
            QWidget *before = i > 0 ? separator(ratio) : nullptr;
            m_separators.append(before);
            if (before)
                row->addWidget(before);
            auto *button = new PathComponentButton(shown[i], m_row);
            // The path is captured by value because `shown` ends with this method. `reveal` is
            // read at the click, so replacing it also affects buttons already made.
            const QString target = shown[i].path;
            connect(button, &QAbstractButton::clicked, this, [this, target] {
                if (reveal)
                    reveal(target);
            });
            row->addWidget(button);
        }
    }
    row->addStretch(1);
    m_scroll->setWidget(m_row); // deletes the previous row
    // Both scroll bars are off, so a row taller than the bar would be cut; the bar takes its
    // height from the row.
    setFixedHeight(m_row->sizeHint().height());
    // A built trail holds at least the document, so a list with entries means the ellipsis and its
    // separator were created above.
    if (!m_components.isEmpty()) {
        const bool rootLeftOut = m_components.size() > maxSegments;
        m_ellipsis->setVisible(rootLeftOut);
        m_ellipsisSeparator->setVisible(rootLeftOut);
        fitToWidth();
    }
    updateGeometry();
}
