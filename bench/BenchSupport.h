#pragma once

#include <QByteArray>

// A deterministic GitHub-flavoured Markdown text of about `bytes` bytes:
// headings, paragraphs with emphasis and links, lists, task lists, quotes,
// tables and (when withCode) fenced code blocks.
QByteArray makeGfmText(int bytes, bool withCode = false);
