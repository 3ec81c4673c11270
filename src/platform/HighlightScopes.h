#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The token structure highlight.js gives a text, before any theme is applied.
// Nested token elements are kept as interned paths: path 0 is the "hljs" root,
// every other path is one element (its classes) inside its parent path, and
// equal chains of classes share one path, so a theme resolves each distinct
// nesting once however often it occurs in the text. Runs cover the text in
// order; neighbouring runs have different paths.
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

// Builds HighlightScopes text piece by text piece, interning paths.
class HighlightScopesBuilder
{
public:
    // The path of an element with these space-separated classes inside `parent`.
    int path(int parent, const QString &classAttribute);
    void append(QStringView text, int path);
    void append(QChar character, int path) { append(QStringView(&character, 1), path); }
    // Appends a whole piece highlighted on its own, its paths mapped onto ours.
    void append(const HighlightScopes &piece);
    void reserve(qsizetype textSize) { m_scopes.text.reserve(textSize); }

    const QString &text() const { return m_scopes.text; }
    HighlightScopes take() { return std::move(m_scopes); }

private:
    HighlightScopes m_scopes;
    QHash<std::pair<int, QString>, int> m_interned;
};
