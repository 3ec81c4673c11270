#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class EmbedRenderer;

// The post-processing passes that turn the emitted body fragment (footnote
// section appended) into the final body: math, embeds, YouTube cards, wikilinks,
// tags, callouts and dataview cards, with <pre> elements, style sheets (and
// embed output) protected from the passes in between. Pure text in, text out; the only outside
// access is through the EmbedRenderer.
namespace HTMLPostProcessor {

// Runs all passes in their fixed order. Never fails: a pattern that does not
// compile skips its pass. HTMLRenderer::postProcess calls this once per render.
QString postProcess(const QString &fragment, const EmbedRenderer &embeds);
// The same with the HTML of each embed, by its name, from `embed`.
QString postProcess(const QString &fragment, const std::function<QString(const QString &name)> &embed);

// The names of the embeds postProcess() gives to the EmbedRenderer, as it
// finds them (escaped), one per embed, in the order it asks for them.
QStringList embedNames(const QString &fragment);

// True when the prefix leaves a <pre> or <code> element open (the count test).
bool isInsidePreOrCode(QStringView prefix);

// The icon of a lower-cased callout type ("note" gives 📝, unknown types 📌).
QString calloutIcon(const QString &type);

// True when every character is 0-9, a-f or A-F (also for the empty text).
bool isAllHexDigits(QStringView text);

} // namespace HTMLPostProcessor
