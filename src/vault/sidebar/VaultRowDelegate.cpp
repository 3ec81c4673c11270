#include "vault/sidebar/VaultRowDelegate.h"

#include "app/StyleKit.h"
#include "platform/Icons.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultSidebarRules.h"

#include <QPainter>

namespace {

constexpr int paddingV = 4;
constexpr int paddingRight = 12;

// Fonts and metrics made once: a scroll frame paints a few dozen rows.
struct RowFonts
{
    QFont name = SidebarStyle::font(12);
    QFont nameActive = SidebarStyle::font(12, QFont::DemiBold);
    QFont folderName = SidebarStyle::font(12, QFont::Medium);
    QFont folderLine = SidebarStyle::font(9);
    QFont count = SidebarStyle::monoFont(9);
    QFont snippet = SidebarStyle::monoFont(10);
    int nameHeight = QFontMetrics(name).height();
    int folderLineHeight = QFontMetrics(folderLine).height();
    int snippetHeight = QFontMetrics(snippet).height();
};

const RowFonts &fonts()
{
    static const RowFonts f;
    return f;
}

void drawSymbol(QPainter *painter, const QString &name, int size, const QColor &color, int frameLeft, int frameWidth,
                int centreY)
{
    const QPixmap pixmap = Icons::pixmap(name, size, color, painter->device()->devicePixelRatioF());
    painter->drawPixmap(frameLeft + (frameWidth - size) / 2, centreY - size / 2, pixmap);
}

} // namespace

int VaultRowDelegate::singleLineHeight()
{
    return fonts().nameHeight + 2 * paddingV;
}

int VaultRowDelegate::twoLineHeight()
{
    return fonts().nameHeight + 1 + fonts().folderLineHeight + 2 * paddingV;
}

int VaultRowDelegate::snippetRowHeight()
{
    return singleLineHeight() + fonts().snippetHeight + 4;
}

QSize VaultRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VaultListModel *>(index.model());
    const VaultListModel::Row *row = model ? model->rowAt(index) : nullptr;
    if (row && row->snippet)
        return {100, snippetRowHeight()};
    const bool twoLines = row && row->kind == VaultListModel::Kind::file && row->showPath && !row->file.folder.isEmpty();
    return {100, twoLines ? twoLineHeight() : singleLineHeight()};
}

void VaultRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VaultListModel *>(index.model());
    const VaultListModel::Row *row = model ? model->rowAt(index) : nullptr;
    if (!row)
        return;
    const RowFonts &f = fonts();
    const QRect rowRect = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const int left = rowRect.left() + indentFor(row->depth);
    const int right = rowRect.right() + 1 - paddingRight;

    painter->save();
    if (row->kind == VaultListModel::Kind::folder) {
        if (hovered)
            painter->fillRect(rowRect, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.06));
        const bool expanded = option.state & QStyle::State_Open;
        const int centreY = rowRect.center().y() + 1;
        int x = left;
        drawSymbol(painter, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 8,
                   SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5), x, 10, centreY);
        x += 10 + 4;
        drawSymbol(painter, expanded ? QStringLiteral("folder.fill") : QStringLiteral("folder"), 11,
                   SidebarStyle::color(StyleKit::styleAccent(), 0.7), x, 11, centreY);
        x += 11 + 4;
        const QString count = QString::number(row->fileCount);
        painter->setFont(f.count);
        const int countWidth = QFontMetrics(f.count).horizontalAdvance(count);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.4));
        painter->drawText(QRect(right - countWidth, rowRect.top(), countWidth, rowRect.height()),
                          Qt::AlignVCenter | Qt::AlignRight, count);
        painter->setFont(f.folderName);
        painter->setPen(StyleKit::styleTextPrimary());
        const QRect nameRect(x, rowRect.top(), qMax(0, right - countWidth - 4 - x), rowRect.height());
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(f.folderName).elidedText(row->folderName, Qt::ElideRight, nameRect.width()));
        painter->restore();
        return;
    }

    const bool active = model->isActive(*row);
    // A search result's excerpt sits under its file row, outside the row's tint.
    QRect rect = option.rect;
    if (row->snippet) {
        rect.setHeight(singleLineHeight());
        const QRect snippetRect(option.rect.left() + 30, rect.bottom() + 1, qMax(0, option.rect.width() - 30 - 12),
                                f.snippetHeight);
        painter->setFont(f.snippet);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.7));
        painter->drawText(snippetRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(f.snippet).elidedText(*row->snippet, Qt::ElideRight, snippetRect.width()));
    }
    if (active)
        painter->fillRect(rect, SidebarStyle::color(StyleKit::styleAccent(), 0.12));
    else if (hovered)
        painter->fillRect(rect, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.08));

    const bool folderLine = row->showPath && !row->file.folder.isEmpty();
    const int contentHeight = f.nameHeight + (folderLine ? 1 + f.folderLineHeight : 0);
    const int top = rect.top() + (rect.height() - contentHeight) / 2;
    const VaultSidebarRules::RowSymbol symbol = VaultSidebarRules::fileRowSymbol(row->file, active, false);
    drawSymbol(painter, symbol.name, 11, symbol.color, left, 14, rect.center().y() + 1);

    const int textLeft = left + 14 + 8;
    const bool edited = model->isEdited(*row);
    const QFont &nameFont = active ? f.nameActive : f.name;
    const QFontMetrics nameMetrics(nameFont);
    const int room = qMax(0, right - textLeft - (edited ? 4 + 5 : 0));
    const QString name = nameMetrics.elidedText(row->file.name, Qt::ElideMiddle, room);
    painter->setFont(nameFont);
    painter->setPen(active ? StyleKit::styleAccent() : StyleKit::styleTextPrimary());
    painter->drawText(QRect(textLeft, top, room, f.nameHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (edited) {
        const int dotX = textLeft + nameMetrics.horizontalAdvance(name) + 4;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(SidebarStyle::editedDotColor());
        painter->drawEllipse(QRectF(dotX, top + (f.nameHeight - 5) / 2.0, 5, 5));
    }
    if (folderLine) {
        painter->setFont(f.folderLine);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
        const int width = qMax(0, right - textLeft);
        painter->drawText(QRect(textLeft, top + f.nameHeight + 1, width, f.folderLineHeight),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(f.folderLine).elidedText(row->file.folder, Qt::ElideRight, width));
    }
    painter->restore();
}
