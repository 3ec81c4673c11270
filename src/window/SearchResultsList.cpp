/*
 * Presents find results as list rows: the model answers from FindReplace on demand and the
 * delegate paints what it is told. The model copies no results and keeps only the last known
 * current row, to know which row loses its tint when the current match moves. For each row,
 * paint() fetches the values through the model's roles, lineTextRect() gives the room for the line
 * and shownText() cuts the line to it. Measuring and drawing share rowFont(), without which the
 * cut text would not match its room.
 */
#include "window/SearchResultsList.h"

#include "style/StyleKit.h"
#include "window/FindReplace.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr int numberWidth = 40;
constexpr int spacing = 8;
// Equals horizontalPadding + numberWidth + spacing (12 + 40 + 8), so the divider starts where the
// line's text does; change them together.
constexpr int dividerIndent = 60;

} // namespace

SearchResultsModel::SearchResultsModel(FindReplace &find, QObject *parent)
    : QAbstractListModel(parent)
    , m_find(find)
{
    // New results can differ in every row, so the whole model resets, and m_current is taken again
    // for the next move to start from.
    connect(&find, &FindReplace::searchResultsChanged, this, [this] {
        beginResetModel();
        m_current = m_find.currentSearchIndex();
        endResetModel();
    });
    connect(&find, &FindReplace::currentSearchIndexChanged, this, [this] {
        const int previous = m_current;
        m_current = m_find.currentSearchIndex();
        // Moving from row 3 to row 4 repaints just those two. The range check drops an index that
        // has no row, as when the results are empty.
        for (int row : {previous, m_current}) {
            if (row >= 0 && row < rowCount())
                Q_EMIT dataChanged(index(row), index(row), {IsCurrentRole});
        }
    });
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_find.searchResults().size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SearchResult &result = m_find.searchResults().at(index.row());
    switch (role) {
    case LineNumberRole:
        return result.lineNumber;
    case Qt::DisplayRole:
    case LineContentRole:
        return result.lineContent;
    case HighlightRole: {
        const TextRange span = FindSearch::highlightInLine(result);
        // The point is only a carrier for two numbers, x the match's start and y its length;
        // shownText() unpacks them in that order.
        return QPoint(span.location, span.length);
    }
    case IsCurrentRole:
        return index.row() == m_find.currentSearchIndex();
    default:
        return {};
    }
}

QFont SearchResultsDelegate::rowFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    return font;
}

QSize SearchResultsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics metrics(rowFont());
    return {option.rect.width(), metrics.height() + 2 * verticalPadding};
}

QRect SearchResultsDelegate::lineTextRect(const QRect &row)
{
    const QRect content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // For a row 300 wide at x = 0, the text starts at 60 and is 228 wide. QRect::right() is the
    // last pixel inside, hence the + 1; a row narrower than 72 gets width 0, not a negative one.
    const int left = content.left() + numberWidth + spacing;
    return {left, content.top(), qMax(0, content.right() + 1 - left), content.height()};
}

SearchRowText::Shown SearchResultsDelegate::shownText(const QModelIndex &index, int width)
{
    const QString line = index.data(SearchResultsModel::LineContentRole).toString();
    const QPoint span = index.data(SearchResultsModel::HighlightRole).toPoint();
    const QFontMetrics metrics(rowFont());
    return SearchRowText::fit(line, span.x(), span.y(), width,
                              [&metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); });
}

void SearchResultsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view paints its rows with one painter, so font and pen must not leak into the next row.
    painter->save();
    const QRect row = option.rect;
    // The tint goes down first, so that the number and the text are drawn over it.
    if (index.data(SearchResultsModel::IsCurrentRole).toBool()) {
        QColor current = StyleKit::styleAccent();
        current.setAlphaF(0.1);
        painter->fillRect(row, current);
    }
    const QFont font = rowFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);

    painter->setPen(StyleKit::styleAccent());
    const QRect numberRect(content.left(), content.top(), numberWidth, content.height());
    painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(index.data(SearchResultsModel::LineNumberRole).toInt()));

    const QRect textRect = lineTextRect(row);
    const SearchRowText::Shown shown = shownText(index, textRect.width());
    const int start = shown.markStart;
    const int length = shown.markLength;
    // drawText() with a point takes the baseline, not the top: with top 6, height 14, font height
    // 14 and ascent 11 it is 17.
    const int baseline = textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
    int x = textRect.left();
    // Draws one piece at x and moves x past it, so pieces must come in reading order. The pen is
    // set for each piece because the match changes it.
    const auto drawPart = [&](const QString &part, bool match) {
        if (part.isEmpty())
            return;
        const int width = metrics.horizontalAdvance(part);
        if (match) {
            QColor background = StyleKit::styleAccent();
            background.setAlphaF(0.3);
            painter->fillRect(QRect(x, textRect.top(), width, textRect.height()), background);
            painter->setPen(StyleKit::styleAccent());
        } else {
            painter->setPen(option.palette.color(QPalette::Text));
        }
        painter->drawText(x, baseline, part);
        x += width;
    };
    // The mark counts within the shown text, including a leading "…", so the three pieces together
    // give back exactly that text.
    if (length > 0) {
        drawPart(shown.text.left(start), false);
        drawPart(shown.text.mid(start, length), true);
        drawPart(shown.text.mid(start + length), false);
    } else {
        drawPart(shown.text, false);
    }

    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(StyleKit::styleBorder());
        painter->drawLine(row.left() + dividerIndent, row.bottom(), row.right(), row.bottom());
    }
    painter->restore();
}
