#pragma once

#include "document/MarkdownAST.h"

#include <QString>
#include <QStringView>

#include <vector>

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
        // A paragraph of hundreds of thousands of characters on one line is
        // parsed in pieces (see ParagraphPieces); off, only for comparing
        // with a parse of the whole.
        bool parseLongParagraphsInPieces = true;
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

    // The 1-based first and last line of a top-level block, counted like
    // sourceLine; 0 where cmark-gfm gives none (the part of a paragraph
    // before a table that takes the paragraph's last line as its header).
    struct BlockLines
    {
        int first = 0;
        int last = 0;
    };
    struct ParsedBlocks
    {
        MarkdownAST ast;
        std::vector<BlockLines> lines; // one per top-level node
    };
    // Parses a run of whole lines cut out of a document, with no front-matter
    // check: its first line is line lineOffset + 1 of the document.
    ParsedBlocks parseBlocks(QStringView text, int lineOffset) const;

private:
    MarkdownAST parseBody(QStringView body, int lineOffset, std::vector<BlockLines> *lines) const;

    Options m_options;
};
