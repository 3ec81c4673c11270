#pragma once

#include <QColor>
#include <QString>
#include <QVector>

// One stretch of highlighted code that looks the same all along.
// `start` and `length` count UTF-16 code units of HighlightedText::text.
// `foreground` is always valid (the theme's base colour where no token rule
// applies); `background` is valid only where a token rule paints one (the
// theme's own page background is not repeated on every run: read it from
// CodeHighlighter::themeBackground()). `bold` and `italic` tell how to derive
// the run's font from the theme's code font (CodeHighlighter::fontFor).
struct HighlightRun
{
    int start = 0;
    int length = 0;
    QColor foreground;
    QColor background;
    bool bold = false;
    bool italic = false;

    int end() const { return start + length; }
    bool sameLookAs(const HighlightRun &other) const
    {
        return foreground == other.foreground && background == other.background
               && bold == other.bold && italic == other.italic;
    }
    friend bool operator==(const HighlightRun &, const HighlightRun &) = default;
};

// The coloured form of a code text: exactly the characters that were given,
// and runs that cover them from the first to the last code unit, in order,
// without gaps or overlaps; neighbouring runs always look different. An empty
// text has no runs.
struct HighlightedText
{
    QString text;
    QVector<HighlightRun> runs;

    friend bool operator==(const HighlightedText &, const HighlightedText &) = default;
};

// One chunk of a longer text coloured on from where the text before it left
// the grammar, and the grammar state it leaves for the next chunk.
struct HighlightedChunk
{
    HighlightedText coloured;
    QString endState;
};
