#pragma once

#include "platform/HighlightPass.h"
#include "platform/HighlightTheme.h"
#include "platform/HighlightedText.h"

#include <QColor>
#include <QFont>
#include <QFuture>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// Colours code with the highlight.js grammars and themes, run in Qt's
// JavaScript engine. Used by the HTML renderer (spans with inline colours)
// and the editor (text formats).
//
//   auto highlighter = CodeHighlighter::create();        // null: show code plain
//   highlighter->setTheme(QStringLiteral("atom-one-dark"));
//   if (auto coloured = highlighter->highlight(code, QStringLiteral("python")))
//       for (const HighlightRun &run : coloured->runs) ...
//
// Threads: highlight() may be called from any thread, also from several at
// once. Each thread that highlights gets its own JavaScript engine the first
// time it meets code nobody has highlighted yet (starting one costs about
// 40 ms) and keeps it for the rest of the thread's life. Highlighted chunks
// of text are cached for all threads, so highlighting an edited document, or
// a code block the editor already coloured, costs only what changed.
// Whole documents belong off the main thread: highlightInBackground() runs on
// one long-lived highlighting thread. Theme and font setters may run on
// another thread meanwhile; a highlight under way keeps the theme it started
// with.
class CodeHighlighter
{
public:
    // Null when highlight.js is not among the program's resources. A script
    // that is present but does not run makes every highlight() give none.
    static std::unique_ptr<CodeHighlighter> create();

    // Selects a theme by name (see HighlightThemeCatalog). Returns false and
    // keeps the current theme when the name has no style sheet.
    bool setTheme(const QString &name);
    QString themeName() const;
    // The theme's code background; invalid when the theme gives none.
    QColor themeBackground() const;
    // The theme's base text colour (black when the theme gives none).
    QColor themeForeground() const;

    // The font code is set in; runs that are bold or italic derive from it.
    void setCodeFont(const QFont &font);
    QFont codeFont() const;
    QFont fontFor(const HighlightRun &run) const;

    // `code` coloured as `language` (a highlight.js language name or alias,
    // e.g. "markdown", "python", "plaintext"), or none when the language is
    // unknown, the engine cannot start, or the result would not have exactly
    // the characters of `code`.
    std::optional<HighlightedText> highlight(const QString &code, const QString &language) const;

    // One chunk of a longer text, resumed in the grammar state the chunk
    // before it ended in (empty: the language's start). Chunks cut where
    // HighlightPass::nextChunkEnd() cuts, highlighted in order, give together
    // what highlight() gives the whole text; an edit then costs the chunks
    // it touched.
    std::optional<HighlightedChunk> highlightChunk(const QString &text, const QString &language,
                                                   const QString &startState) const;

    // highlight() on the highlighting thread. The job holds its own copy of
    // the current theme, so the highlighter may be destroyed before it ends.
    QFuture<std::optional<HighlightedText>> highlightInBackground(const QString &code,
                                                                  const QString &language) const;

private:
    explicit CodeHighlighter(HighlightScript script);
    HighlightTheme theme() const;

    const HighlightScript m_script;
    mutable QMutex m_mutex; // guards the fields below
    QString m_themeName;
    HighlightTheme m_theme;
    QFont m_codeFont;
};
