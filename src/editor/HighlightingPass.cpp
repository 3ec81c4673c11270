#include "editor/HighlightingPass.h"

#include "editor/HighlightingSections.h"
#include "editor/MarkdownPatterns.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace HighlightingPass {
namespace {

// Per code unit: indices into a colour table (0: none) and font flags. Later
// paintings replace earlier ones attribute by attribute, as attributes of a
// text storage would.
class StyleCanvas
{
public:
    enum Flag : quint8 { bold = 1, italic = 2, strike = 4 };

    explicit StyleCanvas(int length)
        : m_foreground(size_t(length), 0)
        , m_background(size_t(length), 0)
        , m_flags(size_t(length), 0)
        , m_colors{QColor()}
    {
    }

    int length() const { return int(m_flags.size()); }

    void setForeground(int start, int length, const QColor &color) { fill(m_foreground, start, length, colorIndex(color)); }
    void setBackground(int start, int length, const QColor &color) { fill(m_background, start, length, colorIndex(color)); }
    void setFontFlags(int start, int length, bool isBold, bool isItalic)
    {
        if (!clip(start, length))
            return;
        for (int i = start; i < start + length; ++i)
            m_flags[size_t(i)] = quint8((m_flags[size_t(i)] & strike) | (isBold ? bold : 0) | (isItalic ? italic : 0));
    }
    void setStrikethrough(int start, int length)
    {
        if (!clip(start, length))
            return;
        for (int i = start; i < start + length; ++i)
            m_flags[size_t(i)] |= strike;
    }

    void writeRuns(SectionColours &result) const
    {
        QHash<quint64, int> styleIndex;
        const auto keyAt = [this](size_t i) {
            return quint64(m_foreground[i]) | quint64(m_background[i]) << 16 | quint64(m_flags[i]) << 32;
        };
        size_t i = 0;
        const size_t size = m_flags.size();
        while (i < size) {
            const quint64 key = keyAt(i);
            size_t end = i + 1;
            while (end < size && keyAt(end) == key)
                ++end;
            if (key != 0) {
                auto found = styleIndex.constFind(key);
                if (found == styleIndex.constEnd()) {
                    Style style{m_colors[m_foreground[i]], m_colors[m_background[i]], bool(m_flags[i] & bold),
                                bool(m_flags[i] & italic), bool(m_flags[i] & strike)};
                    found = styleIndex.insert(key, int(result.styles.size()));
                    result.styles << style;
                }
                result.runs << StyledRun{int(i), int(end - i), *found};
            }
            i = end;
        }
    }

private:
    bool clip(int &start, int &length) const
    {
        if (start < 0 || length <= 0 || start + length > this->length())
            return false;
        return true;
    }

    quint16 colorIndex(const QColor &color)
    {
        if (!color.isValid())
            return 0;
        const quint64 key = color.rgba64();
        auto found = m_colorIndex.constFind(key);
        if (found != m_colorIndex.constEnd())
            return *found;
        if (m_colors.size() >= 0xFFFF)
            return 0;
        const auto index = quint16(m_colors.size());
        m_colors << color;
        m_colorIndex.insert(key, index);
        return index;
    }

    void fill(std::vector<quint16> &plane, int start, int length, quint16 value)
    {
        if (!clip(start, length))
            return;
        std::fill(plane.begin() + start, plane.begin() + start + length, value);
    }

    std::vector<quint16> m_foreground;
    std::vector<quint16> m_background;
    std::vector<quint8> m_flags;
    QVector<QColor> m_colors;
    QHash<quint64, quint16> m_colorIndex;
};

QColor roleColor(const VeskThemeCSS::ColorPalette &palette, MarkdownPatterns::Role role)
{
    using MarkdownPatterns::Role;
    switch (role) {
    case Role::heading: return palette.heading;
    case Role::bold: return palette.bold;
    case Role::italic: return palette.italic;
    case Role::code: return palette.code;
    case Role::link: return palette.link;
    case Role::listMarker: return palette.listMarker;
    case Role::blockquote: return palette.blockquote;
    case Role::keyword: return palette.keyword;
    case Role::string: return palette.string;
    case Role::comment: return palette.comment;
    case Role::special: return palette.special;
    }
    return palette.text;
}

const QColor &plainCodeColor()
{
    static const QColor color = QColor::fromRgbF(0.6f, 0.65f, 0.75f);
    return color;
}

bool isNeverHighlighted(const QString &language)
{
    const QString lower = language.toLower();
    return lower == QLatin1String("mermaid") || lower == QLatin1String("dataview") || lower == QLatin1String("query");
}

void paintCodeBlocks(StyleCanvas &canvas, const QString &text, const Request &request, const Highlight &highlight,
                     const NormalizeLanguage &normalizeLanguage)
{
    const QVector<CodeBlockInfo> blocks = findCodeBlocks(text);
    const QColor codeColor = request.palette ? request.palette->code : plainCodeColor();
    for (const CodeBlockInfo &block : blocks) {
        if (block.codeRange.end() <= canvas.length())
            canvas.setForeground(block.codeRange.location, block.codeRange.length, codeColor);
    }
    for (const CodeBlockInfo &block : blocks) {
        if (block.language.isEmpty() || isNeverHighlighted(block.language))
            continue;
        const QString language = normalizeLanguage(block.language);
        if (language == QLatin1String("markdown"))
            continue;
        const std::optional<HighlightedText> coloured = highlight(block.code, language);
        if (!coloured || coloured->text.size() != block.codeRange.length)
            continue;
        for (const HighlightRun &run : coloured->runs) {
            const int start = block.codeRange.location + run.start;
            if (start + run.length > canvas.length())
                continue;
            canvas.setForeground(start, run.length, run.foreground);
            if (run.background.isValid())
                canvas.setBackground(start, run.length, run.background);
            canvas.setFontFlags(start, run.length, run.bold, run.italic);
        }
    }
}

void paintMarkdown(StyleCanvas &canvas, const QString &text, const VeskThemeCSS::ColorPalette &palette, bool boldFontAvailable)
{
    for (const MarkdownPatterns::PaintOp &op : MarkdownPatterns::paintOps(text)) {
        canvas.setForeground(op.start, op.length, roleColor(palette, op.role));
        if (op.boldFont)
            canvas.setFontFlags(op.start, op.length, boldFontAvailable, false);
        if (op.strikethrough)
            canvas.setStrikethrough(op.start, op.length);
    }
}

// The fence lengths (3 to 6) some line starts with: a bit for each, since
// a search for fences no line starts with would look through the whole text.
int fencesAtLineStarts(const QString &text)
{
    int fences = 0;
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype ticks = 0;
        while (lineStart + ticks < text.size() && text.at(lineStart + ticks) == QLatin1Char('`'))
            ++ticks;
        if (ticks >= 3 && ticks <= 6)
            fences |= 1 << ticks;
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart + ticks);
        lineStart = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    return fences;
}

// Every match of the search for blocks fenced by `fence` backticks.
template<typename Visit>
void forEachFenceMatch(const QString &text, int fence, Visit visit)
{
    // Compiled once per thread and fence (a pass searches every section).
    thread_local const auto expressions = [] {
        std::array<QRegularExpression, 7> list;
        for (int length = 3; length <= 6; ++length) {
            const QString ticks(length, QLatin1Char('`'));
            list[size_t(length)] = QRegularExpression(
                QStringLiteral("(?:^|\\n)") + ticks
                + QStringLiteral("(?!`)(\\w*)(?:\\r\\n|\\r|\\n)([\\s\\S]*?)(?:\\r\\n|\\r|\\n)") + ticks
                + QStringLiteral("(?!`)"));
        }
        return list;
    }();
    auto matches = expressions[size_t(fence)].globalMatch(text);
    while (matches.hasNext())
        visit(matches.next());
}

} // namespace

QVector<CodeBlockInfo> findCodeBlocks(const QString &text)
{
    QVector<CodeBlockInfo> blocks;
    QVector<TextRange> taken;
    const int fences = fencesAtLineStarts(text);
    for (int fence : {6, 5, 4, 3}) {
        if (!(fences & 1 << fence))
            continue;
        forEachFenceMatch(text, fence, [&](const QRegularExpressionMatch &match) {
            const TextRange whole{int(match.capturedStart(0)), int(match.capturedLength(0))};
            const bool overlaps = std::any_of(taken.cbegin(), taken.cend(), [&whole](const TextRange &other) {
                return std::min(whole.end(), other.end()) - std::max(whole.location, other.location) > 0;
            });
            if (overlaps || match.capturedStart(2) < 0)
                return;
            taken << whole;
            blocks << CodeBlockInfo{match.captured(1), {int(match.capturedStart(2)), int(match.capturedLength(2))},
                                    match.captured(2)};
        });
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const CodeBlockInfo &a, const CodeBlockInfo &b) {
        return a.codeRange.location < b.codeRange.location;
    });
    return blocks;
}

QVector<TextRange> fenceMatches(const QString &text)
{
    QVector<TextRange> ranges;
    const int fences = fencesAtLineStarts(text);
    for (int fence : {6, 5, 4, 3}) {
        if (!(fences & 1 << fence))
            continue;
        forEachFenceMatch(text, fence, [&](const QRegularExpressionMatch &match) {
            // The line end a match starts with belongs to the line before.
            const int start = int(match.capturedStart(0));
            const int skip = text.at(start) == QLatin1Char('\n') ? 1 : 0;
            ranges << TextRange{start + skip, int(match.capturedLength(0)) - skip};
        });
    }
    return ranges;
}

namespace {

// The items of sorted, non-overlapping `items` that meet [from, to), from
// `first` on, cut to it and made relative to `from`.
template<typename Item>
QVector<Item> within(const QVector<Item> &items, typename QVector<Item>::const_iterator &first, int from, int to)
{
    QVector<Item> result;
    while (first != items.cend() && first->start + first->length <= from)
        ++first;
    for (auto it = first; it != items.cend() && it->start < to; ++it) {
        Item item = *it;
        item.start = std::max(it->start, from) - from;
        item.length = std::min(it->start + it->length, to) - from - item.start;
        result << item;
    }
    return result;
}

// Colours sections that follow each other as one text and splits the colours
// at the cuts (nothing reaches across a cut, so each section gets what it
// would get alone). `sections` holds their starts; `end` is where the last ends.
void colourSections(QVector<Section> &sections, int end, const Request &request,
                    const QVector<HighlightRun> &documentRuns, const Highlight &highlight,
                    const NormalizeLanguage &normalizeLanguage)
{
    const int from = sections.first().start;
    const QString text = request.text.mid(from, end - from);
    auto first = documentRuns.cbegin();
    const QVector<HighlightRun> runs = within(documentRuns, first, from, end);

    StyleCanvas canvas(int(text.size()));
    for (const HighlightRun &run : runs) {
        canvas.setForeground(run.start, run.length, run.foreground);
        if (run.background.isValid())
            canvas.setBackground(run.start, run.length, run.background);
    }
    const bool markdown = request.language == QLatin1String("markdown");
    if (request.palette && markdown)
        canvas.setForeground(0, int(text.size()), request.palette->text);
    if (markdown) {
        paintCodeBlocks(canvas, text, request, highlight, normalizeLanguage);
        if (request.palette)
            paintMarkdown(canvas, text, *request.palette, request.boldFontAvailable);
    }
    SectionColours all;
    canvas.writeRuns(all);
    all.colorCodes = HexColorSwatches::colorCodes(text);

    auto documentRun = runs.cbegin();
    auto styledRun = all.runs.cbegin();
    auto colorCode = all.colorCodes.cbegin();
    for (int i = 0; i < sections.size(); ++i) {
        const int start = sections[i].start - from;
        const int stop = (i + 1 < sections.size() ? sections[i + 1].start : end) - from;
        auto colours = std::make_shared<SectionColours>();
        colours->text = text.mid(start, stop - start);
        colours->documentRuns = within(runs, documentRun, start, stop);
        colours->styles = all.styles;
        colours->runs = within(all.runs, styledRun, start, stop);
        colours->colorCodes = within(all.colorCodes, colorCode, start, stop);
        sections[i].colours = std::move(colours);
    }
}

// The previous pass's sections by start, to find one again at its old place
// or moved by the change of the text's length.
class PreviousSections
{
public:
    PreviousSections(const Request &request, int textLength)
    {
        if (request.previous && request.inSections) {
            m_sections = request.previous->sections;
            m_delta = textLength - (m_sections.isEmpty() ? 0 : m_sections.last().end());
        }
    }

    // The colours of the section of `text` at [start, end), whose document
    // runs start at `runs` (and go on as long as they start before `end`).
    std::shared_ptr<const SectionColours> find(const QString &text, int start, int end,
                                               QVector<HighlightRun>::const_iterator runs,
                                               QVector<HighlightRun>::const_iterator runsEnd) const
    {
        const QStringView sectionText = QStringView(text).mid(start, end - start);
        for (int at : {start, start - m_delta}) {
            const auto it = std::lower_bound(m_sections.cbegin(), m_sections.cend(), at,
                                             [](const Section &section, int position) { return section.start < position; });
            if (it != m_sections.cend() && it->start == at && it->colours->text == sectionText
                && sameRuns(it->colours->documentRuns, runs, runsEnd, start, end))
                return it->colours;
        }
        return nullptr;
    }

private:
    // Whether `kept` are the runs from `runs` on over [start, end), made relative.
    static bool sameRuns(const QVector<HighlightRun> &kept, QVector<HighlightRun>::const_iterator runs,
                         QVector<HighlightRun>::const_iterator runsEnd, int start, int end)
    {
        for (const HighlightRun &run : kept) {
            if (runs == runsEnd || runs->start >= end)
                return false;
            const int from = std::max(runs->start, start);
            if (run.start != from - start || run.length != std::min(runs->end(), end) - from || !run.sameLookAs(*runs))
                return false;
            ++runs;
        }
        return runs == runsEnd || runs->start >= end;
    }

private:
    QVector<Section> m_sections;
    int m_delta = 0;
};

struct StyleKey
{
    quint64 foreground;
    quint64 background;
    quint8 flags;
    bool operator==(const StyleKey &) const = default;
};

size_t qHash(const StyleKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.foreground, key.background, key.flags);
}

StyleKey keyOf(const Style &style)
{
    const auto colorKey = [](const QColor &color) {
        return color.isValid() ? quint64(color.rgba64()) ^ (quint64(color.spec()) << 60) : ~quint64(0);
    };
    return {colorKey(style.foreground), colorKey(style.background),
            quint8(int(style.bold) | int(style.italic) << 1 | int(style.strikethrough) << 2)};
}

// The sections' runs and swatches as one text's: styles numbered in the order
// they first appear, runs of one style that meet at a cut joined.
void putTogether(Result &result, const Request &request)
{
    QHash<StyleKey, int> styleIndex;
    QVector<int> local; // a section's style numbers to the text's, -1 until met
    const Style *localStyles = nullptr; // sections coloured together share their styles
    for (const Section &section : std::as_const(result.sections)) {
        const SectionColours &colours = *section.colours;
        if (colours.styles.constData() != localStyles) {
            localStyles = colours.styles.constData();
            local.fill(-1, colours.styles.size());
        }
        for (StyledRun run : colours.runs) {
            int &style = local[run.style];
            if (style < 0) {
                const StyleKey key = keyOf(colours.styles[run.style]);
                auto found = styleIndex.constFind(key);
                if (found == styleIndex.constEnd()) {
                    found = styleIndex.insert(key, int(result.styles.size()));
                    result.styles << colours.styles[run.style];
                }
                style = *found;
            }
            run.start += section.start;
            run.style = style;
            if (!result.runs.isEmpty() && result.runs.last().start + result.runs.last().length == run.start
                && result.runs.last().style == run.style)
                result.runs.last().length += run.length;
            else
                result.runs << run;
        }
        for (HexColorSwatches::ColorCode code : colours.colorCodes) {
            code.start += section.start;
            result.swatches << HexColorSwatches::swatchOf(code, request.collapseHexColors, request.caret);
        }
    }
}

} // namespace

Result run(const Request &request, const Highlight &highlight, const NormalizeLanguage &normalizeLanguage)
{
    Result result;
    const QString &text = request.text;
    if (text.isEmpty())
        return result;
    const std::optional<HighlightedText> coloured = highlight(text, request.language);
    if (!coloured || coloured->text.size() != text.size())
        return result;
    result.valid = true;

    const bool markdown = request.language == QLatin1String("markdown");
    const QVector<int> ends = markdown && request.inSections ? HighlightingSections::sectionEnds(text)
                                                             : QVector<int>{int(text.size())};
    const PreviousSections previous(request, int(text.size()));
    auto documentRun = coloured->runs.cbegin();
    QVector<Section> missing; // sections not met before, in a row
    int start = 0;
    for (const int end : ends) {
        while (documentRun != coloured->runs.cend() && documentRun->end() <= start)
            ++documentRun;
        auto colours = previous.find(text, start, end, documentRun, coloured->runs.cend());
        if (colours) {
            if (!missing.isEmpty()) {
                colourSections(missing, start, request, coloured->runs, highlight, normalizeLanguage);
                result.sections += missing;
                missing.clear();
            }
            result.sections << Section{start, std::move(colours)};
        } else {
            missing << Section{start, nullptr};
        }
        start = end;
    }
    if (!missing.isEmpty()) {
        colourSections(missing, start, request, coloured->runs, highlight, normalizeLanguage);
        result.sections += missing;
    }
    putTogether(result, request);

    if (request.palette)
        result.typingColor = request.palette->text;
    else if (!coloured->runs.isEmpty() && coloured->runs.first().foreground.isValid())
        result.typingColor = coloured->runs.first().foreground;
    return result;
}

} // namespace HighlightingPass
