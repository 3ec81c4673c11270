#pragma once

#include "platform/RawValueTable.h"

#include <QString>
#include <QUrl>

#include <optional>

struct SlideDeckContent;

// How wide the content column of a slide may grow; the layout control cycles
// the cases in this order.
enum class PresentationLayout { standard, wide, card };

template <>
struct RawValues<PresentationLayout>
{
    static constexpr std::array<std::pair<PresentationLayout, const char *>, 3> table{{
        {PresentationLayout::standard, "standard"},
        {PresentationLayout::wide, "wide"},
        {PresentationLayout::card, "card"},
    }};
};

// The complete page of one slide or card: the item's Markdown through the
// program's renderer (raw HTML sanitized as in the preview), framed for cards,
// in a dark full-window page whose column width follows the layout and whose
// font size follows the zoom.
namespace SlidePage {

// "1100px", "100%" or "700px".
QString contentWidth(PresentationLayout layout);

// Where relative image paths of a slide resolve, as in the preview: the
// document's folder, else the vault's, else nowhere.
std::optional<QUrl> baseFolder(const QString &documentPath, const std::optional<QUrl> &vaultURL);

// Whether the document's slides and cards leave out its own style rules:
// they do when the document shows another file's text through an embed
// anywhere, as its preview does. Split into slides, a part without an embed
// would keep rules that could measure or redraw the embedded text shown
// beside it (a card's answer on the page of its question).
bool leavesOutStyles(const QString &markdown);

// The item's body fragment; on a renderer failure the Markdown as escaped
// text. Without the document's own style rules when `withoutStyles`.
QString markdownToHTML(const QString &markdown, const std::optional<QUrl> &baseFolder, bool withoutStyles = false);

// The fragment of the item at `index`: a slide, or a card's question and,
// once revealed, its answer in their own blocks. Empty when the deck is.
QString itemFragment(const SlideDeckContent &deck, int index, bool isAnswerRevealed,
                     const std::optional<QUrl> &baseFolder, bool withoutStyles = false);

// True when the fragment holds a diagram, or math, as the renderer marks them.
bool hasDiagram(const QString &fragment);
bool hasMath(const QString &fragment);

// The whole page. `nonce`, when given, goes on every script element so a page
// policy that runs only nonce'd scripts runs ours.
QString slidePageHTML(const QString &fragment, PresentationLayout layout, double zoomLevel,
                      const QString &nonce = {});

} // namespace SlidePage
