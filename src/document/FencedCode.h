#pragma once

#include <QList>
#include <QStringView>

// Lines inside fenced code blocks, so that a "# comment" in a shell sample is
// never taken for a heading. Fences as Markdown reads them at the top level:
// three or more backticks or tildes after at most three spaces (a backtick
// fence's info has no backtick), closed by a run of the same mark at least as
// long with nothing after it but blanks; an unclosed fence runs to the end.
class FencedCode
{
public:
    explicit FencedCode(QStringView text);

    // Whether 1-based `line` (lines being the pieces between line feeds) is a
    // fence line or inside a fenced block.
    bool contains(int line) const;

private:
    struct Span
    {
        int first;
        int last;
    };
    QList<Span> m_spans; // sorted, apart
};
