#pragma once

#include "platform/HighlightScopes.h"
#include "platform/HighlightedText.h"

#include <QColor>
#include <QStringView>
#include <QVector>

#include <optional>

// A highlight.js style sheet read into what colouring needs: the code area's
// background and base colour (the ".hljs" rule) and, per token class, colour,
// background, weight and slant. Plain class selectors (".hljs-keyword"),
// compound ones (".hljs-title.class_") and descendant ones
// (".hljs-meta .hljs-string") take part, ranked as a browser ranks them
// (more classes win, then the later rule); selectors that name anything we
// never produce (links, pseudo-elements, attributes) are ignored.
class HighlightTheme
{
public:
    // The look of a token: its own declarations over what it inherits.
    struct Look
    {
        QColor foreground;
        QColor background; // invalid unless a token rule paints one
        bool bold = false;
        bool italic = false;
    };

    // The class names a sheet was written for. Our grammars emit the older
    // names; sheets of the newer style set expect, e.g., a class title as
    // ".hljs-title.class_" where the older output has ".hljs-class .hljs-title".
    enum class Vocabulary { Classic, Modern };

    static HighlightTheme fromStyleSheet(QStringView css, Vocabulary vocabulary = Vocabulary::Classic);

    // The ".hljs" background; invalid when the sheet gives none.
    QColor background() const { return m_background; }
    // The ".hljs" text colour; black when the sheet gives none.
    QColor foreground() const { return m_root.foreground; }
    bool hasRules() const { return !m_rules.isEmpty(); }

    // The look of every path of `scopes`, index for index.
    QVector<Look> resolve(const QVector<HighlightScopes::Path> &paths) const;
    // Runs coloured with this theme, neighbours of equal look merged.
    HighlightedText apply(const HighlightScopes &scopes) const;

    // A CSS colour value (#rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(),
    // a colour keyword); invalid for anything else, "transparent" included.
    static QColor parseColor(QStringView value);

private:
    struct Declarations
    {
        std::optional<QColor> foreground;
        std::optional<QColor> background;
        std::optional<bool> bold;
        std::optional<bool> italic;
    };
    struct Rule
    {
        QVector<QStringList> compounds; // outermost first; the last one is the element itself
        int specificity = 0;
        Declarations declarations;
    };

    bool matches(const Rule &rule, const QVector<HighlightScopes::Path> &paths, int path) const;
    Look lookOf(const QVector<HighlightScopes::Path> &paths, int path, const Look &inherited) const;

    QVector<HighlightScopes::Path> inVocabulary(const QVector<HighlightScopes::Path> &paths) const;

    QVector<Rule> m_rules; // in sheet order
    Vocabulary m_vocabulary = Vocabulary::Classic;
    QColor m_background;
    Look m_root;
};
