#include "editor/HighlightingPass.h"

#include "editor/HighlightingSections.h"
#include "editor/MarkdownPatterns.h"

#include "platform/HighlightChunkCache.h"
#include "platform/HighlightPass.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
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

void paintCodeBlocks(StyleCanvas &canvas, const QVector<CodeBlockInfo> &blocks, const Request &request,
                     const Highlight &highlight, const NormalizeLanguage &normalizeLanguage)
{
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

bool insideCode(const QVector<CodeBlockInfo> &blocks, int position)
{
    const auto after = std::upper_bound(blocks.cbegin(), blocks.cend(), position,
                                        [](int p, const CodeBlockInfo &block) { return p < block.codeRange.location; });
    return after != blocks.cbegin() && position < std::prev(after)->codeRange.end();
}

// A "# comment" inside a code block is code, not a heading.
void paintMarkdown(StyleCanvas &canvas, const QString &text, const QVector<CodeBlockInfo> &blocks,
                   const VeskThemeCSS::ColorPalette &palette, bool boldFontAvailable)
{
    for (const MarkdownPatterns::PaintOp &op : MarkdownPatterns::paintOps(text)) {
        if (op.role == MarkdownPatterns::Role::heading && insideCode(blocks, op.start))
            continue;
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

// The document highlighter's runs over [from, to), made relative to `from`;
// runs that look alike where two chunks meet are one, as in one highlight of
// the whole text.
QVector<HighlightRun> documentRunsWithin(const QVector<DocumentChunk> &chunks, int from, int to)
{
    QVector<HighlightRun> runs;
    auto chunk = std::upper_bound(chunks.cbegin(), chunks.cend(), from,
                                  [](int position, const DocumentChunk &c) { return position < c.end(); });
    for (; chunk != chunks.cend() && chunk->start < to; ++chunk) {
        for (const HighlightRun &run : chunk->runs) {
            const int start = std::max(chunk->start + run.start, from);
            const int end = std::min(chunk->start + run.end(), to);
            if (end <= start)
                continue;
            HighlightRun piece = run;
            piece.start = start - from;
            piece.length = end - start;
            if (!runs.isEmpty() && runs.last().end() == piece.start && runs.last().sameLookAs(piece))
                runs.last().length += piece.length;
            else
                runs << piece;
        }
    }
    return runs;
}

// Lines longer than this are left without colours of their own: a pattern or
// the highlighter run over one takes seconds at a few megabytes, and every
// change of a block's colours lays the whole block out again.
constexpr qsizetype longestColouredLine = 10000;

// The end of the first line longer than longestColouredLine in `text` from
// `from` on (before its line end), with its start; none when there is none.
std::optional<std::pair<qsizetype, qsizetype>> longLineIn(QStringView text, qsizetype from = 0)
{
    if (text.size() - from <= longestColouredLine)
        return std::nullopt;
    for (qsizetype lineStart = from; lineStart < text.size();) {
        const qsizetype newline = text.indexOf(u'\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? text.size() : newline;
        if (lineEnd - lineStart > longestColouredLine)
            return std::pair{lineStart, lineEnd};
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

// A chunk of the document highlighter, [start, end) of whole lines, cut so
// that a long line is a chunk of its own.
qsizetype cutAtLongLine(QStringView text, qsizetype start, qsizetype end)
{
    const auto line = longLineIn(text.first(end), start);
    if (!line)
        return end;
    if (line->first > start)
        return line->first;
    return std::min(end, line->second + 1);
}

// Colours sections that follow each other as one text and splits the colours
// at the cuts (nothing reaches across a cut, so each section gets what it
// would get alone). `sections` holds their starts; `end` is where the last ends.
// Without `patterns`, only the document highlighter's colours and the text
// colour are laid (a section with a long line).
void colourSections(QVector<Section> &sections, int end, const Request &request,
                    const QVector<DocumentChunk> &chunks, const Highlight &highlight,
                    const NormalizeLanguage &normalizeLanguage, bool patterns = true)
{
    const int from = sections.first().start;
    const QString text = request.text.mid(from, end - from);
    const QVector<HighlightRun> runs = documentRunsWithin(chunks, from, end);

    StyleCanvas canvas(int(text.size()));
    for (const HighlightRun &run : runs) {
        canvas.setForeground(run.start, run.length, run.foreground);
        if (run.background.isValid())
            canvas.setBackground(run.start, run.length, run.background);
    }
    const bool markdown = request.language == QLatin1String("markdown");
    if (request.palette && markdown)
        canvas.setForeground(0, int(text.size()), request.palette->text);
    if (markdown && patterns) {
        const QVector<CodeBlockInfo> blocks = findCodeBlocks(text);
        paintCodeBlocks(canvas, blocks, request, highlight, normalizeLanguage);
        if (request.palette)
            paintMarkdown(canvas, text, blocks, *request.palette, request.boldFontAvailable);
    }
    SectionColours all;
    canvas.writeRuns(all);
    all.colorCodes = HexColorSwatches::colorCodes(text);

    auto styledRun = all.runs.cbegin();
    auto colorCode = all.colorCodes.cbegin();
    for (int i = 0; i < sections.size(); ++i) {
        const int start = sections[i].start - from;
        const int stop = (i + 1 < sections.size() ? sections[i + 1].start : end) - from;
        auto colours = std::make_shared<SectionColours>();
        colours->text = text.mid(start, stop - start);
        colours->styles = all.styles;
        colours->runs = within(all.runs, styledRun, start, stop);
        colours->colorCodes = within(all.colorCodes, colorCode, start, stop);
        sections[i].colours = std::move(colours);
    }
}

// Colours the sections of `sections` that have none yet, each row of them
// together; `end` is where the last section ends. A section with a long line
// is a row of its own, coloured without the patterns.
// Only sections in [from, to) of the list are looked at.
void colourMissing(QVector<Section> &sections, int end, const Request &request, const QVector<DocumentChunk> &chunks,
                   const Highlight &highlight, const NormalizeLanguage &normalizeLanguage, qsizetype from = 0,
                   qsizetype to = -1)
{
    if (to < 0)
        to = sections.size();
    const auto endOf = [&](qsizetype i) { return i + 1 < sections.size() ? sections[i + 1].start : end; };
    const auto holdsLongLine = [&](qsizetype i) {
        return longLineIn(QStringView(request.text).mid(sections[i].start, endOf(i) - sections[i].start)).has_value();
    };
    for (qsizetype first = from; first < to;) {
        if (sections[first].colours) {
            ++first;
            continue;
        }
        const bool patterns = !holdsLongLine(first);
        qsizetype last = first;
        while (patterns && last + 1 < to && !sections[last + 1].colours && !holdsLongLine(last + 1))
            ++last;
        QVector<Section> row = sections.mid(first, last - first + 1);
        colourSections(row, int(endOf(last)), request, chunks, highlight, normalizeLanguage, patterns);
        std::copy(row.cbegin(), row.cend(), sections.begin() + first);
        first = last + 1;
    }
}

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

// Puts a text's runs together from sections and from stretches of a previous
// result: styles numbered in the order they first appear, runs of one style
// that meet joined, so the same colours always give the same list.
class RunAssembler
{
public:
    explicit RunAssembler(Result &result) : m_result(result) {}

    void appendSection(const Section &section)
    {
        const SectionColours &colours = *section.colours;
        // Sections coloured together share their styles.
        if (colours.styles.constData() != m_localStyles) {
            m_localStyles = colours.styles.constData();
            m_local.assign(size_t(colours.styles.size()), -1);
        }
        for (StyledRun run : colours.runs) {
            run.start += section.start;
            run.style = mapped(colours.styles, run.style);
            append(run);
        }
    }

    // The runs of `source` over [from, to) of its text, moved by `shift`.
    void appendRuns(const Result &source, int from, int to, int shift) { appendRuns(source.runs, source.styles, from, to, shift); }
    void appendRuns(const QVector<StyledRun> &sourceRuns, const QVector<Style> &sourceStyles, int from, int to, int shift)
    {
        m_localStyles = nullptr;
        m_local.assign(size_t(sourceStyles.size()), -1);
        const auto first = std::upper_bound(sourceRuns.cbegin(), sourceRuns.cend(), from,
                                            [](int position, const StyledRun &run) { return position < run.start + run.length; });
        const auto last = std::lower_bound(first, sourceRuns.cend(), to,
                                           [](const StyledRun &run, int position) { return run.start < position; });
        const auto cut = [&](const StyledRun &run) {
            const int start = std::max(run.start, from);
            const int end = std::min(run.start + run.length, to);
            return StyledRun{start + shift, end - start, mapped(sourceStyles, run.style)};
        };
        if (first != last) {
            // Only the first can join the run before: the source's own runs are joined already.
            append(cut(*first));
            const qsizetype base = m_result.runs.size();
            m_result.runs.resize(base + (last - first - 1));
            StyledRun *out = m_result.runs.data() + base;
            for (auto it = first + 1; it != last; ++it)
                *out++ = cut(*it);
        }
        m_local.clear();
    }

    // What appendRuns(source, 0, to, 0) gives an empty text, taken over from
    // `source` instead of copied (it is left without runs): styles are
    // numbered by their first run, so the runs of a start of a text use the
    // first of its styles, under the same numbers.
    void takeRunsBefore(Result &source, int to)
    {
        const qsizetype count = std::lower_bound(source.runs.cbegin(), source.runs.cend(), to,
                                                 [](const StyledRun &run, int position) { return run.start < position; })
                                - source.runs.cbegin();
        QVector<StyledRun> runs = std::move(source.runs);
        runs.resize(count);
        // Once a run of the source's last style is met, none further on can
        // have a higher number: styles are numbered as they first appear, so
        // that run comes early, and most runs of a long text are not read
        // at every key.
        const int allStyles = int(source.styles.size());
        int styles = 0;
        for (auto run = runs.cbegin(); run != runs.cend() && styles < allStyles; ++run)
            styles = std::max(styles, run->style + 1);
        if (!runs.isEmpty() && runs.last().start + runs.last().length > to)
            runs.last().length = to - runs.last().start;
        m_result.runs = std::move(runs);
        m_result.styles = source.styles.mid(0, styles);
        for (int style = 0; style < styles; ++style)
            m_index.insert(keyOf(m_result.styles[style]), style);
    }

private:
    int mapped(const QVector<Style> &styles, int local)
    {
        int &style = m_local[size_t(local)];
        if (style < 0) {
            const StyleKey key = keyOf(styles[local]);
            auto found = m_index.constFind(key);
            if (found == m_index.constEnd()) {
                found = m_index.insert(key, int(m_result.styles.size()));
                m_result.styles << styles[local];
            }
            style = *found;
        }
        return style;
    }

    void append(const StyledRun &run)
    {
        if (!m_result.runs.isEmpty() && m_result.runs.last().start + m_result.runs.last().length == run.start
            && m_result.runs.last().style == run.style)
            m_result.runs.last().length += run.length;
        else
            m_result.runs << run;
    }

    Result &m_result;
    QHash<StyleKey, int> m_index;
    std::vector<int> m_local; // the current source's style numbers to the text's, -1 until met
    const Style *m_localStyles = nullptr;
};

// The swatches of the colour codes of `section`, added to the result's.
void appendSwatches(Result &result, const Request &request, const Section &section)
{
    for (HexColorSwatches::ColorCode code : section.colours->colorCodes) {
        code.start += section.start;
        result.swatches << HexColorSwatches::swatchOf(code, request.collapseHexColors, request.caret);
    }
}

void putSwatches(Result &result, const Request &request)
{
    for (const Section &section : std::as_const(result.sections))
        appendSwatches(result, request, section);
}

// The swatches of the section that holds `position` found again.
void refreshSwatchesAt(Result &result, const Request &request, int position)
{
    using HexColorSwatches::Swatch;
    const auto section = std::upper_bound(result.sections.cbegin(), result.sections.cend(), position,
                                          [](int at, const Section &s) { return at < s.start; });
    if (section == result.sections.cbegin())
        return;
    const Section &holder = *(section - 1);
    const auto startsBefore = [](const Swatch &swatch, int at) { return swatch.start < at; };
    auto swatch = std::lower_bound(result.swatches.begin(), result.swatches.end(), holder.start, startsBefore);
    for (HexColorSwatches::ColorCode code : holder.colours->colorCodes) {
        code.start += holder.start;
        if (swatch == result.swatches.end() || swatch->start != code.start)
            return; // not as the last pass left them: nothing to mend here
        *swatch++ = HexColorSwatches::swatchOf(code, request.collapseHexColors, request.caret);
    }
}

// The swatches of the sections in `window` (the text coloured again) found
// again, the last pass's before and after it taken over, moved: reading the
// colour codes of every section reads thousands of records from all over
// memory at every key. A collapsed code opens where the caret is: the
// sections the caret left and entered are found again too.
void putSwatchesAround(Result &result, const Request &request, const Result &previous, const TextRange &window,
                       int shift)
{
    using HexColorSwatches::Swatch;
    const QVector<Swatch> &old = previous.swatches;
    const auto startsBefore = [](const Swatch &swatch, int position) { return swatch.start < position; };
    const auto before = std::lower_bound(old.cbegin(), old.cend(), window.location, startsBefore);
    const auto after = std::lower_bound(before, old.cend(), window.end() - shift, startsBefore);
    result.swatches = QVector<Swatch>(old.cbegin(), before);
    const auto byStart = [](const Section &section, int position) { return section.start < position; };
    for (auto section = std::lower_bound(result.sections.cbegin(), result.sections.cend(), window.location, byStart);
         section != result.sections.cend() && section->start < window.end(); ++section)
        appendSwatches(result, request, *section);
    result.swatches.reserve(result.swatches.size() + (old.cend() - after));
    for (auto swatch = after; swatch != old.cend(); ++swatch)
        result.swatches << Swatch{swatch->start + shift, swatch->length, swatch->color};
    if (!request.collapseHexColors)
        return;
    const int oldCaret = previous.caret < window.location ? previous.caret
                         : previous.caret >= window.end() - shift ? previous.caret + shift
                                                                  : -1;
    for (const int caret : {oldCaret, request.caret}) {
        // A code ends where the caret may stand: the section before a cut too.
        for (const int position : {caret, caret - 1}) {
            if (position >= 0 && !window.contains(position))
                refreshSwatchesAt(result, request, position);
        }
    }
}

// Where the text changed since the last pass: [from, oldTo) of the old text
// became [from, to) of the new one.
struct Edit
{
    int from = 0;
    int oldTo = 0;
    int to = 0;

    int shift() const { return to - oldTo; }
};

// `changed`, when known, holds every change: the text before and after it is
// the same in both and is not compared (a megabyte twice, at every key).
Edit editBetween(const QString &before, const QString &after, std::optional<TextRange> changed)
{
    const qsizetype common = std::min(before.size(), after.size());
    const ushort *a = before.utf16();
    const ushort *b = after.utf16();
    qsizetype samePrefix = 0;
    qsizetype sameSuffix = 0;
    if (changed) {
        const TextRange range = changed->clampedTo(int(after.size()));
        samePrefix = std::min<qsizetype>(range.location, common);
        sameSuffix = std::min(after.size() - range.end(), common - samePrefix);
    }
    // Block by block first: a memory comparison runs far faster than a loop.
    constexpr qsizetype block = 4096;
    qsizetype prefix = samePrefix;
    while (prefix + block <= common && std::memcmp(a + prefix, b + prefix, block * sizeof(ushort)) == 0)
        prefix += block;
    while (prefix < common && a[prefix] == b[prefix])
        ++prefix;
    const qsizetype limit = common - prefix;
    qsizetype suffix = std::min(sameSuffix, limit);
    while (suffix + block <= limit
           && std::memcmp(a + before.size() - suffix - block, b + after.size() - suffix - block, block * sizeof(ushort)) == 0)
        suffix += block;
    while (suffix < limit && a[before.size() - suffix - 1] == b[after.size() - suffix - 1])
        ++suffix;
    return {int(prefix), int(before.size() - suffix), int(after.size() - suffix)};
}

using ChunkEnd = qsizetype (*)(QStringView text, qsizetype start);

// After an edit, the text from the chunk it touched is highlighted again in
// pieces: each ends at the first blank line this far past its start (a
// paragraph or two), or where a chunk of the last pass ended after the edit,
// whichever comes first. The next keys in the same place then highlight a
// piece again, not a whole chunk of hundreds of characters (highlight.js
// costs microseconds a character here), and the pieces meet the old chunks
// where the grammar comes back to the state it had there. A cut at any
// blank line or old cut gives what one highlight of the whole text gives.
constexpr qsizetype kPieceMinimum = 64;
// Pieces only near an edit of a few lines: a paste of pages, or a grammar
// state that changes far on (a fence opened), is highlighted in chunks, which
// cost less a character.
constexpr qsizetype kPieceReach = 2048;

qsizetype pieceEnd(QStringView text, qsizetype start, qsizetype chunkEnd)
{
    const qsizetype blank = text.indexOf(u"\n\n", start + kPieceMinimum);
    return blank >= 0 && blank + 1 < chunkEnd ? blank + 1 : chunkEnd;
}

// The first end of an old chunk, in the new text, after `start` and after
// the edit with the text around it unchanged: a cut the last pass made, still
// one.
qsizetype oldCutAfter(const QVector<DocumentChunk> &old, const Edit &edit, qsizetype start)
{
    const qsizetype from = std::max<qsizetype>(start - edit.shift(), edit.oldTo + HighlightPass::chunkLookahead);
    const auto chunk = std::upper_bound(old.cbegin(), old.cend(), from,
                                        [](qsizetype position, const DocumentChunk &c) { return position < c.end(); });
    return chunk == old.cend() ? -1 : chunk->end() + edit.shift();
}

qsizetype wholeText(QStringView text, qsizetype)
{
    return text.size();
}

// The document highlighter's chunks over the text: the previous pass's before
// the edit (those whose end, and the text read to place it, lie before it),
// the text from there highlighted again (in pieces near the edit) until a
// piece ends where an old chunk began, after the edit, that starts in the
// same grammar state, then the old ones moved. States only one engine knows
// are not resumed from a previous pass. `recoloured`: where the chunks were
// highlighted again; `replaced`: the old chunks those took the place of.
// False when the highlighter gave nothing.
bool highlightChunks(const Request &request, const Result *previous, Result *owner, const Edit &edit,
                     const HighlightChunk &highlight, ChunkEnd chunkEnd, QVector<DocumentChunk> &chunks,
                     QVector<DocumentChunk> &replaced, TextRange &recoloured)
{
    const QString &text = request.text;
    // The last pass's chunks before the edit are kept, and `old` holds the
    // ones from there on. Held by the request alone, the last pass gives its
    // chunks away: those kept stay where they are, not copied or moved one
    // by one (thousands in a long text, on every pass).
    QVector<DocumentChunk> all = owner ? std::exchange(owner->chunks, {})
                                       : previous ? previous->chunks : QVector<DocumentChunk>();
    qsizetype kept = std::lower_bound(all.cbegin(), all.cend(), edit.from,
                                      [](const DocumentChunk &chunk, int position) {
                                          return chunk.end() + HighlightPass::chunkLookahead < position;
                                      })
                     - all.cbegin();
    while (kept > 0 && !HighlightChunkCache::isShared(all.at(kept - 1).endState))
        --kept;
    int start = kept > 0 ? all.at(kept - 1).end() : 0;
    QString state = kept > 0 ? all.at(kept - 1).endState : QString();
    QVector<DocumentChunk> old;
    if (owner) {
        old.reserve(all.size() - kept);
        std::move(all.begin() + kept, all.end(), std::back_inserter(old));
        const qsizetype capacity = all.size() + 8;
        all.resize(kept);
        all.reserve(capacity);
        chunks = std::move(all);
    } else {
        old = all.mid(kept);
        chunks = all.mid(0, kept);
    }
    // A moved chunk keeps its place: the searches below read only places,
    // and the states of chunks after the edit, none of them moved.
    recoloured.location = start;
    const int shift = edit.shift();
    while (start < text.size()) {
        if (start >= edit.to + HighlightPass::chunkLookahead && HighlightChunkCache::isShared(state)) {
            const auto found = std::lower_bound(old.cbegin(), old.cend(), start - shift,
                                                [](const DocumentChunk &chunk, int position) { return chunk.start < position; });
            if (found != old.cend() && found->start == start - shift && found->startState == state) {
                const qsizetype from = found - old.cbegin();
                replaced = old.mid(0, from);
                if (owner)
                    std::move(old.begin() + from, old.end(), std::back_inserter(chunks));
                else
                    chunks.append(old.mid(from));
                for (auto moved = chunks.begin() + (chunks.size() - (old.size() - from)); moved != chunks.end(); ++moved)
                    moved->start += shift;
                recoloured.length = start - recoloured.location;
                return true;
            }
        }
        qsizetype cut = chunkEnd(text, start);
        if (previous && chunkEnd != &wholeText) {
            const qsizetype oldCut = oldCutAfter(old, edit, start);
            if (oldCut > start)
                cut = std::min(cut, oldCut);
            if (edit.to - edit.from <= kPieceReach && start < edit.to + kPieceReach)
                cut = pieceEnd(text, start, cut);
        }
        const int end = int(cutAtLongLine(text, start, cut));
        if (longLineIn(QStringView(text).mid(start, end - start))) {
            // Left uncoloured; the grammar goes on after it as it was before.
            chunks << DocumentChunk{start, end - start, state, state, {}};
            start = end;
            continue;
        }
        std::optional<HighlightedChunk> coloured = highlight(text.mid(start, end - start), request.language, state);
        if (!coloured || coloured->coloured.text.size() != end - start)
            return false;
        chunks << DocumentChunk{start, end - start, state, coloured->endState, std::move(coloured->coloured.runs)};
        state = coloured->endState;
        start = end;
    }
    replaced = std::move(old);
    recoloured.length = start - recoloured.location;
    return true;
}

// Whether a line the edit touched, in `text` before or after it, starts with
// a fence: fences pair over the whole text, so such an edit can move code
// blocks and cuts anywhere after it.
bool touchesFenceLine(const QString &text, int from, int to)
{
    int lineStart = from > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), from - 1)) + 1 : 0;
    for (;;) {
        if (QStringView(text).mid(lineStart, 3) == QLatin1String("```"))
            return true;
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0 || lineEnd + 1 > to)
            return false;
        lineStart = int(lineEnd) + 1;
    }
}

// Where the document highlighter's colours or the text changed: the edit,
// widened to where the chunks highlighted again (`recoloured`) give runs
// other than the old ones before and after it.
TextRange changedColours(const QVector<DocumentChunk> &chunks, const QVector<DocumentChunk> &oldChunks,
                         const Edit &edit, const TextRange &recoloured)
{
    const int shift = edit.shift();
    const int from = std::min(recoloured.location, edit.from);
    const int to = std::max(recoloured.end(), edit.to);
    const QVector<HighlightRun> now = documentRunsWithin(chunks, from, to);
    const QVector<HighlightRun> before = documentRunsWithin(oldChunks, from, to - shift);
    int changedFrom = edit.from;
    for (qsizetype i = 0; i < now.size() && i < before.size(); ++i) {
        if (!(now[i] == before[i]) || from + now[i].end() > edit.from) {
            changedFrom = std::min(changedFrom, from + now[i].start);
            break;
        }
    }
    int changedTo = edit.to;
    for (qsizetype i = now.size() - 1, j = before.size() - 1; i >= 0 && j >= 0; --i, --j) {
        if (now[i].length != before[j].length || now[i].start != before[j].start + shift
            || !now[i].sameLookAs(before[j]) || from + now[i].start < edit.to) {
            changedTo = std::max(changedTo, from + now[i].end());
            break;
        }
    }
    return {changedFrom, changedTo - changedFrom};
}

// Every section coloured again, the cuts found over the whole text, or taken
// from the previous pass where it had the same section before `dirty` (what
// the edit and the highlighter's changed colours cover) or after it, moved.
void colourEverySection(Result &result, const Request &request, const Result *previous, const Edit &edit,
                        const TextRange &dirty, const Highlight &highlight, const NormalizeLanguage &normalizeLanguage)
{
    const QString &text = request.text;
    const bool sectioned = request.language == QLatin1String("markdown") && request.inSections;
    const QVector<int> ends = sectioned && !result.otherLineEnds ? HighlightingSections::sectionEnds(text)
                                                                 : QVector<int>{int(text.size())};
    const QVector<Section> old = previous && request.inSections ? previous->sections : QVector<Section>();
    const auto byStart = [](const Section &section, int position) { return section.start < position; };
    const auto find = [&](int start, int end) -> std::shared_ptr<const SectionColours> {
        int shift = 0;
        if (start >= dirty.end())
            shift = edit.shift();
        else if (end > dirty.location)
            return nullptr;
        const auto it = std::lower_bound(old.cbegin(), old.cend(), start - shift, byStart);
        if (it != old.cend() && it->start == start - shift && it->end() == end - shift)
            return it->colours;
        return nullptr;
    };
    int start = 0;
    for (const int end : ends) {
        result.sections << Section{start, find(start, end)};
        start = end;
    }
    colourMissing(result.sections, int(text.size()), request, result.chunks, highlight, normalizeLanguage);
    RunAssembler assembler(result);
    for (const Section &section : std::as_const(result.sections))
        assembler.appendSection(section);
}

// The cuts of `text` from the cut `from` to `to`, as if the text ended
// there; the last is `to`.
QVector<int> sectionEndsWithin(const QString &text, int from, int to)
{
    QVector<int> ends = HighlightingSections::sectionEnds(text.mid(from, to - from));
    for (int &end : ends)
        end += from;
    return ends;
}

// The sections after an edit that changed nothing of the text's fences:
// the cuts are found again from the last cut before `dirty` (what the edit and
// the chunks highlighted again cover) until one after it where the old text
// had a cut too (from a cut on, the cuts depend only on the text after it);
// sections before and after are the previous pass's, the runs theirs too.
TextRange colourAroundEdit(Result &result, const Request &request, const Result &previous, Result *owner,
                           const Edit &edit, const TextRange &dirty, const Highlight &highlight,
                           const NormalizeLanguage &normalizeLanguage)
{
    const QString &text = request.text;
    const QVector<Section> &old = previous.sections;
    const int shift = edit.shift();
    const auto byStart = [](const Section &section, int position) { return section.start < position; };
    auto first = std::lower_bound(old.cbegin(), old.cend(), dirty.location, byStart);
    if (first != old.cbegin())
        --first;
    const int restart = first->start;

    // Old sections that may come back moved start in the unchanged text after
    // `dirty`; the cuts are looked for over a growing stretch of them.
    const auto candidates = std::lower_bound(old.cbegin(), old.cend(), dirty.end() - shift, byStart);
    QVector<int> ends;
    auto resume = old.cend();
    for (qsizetype span = 1;; span *= 4) {
        const auto limit = candidates + std::min(span, qsizetype(old.cend() - candidates));
        const int to = limit == old.cend() ? int(text.size()) : limit->start + shift;
        ends = sectionEndsWithin(text, restart, to);
        for (qsizetype i = 0; i + 1 < ends.size(); ++i) {
            if (ends[i] < dirty.end())
                continue;
            const auto same = std::lower_bound(candidates, limit, ends[i] - shift, byStart);
            if (same != limit && same->start == ends[i] - shift) {
                ends.resize(i + 1);
                resume = same;
                break;
            }
        }
        if (resume != old.cend() || limit == old.cend())
            break;
    }

    QVector<Section> sectionsBetween;
    int start = restart;
    auto kept = first;
    for (const int end : std::as_const(ends)) {
        std::shared_ptr<const SectionColours> colours;
        if (end <= dirty.location) {
            kept = std::lower_bound(kept, old.cend(), start, byStart);
            if (kept != old.cend() && kept->start == start && kept->end() == end)
                colours = kept->colours;
        } else if (start >= dirty.end()) {
            const auto moved = std::lower_bound(candidates, old.cend(), start - shift, byStart);
            if (moved != old.cend() && moved->start == start - shift && moved->end() == end - shift)
                colours = moved->colours;
        }
        sectionsBetween << Section{start, std::move(colours)};
        start = end;
    }
    const qsizetype windowStart = first - old.cbegin();
    const qsizetype resumeIndex = resume - old.cbegin();
    const int resumeStart = resume != old.cend() ? resume->start : -1;
    if (owner) {
        // The last pass is no one else's: its list of sections becomes this
        // one's, the window put in place of what it replaces, instead of
        // copying every section (thousands in a long text) on every pass.
        QVector<Section> sections = std::move(owner->sections);
        sections.remove(windowStart, resumeIndex - windowStart);
        sections.insert(windowStart, sectionsBetween.size(), Section());
        std::move(sectionsBetween.begin(), sectionsBetween.end(), sections.begin() + windowStart);
        if (shift != 0) {
            for (auto it = sections.begin() + windowStart + sectionsBetween.size(); it != sections.end(); ++it)
                it->start += shift;
        }
        result.sections = std::move(sections);
    } else {
        result.sections = old.mid(0, windowStart);
        result.sections += sectionsBetween;
        for (auto it = resume; it != old.cend(); ++it)
            result.sections << Section{it->start + shift, it->colours};
    }
    const qsizetype windowEnd = windowStart + sectionsBetween.size();
    // What was coloured again, in the text as it is now.
    const int windowTo = resumeStart >= 0 ? resumeStart + shift : int(text.size());
    const TextRange window{restart, windowTo - restart};
    // Only the window's sections can lack colours: the others are the last pass's.
    colourMissing(result.sections, int(text.size()), request, result.chunks, highlight, normalizeLanguage,
                  windowStart, windowEnd);

    RunAssembler assembler(result);
    if (owner) {
        // The runs after the window are read after the ones before it are
        // taken over: they are kept aside first (few when typing at the end).
        QVector<StyledRun> after;
        if (resumeStart >= 0) {
            const auto from = std::upper_bound(owner->runs.cbegin(), owner->runs.cend(), resumeStart,
                                               [](int position, const StyledRun &run) { return position < run.start + run.length; });
            after = QVector<StyledRun>(from, owner->runs.cend());
        }
        assembler.takeRunsBefore(*owner, restart);
        for (qsizetype i = windowStart; i < windowEnd; ++i)
            assembler.appendSection(result.sections[i]);
        if (resumeStart >= 0)
            assembler.appendRuns(after, previous.styles, resumeStart, int(previous.text.size()), shift);
        return window;
    }
    result.runs.reserve(previous.runs.size() + 64);
    assembler.appendRuns(previous, 0, restart, 0);
    for (qsizetype i = windowStart; i < windowEnd; ++i)
        assembler.appendSection(result.sections[i]);
    if (resumeStart >= 0)
        assembler.appendRuns(previous, resumeStart, int(previous.text.size()), shift);
    return window;
}

Result runPass(const Request &request, const Highlight &highlight, const HighlightChunk &highlightDocument,
               ChunkEnd chunkEnd, const NormalizeLanguage &normalizeLanguage)
{
    Result result;
    const QString &text = request.text;
    if (text.isEmpty())
        return result;
    const Result *previous = request.previous && request.previous->valid
                                     && request.previous->language == request.language
                                 ? request.previous.get()
                                 : nullptr;
    const Edit edit = previous ? editBetween(previous->text, text, request.changed) : Edit{0, 0, int(text.size())};
    // Held by the request alone, the last pass may give its lists away.
    Result *owner = previous && request.previous.use_count() == 1 ? const_cast<Result *>(previous) : nullptr;
    TextRange recoloured;
    // The last pass's chunks that those highlighted again replace.
    QVector<DocumentChunk> replaced;
    if (!highlightChunks(request, previous, owner, edit, highlightDocument, chunkEnd, result.chunks, replaced,
                         recoloured)) {
        result.chunks.clear();
        return result;
    }
    result.valid = true;
    result.text = text;
    result.caret = request.caret;
    result.language = request.language;
    result.otherLineEnds = previous && !previous->otherLineEnds
                               ? HighlightingSections::hasOtherLineEnds(QStringView(text).mid(edit.from, edit.to - edit.from))
                               : HighlightingSections::hasOtherLineEnds(text);

    const TextRange dirty = previous ? changedColours(result.chunks, replaced, edit, recoloured)
                                     : TextRange{0, int(text.size())};
    const bool aroundEdit = previous && request.inSections && request.language == QLatin1String("markdown")
                            && !result.otherLineEnds && !previous->otherLineEnds && !previous->sections.isEmpty()
                            && !touchesFenceLine(previous->text, edit.from, edit.oldTo)
                            && !touchesFenceLine(text, edit.from, edit.to);
    if (aroundEdit) {
        const TextRange window = colourAroundEdit(result, request, *previous, owner, edit, dirty, highlight,
                                                  normalizeLanguage);
        putSwatchesAround(result, request, *previous, window, edit.shift());
    } else {
        colourEverySection(result, request, previous, edit, dirty, highlight, normalizeLanguage);
        putSwatches(result, request);
    }

    if (request.palette)
        result.typingColor = request.palette->text;
    else if (!result.chunks.first().runs.isEmpty() && result.chunks.first().runs.first().foreground.isValid())
        result.typingColor = result.chunks.first().runs.first().foreground;
    return result;
}

} // namespace

Result run(const Request &request, const Highlight &highlight, const HighlightChunk &highlightDocument,
           const NormalizeLanguage &normalizeLanguage)
{
    return runPass(request, highlight, highlightDocument, &HighlightPass::nextChunkEnd, normalizeLanguage);
}

Result run(const Request &request, const Highlight &highlight, const NormalizeLanguage &normalizeLanguage)
{
    const HighlightChunk whole = [&highlight](const QString &text, const QString &language,
                                              const QString &) -> std::optional<HighlightedChunk> {
        std::optional<HighlightedText> coloured = highlight(text, language);
        if (!coloured)
            return std::nullopt;
        return HighlightedChunk{std::move(*coloured), QString()};
    };
    return runPass(request, highlight, whole, &wholeText, normalizeLanguage);
}

} // namespace HighlightingPass
