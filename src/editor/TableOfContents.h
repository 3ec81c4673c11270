#pragma once

#include <QString>

// The table-of-contents snippet for a document: a "## Table of Contents" heading,
// an empty line and one indented link per heading (an existing contents heading
// is left out). The links use the ids the HTML renderer gives the headings, so
// they work in the preview and in exports.
QString buildTableOfContents(const QString &documentText);
