#pragma once

#include "document/MarkdownAST.h"

#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

// Turns the tree of one AI answer into a QTextDocument through QTextCursor and
// text formats. Answers are untrusted: their text is only ever inserted as
// text, never handed to an HTML or rich-text importer, so markup in an answer
// cannot load anything or run anything. Raw HTML shows nothing and an image
// its alternative text. Only web, mail and in-app vault links that show some
// text become links; any other destination, and a link whose text draws
// nothing, shows as plain text.
namespace ChatMarkdownBuilder {

// Block format property: the block holds a link (the view shows the pointing
// hand over all of it).
inline constexpr int holdsLinkProperty = QTextFormat::UserProperty + 71;
// Block format property: how many quotes the block sits in (the view draws
// one bar per level on the left).
inline constexpr int quoteDepthProperty = QTextFormat::UserProperty + 72;

// A destination that may become a live link: http, https, mailto, or an in-app
// vault link.
bool isAllowedLink(const QUrl &url);

// Sets a document up for plain text with the look of a built one (no margin,
// the body font, long words broken anywhere).
void setUpPlainText(QTextDocument &document);

// Fills `document` (cleared first) from the tree.
void build(QTextDocument &document, const MarkdownAST &ast);

// Fills `document` (cleared first) with the inline text of the tree's
// paragraphs, one plain block each, in `base`: bold, italics, code spans and
// links look as in answers, without the answers' block spacing.
void buildInline(QTextDocument &document, const MarkdownAST &ast, const QTextCharFormat &base);

// Qt lays a run of text with nowhere to wrap out in time that grows with the
// square of its length (a hash, data, a hostile reply of one character
// repeated): from `fromPosition` on, a zero-width space goes into every run
// longer than breakRunLength, so no run costs more than that. They are only
// shown; copying from the panel leaves them out.
inline constexpr int breakRunLength = 200;
inline constexpr QChar runBreak{0x200B};
void breakLongRuns(QTextDocument &document, int fromPosition = 0);
// `text` without the zero-width spaces breakLongRuns put in.
QString withoutRunBreaks(QString text);

// A document that never loads a resource: whatever asks, it answers nothing.
class ReplyDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace ChatMarkdownBuilder
