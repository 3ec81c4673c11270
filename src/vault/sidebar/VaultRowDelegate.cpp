/*
 * Draws the sidebar list's rows by hand and tells the view how tall each one is. sizeHint picks a
 * height from the row's kind and contents, and paint later places text and symbols inside the
 * rectangle that results, so the paddings and gaps in both must change together. paint handles
 * folder and file rows itself and passes the remaining kinds to paintRelated. Both take fonts and
 * text heights from one shared RowFonts object. Rows come from VaultListModel; with another model
 * nothing is painted.
 */
#include "vault/sidebar/VaultRowDelegate.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/RelatedIdeas.h"
#include "vault/sidebar/VaultSidebarRules.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// Applied above and below the text, so it counts twice in the row heights.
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
    QFont hint = SidebarStyle::font(10);
    QFont relatedHeader = [] {
        QFont font = SidebarStyle::monoFont(9, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        return font;
    }();
    QFont chunkName = SidebarStyle::font(11, QFont::Medium);
    // Members are initialised in the order they are declared, so the heights must stay below the
    // fonts they measure.
    int nameHeight = QFontMetrics(name).height();
    int folderLineHeight = QFontMetrics(folderLine).height();
    int snippetHeight = QFontMetrics(snippet).height();
    int hintHeight = QFontMetrics(hint).height();
    int relatedHeaderHeight = QFontMetrics(relatedHeader).height();
    int chunkNameHeight = QFontMetrics(chunkName).height();
};

const RowFonts &fonts()
{
    // Built on the first call rather than at program start, because fonts and their metrics need a
    // running QGuiApplication. It is never rebuilt, so a later change of the interface font does
    // not reach these rows.
    static const RowFonts f;
    return f;
}

void drawSymbol(QPainter *painter, const QString &name, int size, const QColor &color, int frameLeft, int frameWidth,
                int centreY)
{
    const QPixmap pixmap = Icons::pixmap(name, size, color, painter->device()->devicePixelRatioF());
    // Centres the symbol in its frame with whole-pixel division: size 8 in a frame of 10 starts 1
    // pixel in, and size 11 in a frame of 14 also starts 1 pixel in.
    painter->drawPixmap(frameLeft + (frameWidth - size) / 2, centreY - size / 2, pixmap);
}

// `text` in at most two lines of `width`, the second cut with "…".
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // Text that fitted on the first line ends here on the second pass, giving a list of one.
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before textLength is read or
        // the next line is created.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // Takes the whole rest of the text, not just what wrapped onto this line; otherwise
            // nothing would be too long and no "…" would appear. If line one holds 40 of 200
            // characters, the remaining 160 are cut to `width` here.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Paints the hint, the header or, for whatever other kind arrives, a related chunk. It changes pen
// and font freely, relying on paint to save and restore the painter around the call.
void paintRelated(QPainter *painter, const QRect &rect, const VaultListModel::Row &row, bool hovered)
{
    const RowFonts &f = fonts();
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QColor muted(0x8a, 0x8d, 0xa8);
    if (row.kind == VaultListModel::Kind::relatedHint) {
        const QPixmap sparkles = Icons::pixmap(QStringLiteral("sparkles"), 10,
                                               SidebarStyle::color(StyleKit::styleAccentSecondary(), 0.7), dpr);
        painter->drawPixmap(rect.left() + 12, rect.center().y() - 4, sparkles);
        painter->setFont(f.hint);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.7));
        // Text starts at 12 + 10 + 6 = 28 pixels, after margin, symbol and gap. The 40 taken off
        // the width is that 28 plus a right margin of 12, so a 240-pixel row leaves 212.
        const QRect text(rect.left() + 12 + 10 + 6, rect.top(), qMax(0, rect.width() - 40), rect.height());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(f.hint).elidedText(
                              QObject::tr("Build vault embeddings in AI Settings to search by concept"),
                              Qt::ElideRight, text.width()));
        return;
    }
    if (row.kind == VaultListModel::Kind::relatedHeader) {
        painter->setFont(f.relatedHeader);
        painter->setPen(muted);
        // The 8 pixels above and the 4 left below make up the 12 that sizeHint adds to this row's
        // text height.
        painter->drawText(QRect(rect.left() + 12, rect.top() + 8, rect.width() - 24, f.relatedHeaderHeight),
                          Qt::AlignVCenter | Qt::AlignLeft, QObject::tr("RELATED IDEAS"));
        return;
    }
    if (hovered)
        painter->fillRect(rect, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.08));
    const int left = rect.left() + 12;
    const int width = qMax(0, rect.width() - 24);
    int y = rect.top() + 4;
    painter->drawPixmap(left, y + (f.chunkNameHeight - 10) / 2,
                        Icons::pixmap(QStringLiteral("text.viewfinder"), 10, muted, dpr));
    painter->setFont(f.chunkName);
    painter->setPen(StyleKit::styleTextPrimary());
    // Leaves 14 pixels for the symbol: 10 for the picture and 4 for the gap.
    const QRect name(left + 14, y, qMax(0, width - 14), f.chunkNameHeight);
    painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(f.chunkName)
                          .elidedText(RelatedIdeas::displayName(row.chunkPath), Qt::ElideMiddle, name.width()));
    // With the 4 pixels at the top, this gap of 2 and two snippet lines, 4 pixels remain at the
    // bottom of the height sizeHint gave.
    y += f.chunkNameHeight + 2;
    painter->setFont(f.snippet);
    painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.7));
    // The preview may fill only one line; the row keeps room for two regardless, so chunk rows are
    // equally tall.
    for (const QString &line : twoLines(RelatedIdeas::previewText(row.chunkText), f.snippet, width)) {
        painter->drawText(QRect(left, y, width, f.snippetHeight), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += f.snippetHeight;
    }
}

// A name shortened to `width` as a one-line row shows it.
QString elidedName(const QFont &font, const QString &name, Qt::TextElideMode mode, int width)
{
    // shownName runs before measuring, so the width is checked on the text that is really drawn.
    return QFontMetrics(font).elidedText(VaultSidebarRules::shownName(name), mode, width);
}

} // namespace

int VaultRowDelegate::singleLineHeight()
{
    return fonts().nameHeight + 2 * paddingV;
}

int VaultRowDelegate::twoLineHeight()
{
    // Name, 1 pixel of gap, folder line and padding. With text heights of 15 and 11 this is 15 + 1
    // + 11 + 8 = 35, against 23 for a single line.
    return fonts().nameHeight + 1 + fonts().folderLineHeight + 2 * paddingV;
}

int VaultRowDelegate::snippetRowHeight()
{
    // The excerpt goes below a full single-line row, with 4 pixels spare under it.
    return singleLineHeight() + fonts().snippetHeight + 4;
}

// The snippet test comes first, so an excerpt decides the height whatever else the row has.
// Without a row the single-line height is returned. The width of 100 is the same throughout; paint
// lays out by option.rect instead.
QSize VaultRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const VaultListModel *>(index.model());
    const VaultListModel::Row *row = model ? model->rowAt(index) : nullptr;
    if (row && row->snippet)
        return {100, snippetRowHeight()};
    if (row && row->kind == VaultListModel::Kind::relatedHint)
        return {100, fonts().hintHeight + 12};
    if (row && row->kind == VaultListModel::Kind::relatedHeader)
        return {100, fonts().relatedHeaderHeight + 12};
    if (row && row->kind == VaultListModel::Kind::relatedChunk)
        return {100, fonts().chunkNameHeight + 2 + 2 * fonts().snippetHeight + 8};
    const bool twoLines = row && row->kind == VaultListModel::Kind::file && row->showPath && !row->file.folder.isEmpty();
    return {100, twoLines ? twoLineHeight() : singleLineHeight()};
}

// The base class is not called, so highlights such as hover and the active tint exist only as far
// as they are drawn here.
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
    // QRect::right() is one less than left plus width, hence the + 1. A 240-pixel row starting at
    // 0 has right() 239, and its content ends at 228.
    const int right = rowRect.right() + 1 - paddingRight;

    // Each return below this point needs its own restore, or pen, font and brush leak into the
    // next row.
    painter->save();
    if (row->kind != VaultListModel::Kind::folder && row->kind != VaultListModel::Kind::file) {
        paintRelated(painter, rowRect, *row, hovered);
        painter->restore();
        return;
    }
    if (row->kind == VaultListModel::Kind::folder) {
        if (hovered)
            painter->fillRect(rowRect, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.06));
        const bool expanded = option.state & QStyle::State_Open;
        const int centreY = rowRect.center().y() + 1;
        int x = left;
        // An unreadable folder gets no file count, and its early return skips the normal colours.
        if (!row->readable) {
            // Greyed, with a lock where the chevron would be: the notes in it
            // are missing because the folder cannot be read.
            const QColor muted = SidebarStyle::color(StyleKit::styleTextSecondary(), 0.45);
            // The lock uses the chevron's 10-pixel frame, so the folder symbol and name line up
            // with those of readable folders.
            drawSymbol(painter, QStringLiteral("lock.fill"), 8, muted, x, 10, centreY);
            x += 10 + 4;
            drawSymbol(painter, QStringLiteral("folder"), 11, muted, x, 11, centreY);
            x += 11 + 4;
            painter->setFont(f.folderName);
            painter->setPen(muted);
            const QRect nameRect(x, rowRect.top(), qMax(0, right - x), rowRect.height());
            painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                              elidedName(f.folderName, row->folderName, Qt::ElideRight, nameRect.width()));
            painter->restore();
            return;
        }
        drawSymbol(painter, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 8,
                   SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5), x, 10, centreY);
        x += 10 + 4;
        drawSymbol(painter, expanded ? QStringLiteral("folder.fill") : QStringLiteral("folder"), 11,
                   SidebarStyle::color(StyleKit::styleAccent(), 0.7), x, 11, centreY);
        x += 11 + 4;
        const QString count = QString::number(row->fileCount);
        painter->setFont(f.count);
        // The count is measured before the name is placed because its width decides how much room
        // the name has.
        const int countWidth = QFontMetrics(f.count).horizontalAdvance(count);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.4));
        painter->drawText(QRect(right - countWidth, rowRect.top(), countWidth, rowRect.height()),
                          Qt::AlignVCenter | Qt::AlignRight, count);
        painter->setFont(f.folderName);
        painter->setPen(StyleKit::styleTextPrimary());
        // The 4 keeps name and count apart. With right at 228, a count 12 wide and x at 41, the
        // name gets 228 - 12 - 4 - 41 = 171 pixels.
        const QRect nameRect(x, rowRect.top(), qMax(0, right - countWidth - 4 - x), rowRect.height());
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                          elidedName(f.folderName, row->folderName, Qt::ElideRight, nameRect.width()));
        painter->restore();
        return;
    }

    const bool active = model->isActive(*row);
    // A search result's excerpt sits under its file row, outside the row's tint.
    QRect rect = option.rect;
    if (row->snippet) {
        // Shrinking `rect` moves only its bottom edge. Tint, symbol and name below are then placed
        // in the upper part, and the excerpt starts on the first pixel row under it.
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

    // Must match the two-line condition in sizeHint, or the folder line is drawn in a row without
    // room for it.
    const bool folderLine = row->showPath && !row->file.folder.isEmpty();
    const int contentHeight = f.nameHeight + (folderLine ? 1 + f.folderLineHeight : 0);
    const int top = rect.top() + (rect.height() - contentHeight) / 2;
    // The last argument stays false even for rows with an excerpt, so they keep the file's own
    // symbol and colour.
    const VaultSidebarRules::RowSymbol symbol = VaultSidebarRules::fileRowSymbol(row->file, active, false);
    drawSymbol(painter, symbol.name, 11, symbol.color, left, 14, rect.center().y() + 1);

    const int textLeft = left + 14 + 8;
    const bool edited = model->isEdited(*row);
    const QFont &nameFont = active ? f.nameActive : f.name;
    // Has to measure the font that is drawn: the active row's heavier name is wider, and both the
    // shortening and the dot's place depend on it.
    const QFontMetrics nameMetrics(nameFont);
    // An edited file gives up 9 pixels, 4 of gap and 5 of dot, so the dot still fits after a
    // shortened name. With right at 228 and textLeft at 34, room is 185 instead of 194.
    const int room = qMax(0, right - textLeft - (edited ? 4 + 5 : 0));
    const QString name = elidedName(nameFont, row->file.name, Qt::ElideMiddle, room);
    painter->setFont(nameFont);
    painter->setPen(active ? StyleKit::styleAccent() : StyleKit::styleTextPrimary());
    painter->drawText(QRect(textLeft, top, room, f.nameHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (edited) {
        // Measured from the shortened name, so the dot follows the visible text rather than
        // sitting in a fixed column.
        const int dotX = textLeft + nameMetrics.horizontalAdvance(name) + 4;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(SidebarStyle::editedDotColor());
        painter->drawEllipse(QRectF(dotX, top + (f.nameHeight - 5) / 2.0, 5, 5));
    }
    if (folderLine) {
        painter->setFont(f.folderLine);
        painter->setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
        // Wider than `room` for edited files, since the dot takes space on the name's line only.
        const int width = qMax(0, right - textLeft);
        painter->drawText(QRect(textLeft, top + f.nameHeight + 1, width, f.folderLineHeight),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          elidedName(f.folderLine, row->file.folder, Qt::ElideRight, width));
    }
    painter->restore();
}
