// ExportSettings::selectedPageIndices: the page-range text of the export
// dialog ("1-3, 5, 7-9") to the pages kept.

#include "export/settings/ExportSettings.h"

#include "platform/TextTrim.h"

#include <limits>

namespace {

// Blanks around an item: the Unicode space separators and tab. Line breaks
// stay, so an item that holds one is not a number.
bool isItemBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// One or more ASCII digits after at most one "+", within 64 bits. Nothing
// else may stand in a number: no blank, no second sign, no other digit script.
std::optional<int64_t> pageNumber(QStringView text)
{
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const int digit = u - u'0';
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Adds the pages first...last (1-based, inclusive) after clamping them to the
// document; a range that is reversed or lies outside the document adds
// nothing, and a huge end costs no more than the document's pages.
void addPages(std::set<int64_t> &pages, int64_t first, int64_t last, int64_t pageCount)
{
    const int64_t start = std::max<int64_t>(first, 1);
    const int64_t end = std::min(last, pageCount);
    for (int64_t page = start; page <= end; ++page)
        pages.insert(page - 1);
}

} // namespace

std::optional<std::set<int64_t>> ExportSettings::selectedPageIndices(int64_t pageCount) const
{
    if (!pageRange || pageRange->isEmpty())
        return std::nullopt;

    std::set<int64_t> pages;
    for (const QStringView rawItem : QStringView(*pageRange).split(QLatin1Char(','))) {
        const QStringView item = trimmedBy(rawItem, isItemBlank);
        if (item.contains(QLatin1Char('-'))) {
            // Unreadable pieces drop out before counting, so "1--3" is 1 to 3
            // while "1-2-3", "-3" and "3-" are skipped.
            std::vector<int64_t> numbers;
            for (const QStringView piece : item.split(QLatin1Char('-'))) {
                if (const std::optional<int64_t> number = pageNumber(piece))
                    numbers.push_back(*number);
            }
            if (numbers.size() == 2)
                addPages(pages, numbers[0], numbers[1], pageCount);
            continue;
        }
        if (const std::optional<int64_t> number = pageNumber(item)) {
            if (*number >= 1 && *number <= pageCount)
                pages.insert(*number - 1);
        }
    }
    if (pages.empty())
        return std::nullopt;
    return pages;
}
