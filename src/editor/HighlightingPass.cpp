#include "editor/HighlightingPass.h"

#include "editor/MarkdownPatterns.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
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

    void writeRuns(Result &result) const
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

} // namespace

QVector<CodeBlockInfo> findCodeBlocks(const QString &text)
{
    QVector<CodeBlockInfo> blocks;
    QVector<TextRange> taken;
    for (int fence : {6, 5, 4, 3}) {
        const QString ticks(fence, QLatin1Char('`'));
        const QRegularExpression expression(QStringLiteral("(?:^|\\n)") + ticks
                                            + QStringLiteral("(?!`)(\\w*)(?:\\r\\n|\\r|\\n)([\\s\\S]*?)(?:\\r\\n|\\r|\\n)")
                                            + ticks + QStringLiteral("(?!`)"));
        if (!expression.isValid() || !text.contains(ticks))
            continue;
        auto matches = expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const TextRange whole{int(match.capturedStart(0)), int(match.capturedLength(0))};
            const bool overlaps = std::any_of(taken.cbegin(), taken.cend(), [&whole](const TextRange &other) {
                return std::min(whole.end(), other.end()) - std::max(whole.location, other.location) > 0;
            });
            if (overlaps || match.capturedStart(2) < 0)
                continue;
            taken << whole;
            blocks << CodeBlockInfo{match.captured(1), {int(match.capturedStart(2)), int(match.capturedLength(2))},
                                    match.captured(2)};
        }
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const CodeBlockInfo &a, const CodeBlockInfo &b) {
        return a.codeRange.location < b.codeRange.location;
    });
    return blocks;
}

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

    StyleCanvas canvas(int(text.size()));
    for (const HighlightRun &run : coloured->runs) {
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
    canvas.writeRuns(result);
    result.swatches = HexColorSwatches::swatches(text, 0, request.collapseHexColors, request.caret);

    if (request.palette)
        result.typingColor = request.palette->text;
    else if (!coloured->runs.isEmpty() && coloured->runs.first().foreground.isValid())
        result.typingColor = coloured->runs.first().foreground;
    return result;
}

} // namespace HighlightingPass
