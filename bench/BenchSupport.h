#pragma once

#include <QByteArray>

// A deterministic GitHub-flavoured Markdown text of about `bytes` bytes:
// headings, paragraphs with emphasis and links, lists, task lists, quotes,
// tables and (when withCode) fenced code blocks.
QByteArray makeGfmText(int bytes, bool withCode = false);

// The same kind of text with `formulas` formulas spread over it in groups of
// eight (inline ones in prose, display ones on lines of their own and over
// several lines), the text as a whole still about `bytes` bytes.
QByteArray makeGfmTextWithFormulas(int bytes, int formulas);
