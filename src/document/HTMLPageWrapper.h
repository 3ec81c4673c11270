#pragma once

#include "document/DocumentTheme.h"
#include "document/HTMLRenderingOptions.h"

#include <QString>
#include <QStringView>

#include <optional>

struct ExportSettings;

// The complete pages around a rendered body: the screen page (preview, HTML
// export, browser page) and the print page the PDF exporter loads. Both are
// plain concatenations of fixed texts and values, so equal inputs give equal
// pages (the preview compares their first style blocks as text); only a
// standalone page (scripts embedded) differs in its new script nonce.
namespace HTMLPageWrapper {

QString wrapInDocument(const QString &body, const DocumentTheme &theme, const HTMLRenderingOptions &options);

// What of a body the pages around it depend on.
struct BodyTraits
{
    // A diagram, a formula.
    bool diagram = false;
    bool math = false;
    // The text of the first tag-free level-1 heading.
    std::optional<QString> firstHeading;
    // Nothing looked for can run across the body's ends into a body beside
    // it: it starts with a start tag and ends with a tag and a line feed (or
    // is empty).
    bool closed = true;

    // Makes these the traits of this body with `next` right after it; exact
    // while both are closed.
    void append(const BodyTraits &next);

    friend bool operator==(const BodyTraits &, const BodyTraits &) = default;
};
BodyTraits bodyTraits(QStringView body);

// The screen page of a body is head + body + tail: a preview that keeps its
// body in pieces can build the page without joining the body first.
struct ScreenFrame
{
    QString head;
    QString tail;
};
ScreenFrame screenFrame(const BodyTraits &traits, const DocumentTheme &theme, const HTMLRenderingOptions &options);

QString wrapInPrintDocument(const QString &body, const DocumentTheme &theme, const HTMLRenderingOptions &options,
                            const ExportSettings &settings);

// The page title as HTML text: the options' title escaped, else the text of
// the first tag-free level-1 heading of the body (already HTML text there, so
// written as it stands), else "Document".
QString titleHTML(const QString &body, const HTMLRenderingOptions &options);

// Code colour rules for code shown on `codeBackground`, dark or light.
QString syntaxHighlightingCSS(const DocumentTheme &theme, const QString &codeBackground);

// The script element that sets Mermaid up for the theme.
QString mermaidInitScript(const DocumentTheme &theme);

// The right-to-left rules of both pages.
QString rtlCSS();

// The rules of diagram blocks (starting with a line break).
QString mermaidCSS();

// "</script>", then a script that renders the math elements with KaTeX.
QString mathStartupScript();

// The print page's own sheet (font sizes scaled, export colour overrides),
// ending with the "/* Syntax Highlighting */" line.
QString printCSS(const DocumentTheme &theme, const ExportSettings &settings);

} // namespace HTMLPageWrapper
