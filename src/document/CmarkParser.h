#pragma once

#include "document/MarkdownParser.h"

#include <cmark-gfm.h>

// A cmark-gfm parser as the preview reads Markdown: source positions on,
// smart punctuation and the GitHub extensions (table, strikethrough, task
// list) as `options` say. `tasklist`, when given, receives the task list
// extension (none without the extensions). The caller frees the parser.
cmark_parser *newCmarkParser(const MarkdownParser::Options &options, cmark_syntax_extension **tasklist);
