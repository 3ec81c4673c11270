/*
 * Measures and paints a result row from the model's roles. The constructor sets the fonts and
 * derives two fixed row heights from them; sizeHint() picks one by whether the row has a folder,
 * and paint() lays out the same fonts within it. Painting runs from the background to the symbol,
 * then the return hint, and last the texts in the width that remains.
 */
#include "vault/switcher/QuickSwitcherRow.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/switcher/QuickSwitcherModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int FolderSpacing = 1;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QFont systemFont(qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

const QString &returnHint()
{
    static const QString hint = QStringLiteral("↵");
    return hint;
}

} // namespace

QuickSwitcherRow::QuickSwitcherRow(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_nameFont(StyleKit::styleFont(13))
    , m_selectedNameFont(StyleKit::styleFont(13, QFont::DemiBold))
    , m_folderFont(systemFont(10))
    , m_hintFont(systemFont(11, QFont::Medium))
{
    // The taller of the two name fonts counts, so a row keeps its height when it becomes selected.
    // With a name height of 16 and a folder height of 12, the text takes 16 + 1 + 12 = 29 and the
    // row 12 + 29 = 41; without a folder it is 12 + 16 = 28.
    const int nameHeight = qMax(QFontMetrics(m_nameFont).height(), QFontMetrics(m_selectedNameFont).height());
    const int textWithFolder = nameHeight + FolderSpacing + QFontMetrics(m_folderFont).height();
    m_heightWithoutFolder = 2 * verticalPadding + qMax(nameHeight, symbolSize);
    m_heightWithFolder = 2 * verticalPadding + qMax(textWithFolder, symbolSize);
}

QSize QuickSwitcherRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Asked for every row of the list at each new query: only the folder's
    // presence decides, nothing is measured.
    const bool withFolder = !index.data(QuickSwitcherModel::folderRole).toString().isEmpty();
    return QSize(option.rect.width(), rowHeight(withFolder));
}

void QuickSwitcherRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect rect = option.rect;
    const bool selected = index.data(QuickSwitcherModel::isSelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QString name = index.data(QuickSwitcherModel::nameRole).toString();
    const QString folder = index.data(QuickSwitcherModel::folderRole).toString();

    // The view uses one painter for its rows, so the pen and font set here must not carry over to
    // the next row.
    painter->save();
    // Selection wins over hovering, so the two tints never add up.
    if (selected)
        painter->fillRect(rect, withAlpha(StyleKit::styleAccent(), 0.12));
    else if (hovered)
        painter->fillRect(rect, withAlpha(StyleKit::styleTextSecondary(), 0.06));

    int x = rect.left() + horizontalPadding;
    // QRect::right() is the last pixel inside, hence the + 1. A row from 0 with width 400 gives
    // 399 + 1 - 16 = 384.
    const int right = rect.right() + 1 - horizontalPadding;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = Icons::pixmap(QStringLiteral("doc.text"), symbolSize,
                                         selected ? StyleKit::styleAccent() : StyleKit::styleAccentSecondary(), ratio);
    // Centres the 12-wide symbol in its 16-wide column, two pixels in from either side. The text
    // then starts at 16 + 16 + 8 = 40 in a row that begins at 0.
    painter->drawPixmap(x + (symbolFrameWidth - symbolSize) / 2, rect.top() + (rect.height() - symbolSize) / 2,
                        symbol);
    x += symbolFrameWidth + spacing;

    int textRight = right;
    if (selected) {
        painter->setFont(m_hintFont);
        const QFontMetrics hintMetrics(m_hintFont);
        const int hintWidth = hintMetrics.horizontalAdvance(returnHint());
        painter->setPen(withAlpha(StyleKit::styleTextSecondary(), 0.4));
        painter->drawText(QRect(right - hintWidth, rect.top(), hintWidth, rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, returnHint());
        // Takes the hint and its gap off the text's width, so a long name is elided before it
        // reaches the hint. A hint 10 wide moves the text's end from 384 to 366.
        textRight -= hintWidth + spacing;
    }

    const QFont &nameFont = selected ? m_selectedNameFont : m_nameFont;
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics folderMetrics(m_folderFont);
    // In a very narrow row the end can lie left of the start; the width then stays at zero instead
    // of turning negative.
    const int textWidth = qMax(0, textRight - x);
    const int textHeight = nameMetrics.height() + (folder.isEmpty() ? 0 : FolderSpacing + folderMetrics.height());
    // Name and folder are centred as one block, so a name without a folder sits in the middle of
    // its row.
    int y = rect.top() + (rect.height() - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(selected ? StyleKit::styleAccent() : StyleKit::styleTextPrimary());
    painter->drawText(QRect(x, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameMetrics.elidedText(name, Qt::ElideRight, textWidth));
    if (!folder.isEmpty()) {
        y += nameMetrics.height() + FolderSpacing;
        painter->setFont(m_folderFont);
        painter->setPen(withAlpha(StyleKit::styleTextSecondary(), 0.5));
        painter->drawText(QRect(x, y, textWidth, folderMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          folderMetrics.elidedText(folder, Qt::ElideRight, textWidth));
    }
    painter->restore();
}
