#pragma once

#include <QFrame>
#include <QList>
#include <QString>

// The vault syntax guide the header's info button shows: a fixed reference
// of wikilinks, embeds, tags, callouts, image formats and the graph.
namespace VaultSyntaxHelp {

struct Item
{
    const char *icon;
    const char *text; // backquotes mark code spans
};

struct Section
{
    const char *title;
    QList<Item> items;
};

const QList<Section> &sections();

// An item's text as rich text: code spans in a monospaced face without their
// backquotes, everything else escaped as it stands.
QString itemHtml(const QString &text);

} // namespace VaultSyntaxHelp

// The guide as a popup, 360 × 480, scrolling; it closes on a click outside.
class VaultSyntaxHelpPopup : public QFrame
{
    Q_OBJECT

public:
    explicit VaultSyntaxHelpPopup(QWidget *parent = nullptr);

    // Shows the popup under `anchor`, its top edge on the anchor's bottom.
    void showBelow(QWidget *anchor);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
};
