#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The token structure highlight.js gives a text, before any theme is applied.
// Nested token elements are kept as interned paths: path 0 is the "hljs" root,
// every other path is one element (its classes) inside its parent path, and
// equal chains of classes share one path, so a theme resolves each distinct
// nesting once however often it occurs in the text.
struct HighlightScopes
{
    struct Path
    {
        int parent = -1;
        QStringList classes;
    };
    struct Run
    {
        int start = 0;
        int length = 0;
        int path = 0;
    };

    QString text;
    QVector<Path> paths{Path{-1, {QStringLiteral("hljs")}}};
    QVector<Run> runs;
};
