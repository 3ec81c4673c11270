#pragma once

#include "preview/PreviewBlockDiff.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWebEngineScript>

// The texts the preview puts into its pages and the small scripts it runs in
// them. Everything the program sends into a script literal travels as Base64
// of the UTF-8 bytes, so that no document text can end the literal.
namespace PreviewPageScripts {

// The block inserted before the page's "</body>": scroll-past-end style, the
// scroll and in-place update script, the wikilink script, the math
// auto-render script and the script that fetches embedded PDF pages.
QString injectedBlock(bool scrollPastEnd);
// `html` with the block before its first "</body>" (any letter case), or
// appended when the page has none.
QString injectPreviewAssets(const QString &html, bool scrollPastEnd);

// From this many top-level blocks on, an article is long: the page groups its
// blocks in runs of RunBlocks, the engine skips the runs off screen and the
// page parks those far from the view.
constexpr int LongArticleBlocks = 500;
constexpr int RunBlocks = 50;
// An article of this many characters is long too, however few its blocks (a
// paragraph of megabytes comes in a few hundred pieces): built whole, it kept
// the engine parsing and styling for seconds before it showed anything. Its
// runs end once they hold RunCharacters, so that bringing one back near the
// view costs the engine a moment.
constexpr qsizetype LongArticleCharacters = 1024 * 1024;
constexpr qsizetype RunCharacters = 64 * 1024;
bool isLongArticle(const PreviewBlockDiff::PageBlocks &blocks);
// `blocks.page` with its long article sent as runs that arrive parked (of
// RunBlocks blocks, fewer where they reach RunCharacters): each run's blocks
// travel as Base64 in a script element the engine neither runs
// nor lays out, and the page brings back what comes into view. The engine
// then never builds the whole article at once.
QString parkedLongArticle(const PreviewBlockDiff::PageBlocks &blocks);

// Hash of the text between the first "<style>" and the next "</style>"; 0
// when either is missing. Stable within one run only.
size_t styleHash(const QString &html);

// The policy of a document's own HTML page, shown as the document has it but
// with no script at all (and without the bridge), as a meta element put
// before anything of the document's: images, styles, fonts and media only from
// the page's own folder or inline, nothing from the network, and no fetches,
// sockets, forms or frames. The program's own pages get
// PageSecurityPolicy::securedServedPage instead.
QString contentSecurityPolicy();
QString withContentSecurityPolicy(const QString &html);

// Standard Base64 of the UTF-8 bytes, no line breaks.
QString base64UTF8(const QString &text);
// The shortest decimal that reads back as the same double.
QString jsNumber(double value);

// Script calls the program evaluates in its own pages.
// Patches the page's body to that of `html`; the page answers true once it
// took the update.
QString updateBodyCall(const QString &html);
// Replaces `removeCount` of the article's `oldCount` top-level blocks from
// `start` with the blocks in `html`; the page answers false when its article
// does not hold `oldCount` blocks.
QString patchBlocksCall(int start, int oldCount, int removeCount, const QString &html);
QString scrollToPercentCall(double fraction);
QString scrollToSourceLineScript(int line);
// The scroll position as a fraction of the scrollable height, and back: both
// self-contained, so they also run in a world apart from the page's scripts.
QString scrollPositionScript();
// The same for a page of the program's own, measured as the page reports its
// scrolling and as scrollToPercentCall() scrolls: the space past the page's
// end left out.
QString programScrollPositionScript();
QString scrollToFractionScript(double fraction);
// Where a page of the program's stands kept for its next fresh load: the
// fraction (as programScrollPositionScript) and, when known, the block at
// the top of the view, found again by its text.
struct ScrollPlace
{
    double fraction = 0;
    // Among the article's blocks; -1 when not known.
    int block = -1;
    QString text;
    // How far into the block the view was, in CSS pixels.
    double into = 0;
};
// Answers [fraction] or [fraction, block, text, into].
QString programScrollPlaceScript();
ScrollPlace scrollPlace(const QVariant &answer);
QString scrollToPlaceCall(const ScrollPlace &place);
// Shows a square of `colour` in the view's top left corner, over the page,
// or takes it away (an invalid colour): when the view's pixels show it, or
// no longer show it, the frame of the page as it was then reached the view.
// Run in the program's own world.
QString framesMarkCall(const QColor &colour);
// Whether the page's own world runs scripts; run in the program's own world,
// where it answers whatever the page's setting.
QString scriptingEnabledScript();
// Shows the hover card; run in the program's own world (ApplicationWorld),
// where hoverCardScript made the card.
QString showWikilinkPreviewCall(const QString &html, double x, double y);
// The hover card of the program's pages, run in the program's own world once
// the document is ready.
QString hoverCardScript();
// Gives what the user's click at (x, y) in the page's viewport landed on (or,
// `focused`, the focused element): { url: the address of the link there, ""
// for none; note: the target of a wikilink of the hover card, "" for none;
// pressesHeard: the presses the page has heard of so far }.
// A link counts only where its own text or picture shows under the pointer.
// Run in the program's own world.
QString clickTargetScript(double x, double y, bool focused);
// Gives { same: whether the link under (x, y) is the one clickTargetScript
// last found under a click's press } once the page has heard of more than
// `pressesHeard` presses (clickTargetScript's count before that press), an
// answer without `same` until then. Run in the program's own world.
QString releasedOnPressedLinkScript(double x, double y, int pressesHeard);
// Selects the word at (x, y) in the page's viewport when it lies in a link,
// where the engine starts no selection of its own; answers whether it did.
// Run in the program's own world.
QString selectWordScript(double x, double y);
// A step of showing the link clickTargetScript found as drawn and as not
// drawn ("plain", "hide", "restore"), with a mark of `colour` in the corner
// of the viewport farthest from (x, y); answers the mark's box. Run in the
// program's own world.
QString linkSightScript(const QString &step, double x, double y, const QString &colour);
// The user script that puts the mark's host in every page the preview shows
// as the page is ready, long before any click: nothing put in the page is
// tied to the moment of a click.
QWebEngineScript linkSightMarkScript();

// The user script that gives the page `window.webkit.messageHandlers.<name>.
// postMessage` over the web channel, queueing messages until the channel is up.
// Main frame only.
QString messageHandlerShim();

} // namespace PreviewPageScripts
