/*
 * Builds the syntax guide's popup from a constant table. The constructor walks sections() and
 * hands each one to helpSection(), which lays out a heading and one icon-and-text row per item.
 * Item texts pass through itemHtml(), which turns backquoted spans into monospaced rich text and
 * escapes the rest. All widgets hang in the popup's parent chain, so they are destroyed with it.
 * The popup destroys itself when closed, and showBelow() places it before showing it.
 */
#include "vault/sidebar/VaultSyntaxHelp.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace VaultSyntaxHelp {

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference. Items store bare pointers to string literals; text built at run time would need an
// owner that lives as long. The texts are UTF-8 and reach the labels through QString::fromUtf8().
const QList<Section> &sections()
{
    static const QList<Section> all = {
        {"Wikilinks",
         {{"link", "`[[Page Name]]` - link to another note"},
          {"link", "`[[Page Name|Display Text]]` - link with custom label"},
          {"link", "`[[Page Name#Section]]` - link to a heading"},
          {"link", "`[[Folder/Page]]` - link with path"},
          {"link", "Drag a file from the vault into the editor to create a wikilink"}}},
        {"Embeds",
         {{"photo", "`![[image.png]]` - embed an image from the vault"},
          {"doc.text", "`![[Note Name]]` - embed another note's content"},
          {"photo", "`![alt text](path/to/image.png)` - standard Markdown image"},
          {"photo", "Drag & drop or paste images - auto-saved to vault"}}},
        {"Tags",
         {{"number", "`#tag` - inline tag in body text"},
          {"number", "`#project/sub` - nested/hierarchical tags"},
          {"doc.text", "YAML frontmatter: `tags: [tag1, tag2]`"},
          {"doc.text", "YAML frontmatter: `tags: tag1, tag2`"},
          {"magnifyingglass", "Search matches file names, tags, and file contents"}}},
        {"Callout Blocks",
         {{"exclamationmark.triangle", "`> [!warning] Title` - warning callout"},
          {"info.circle", "`> [!info]` `[!note]` `[!tip]` `[!example]`"},
          {"xmark.octagon", "`> [!danger]` `[!bug]` `[!failure]`"},
          {"checkmark.circle", "`> [!success]` `[!done]` `[!check]`"},
          {"questionmark.circle", "`> [!question]` `[!faq]` `[!help]`"},
          {"quote.opening", "`> [!quote]` `[!abstract]` `[!summary]`"}}},
        {"Supported Image Formats",
         {{"photo", "PNG, JPG, JPEG, GIF, WebP, SVG, BMP, HEIC"},
          {"doc.text", "Images resolve from anywhere in the vault"},
          {"lock.shield", "Sandbox-safe - images embed as data URIs in preview"}}},
        {"Graph & Backlinks",
         {{"circle.grid.cross", "Graph shows connections between linked notes"},
          {"link", "Backlinks show which notes link to the current file"},
          {"arrow.up.left.and.arrow.down.right", "Pop out graph to a floating window"},
          {"hand.draw", "Drag nodes, scroll to pan, pinch to zoom"}}},
    };
    return all;
}

// Splitting at backquotes puts code spans at the odd positions: "`#tag` - inline" gives "", "#tag"
// and " - inline", so only part 1 is code. In "a `b" part 1 is also the last one, which means its
// backquote was never closed, and the backquote is put back in front of it.
QString itemHtml(const QString &text)
{
    // The family name ends up inside a double-quoted attribute, so its markup characters are
    // escaped as well.
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toHtmlEscaped();
    QString html;
    const QStringList parts = text.split(QLatin1Char('`'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts.at(i).toHtmlEscaped();
        // An unpaired backquote at the end stays text.
        const bool code = i % 2 == 1 && i + 1 < parts.size();
        // Both values go into one arg() call, which replaces the markers in a single pass. With
        // two chained calls, a "%2" inside the first value would be taken for a marker.
        if (code)
            html += QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(mono, escaped);
        else if (i % 2 == 1)
            html += QLatin1Char('`') + escaped;
        else
            html += escaped;
    }
    return html;
}

} // namespace VaultSyntaxHelp

namespace {

// The pixmap is rendered for the parent's pixel ratio, so it stays sharp on a high-density screen.
// The fixed width gives each row the same icon column, whatever the symbol's own width, so the
// texts beside it line up.
QLabel *symbolLabel(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(name, size, color, parent->devicePixelRatioF()));
    label->setFixedWidth(16);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// Returns a widget already owned by `parent`; the caller only has to place it in a layout.
QWidget *helpSection(const VaultSyntaxHelp::Section &section, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *title = new QLabel(QString::fromUtf8(section.title).toUpper(), box);
    // QLabel guesses the format by default; fixing it keeps a title from being read as markup.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = SidebarStyle::font(11, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(titleFont);
    SidebarStyle::setTextColor(title, StyleKit::styleTextSecondary());
    layout->addWidget(title);
    for (const VaultSyntaxHelp::Item &item : section.items) {
        // The row layout starts without a parent and is owned by nobody until addLayout() below
        // takes it. The labels get `box` as their parent directly.
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(symbolLabel(QString::fromUtf8(item.icon), 11, StyleKit::styleTextSecondary(), box), 0,
                       Qt::AlignTop);
        auto *text = new QLabel(VaultSyntaxHelp::itemHtml(QString::fromUtf8(item.text)), box);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(SidebarStyle::font(12));
        SidebarStyle::setTextColor(text, StyleKit::styleTextPrimary());
        // The stretch factor gives the text all the width the icon leaves, and the text wraps
        // within that width.
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    return box;
}

} // namespace

VaultSyntaxHelpPopup::VaultSyntaxHelpPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    // Closing deletes the popup, so it must be created with new, and a pointer kept to it is stale
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(360, 480);
    setAutoFillBackground(true);
    // The background fill uses the palette's Window colour. Child widgets inherit the palette, so
    // the scrolled content gets the same surface.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurface());
    setPalette(palette);
    setFrameShape(QFrame::Box);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes the long texts wrap; there is no
    // horizontal bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("vaultHelpView"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    auto *linkSymbol = new QLabel(content);
    linkSymbol->setPixmap(Icons::pixmap(QStringLiteral("link"), 15, StyleKit::styleAccent(), devicePixelRatioF()));
    titleRow->addWidget(linkSymbol);
    auto *title = new QLabel(tr("Vault & Wikilinks Syntax"), content);
    title->setTextFormat(Qt::PlainText);
    title->setFont(SidebarStyle::font(15, QFont::DemiBold));
    SidebarStyle::setTextColor(title, StyleKit::styleTextPrimary());
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    for (const VaultSyntaxHelp::Section &section : VaultSyntaxHelp::sections())
        layout->addWidget(helpSection(section, content));

    auto *footer = new QLabel(tr("Files auto-update on save"), content);
    footer->setTextFormat(Qt::PlainText);
    footer->setAlignment(Qt::AlignHCenter);
    footer->setFont(SidebarStyle::font(10));
    SidebarStyle::setTextColor(footer, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
    layout->addWidget(footer);
    layout->addStretch(1);

    // The content goes in once its layout is complete, as QScrollArea requires for the widget to
    // show properly. The scroll area then owns it.
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(scroll);
}

void VaultSyntaxHelpPopup::showBelow(QWidget *anchor)
{
    const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    // Centres the popup under the anchor. width() is already 360 before the first show because the
    // constructor fixes the size: an anchor centred at x 510 gives a left edge of 330.
    QPoint topLeft(bottom.x() - width() / 2, bottom.y());
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup within the screen's sides. With a usable area from 0 to 1439, a left
        // edge of 1300 becomes 1439 - 360 = 1079. The inner qMax keeps the upper bound from
        // falling below the lower one on a screen narrower than the popup, which qBound does not
        // allow.
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - width())));
    }
    move(topLeft);
    show();
}

// Runs however the popup gets hidden, not only through close(). On closing, the hide comes before
// the deferred deletion, so receivers of closed() still find a live object.
void VaultSyntaxHelpPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}
