#include "chrome/PathBreadcrumbView.h"

#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "platform/PlainToolTip.h"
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
    setText(component.name);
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
    return {4 + componentIconSize + 3 + textWidth + 4, qMax(fontMetrics().height(), componentIconSize) + 4};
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
    const QRect textRect = rect().adjusted(4 + componentIconSize + 3, 0, -4, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_component.name);
}

PathBreadcrumbView::PathBreadcrumbView(QWidget *parent)
    : QWidget(parent)
    , reveal(revealInFileManager)
    , m_scroll(new QScrollArea(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    if (m_built && fileURL == m_fileURL)
        return;
    m_fileURL = fileURL;
    rebuild();
}

QList<PathComponentButton *> PathBreadcrumbView::buttons() const
{
    return m_row ? m_row->findChildren<PathComponentButton *>(Qt::FindDirectChildrenOnly)
                 : QList<PathComponentButton *>();
}

void PathBreadcrumbView::rebuild()
{
    m_built = true;
    m_ellipsis = nullptr;
    const qreal ratio = devicePixelRatioF();
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);

    const QString path = m_fileURL.isLocalFile() ? m_fileURL.toLocalFile() : QString();
    if (path.isEmpty()) {
        m_components.clear();
        row->setSpacing(4);
        row->addWidget(symbolLabel(QStringLiteral("doc"), 12, StyleKit::styleTextSecondary(), ratio));
        row->addWidget(textLabel(QStringLiteral("Unsaved"), StyleKit::styleTextSecondary()));
    } else {
        m_components = PathBreadcrumb::build(path);
        row->setSpacing(2);
        if (m_components.size() > maxSegments) {
            QLabel *ellipsis = textLabel(QStringLiteral("…"), ChromeStyle::withOpacity(StyleKit::styleTextSecondary(), 0.6));
            ellipsis->setContentsMargins(4, 0, 4, 0);
            ellipsis->setToolTip(plainToolTip(path));
            m_ellipsis = ellipsis;
            row->addWidget(ellipsis);
            row->addWidget(separator(ratio));
        }
        const auto shown = PathBreadcrumb::visible(m_components, maxSegments);
        for (int i = 0; i < shown.size(); ++i) {
            if (i > 0)
                row->addWidget(separator(ratio));
            auto *button = new PathComponentButton(shown[i], m_row);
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
    setFixedHeight(m_row->sizeHint().height());
}
