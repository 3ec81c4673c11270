#pragma once

#include "document/MarkdownAST.h"

#include <QString>

// What the document view model holds a parser through.
class MarkdownParsing
{
public:
    virtual ~MarkdownParsing() = default;
    virtual MarkdownAST parse(const QString &text) const = 0;
};

// Markdown text to MarkdownAST over cmark-gfm (tables, strikethrough, task
// lists, smart punctuation; no autolinks, tag filter or footnotes). Holds no
// state between parses; every parse has its own cmark-gfm parser, so one
// parser object may be used from any thread.
class MarkdownParser : public MarkdownParsing
{
public:
    struct Options
    {
        bool enableGFM = true;
        bool enableSmartOpts = true;
        int maxListDepth = 10;
    };

    MarkdownParser() = default;
    explicit MarkdownParser(Options options) : m_options(options) {}

    const Options &options() const { return m_options; }

    // Never fails: every text gives a tree. A leading front-matter block is
    // left out; sourceLine counts the lines of `text` as given.
    MarkdownAST parse(const QString &text) const override;

    // Where the Markdown after a front-matter block starts: the first line is
    // exactly "---" and a later line is exactly "---" or "...". Nothing found
    // gives offset 0, lines 0.
    struct FrontMatterSplit
    {
        qsizetype bodyOffset = 0;   // UTF-16 offset of the body in the text
        int linesBefore = 0;        // line feeds before bodyOffset
    };
    static FrontMatterSplit splitFrontMatter(const QString &text);

private:
    Options m_options;
};
