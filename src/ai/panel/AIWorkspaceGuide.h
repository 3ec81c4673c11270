#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

// The AI workspace guide the panel header's question mark opens: six short
// sections on getting started, context, streaming into the editor, what the
// model can write, the providers and tips, with the panel's shortcut below.
// Read-only; it scrolls and shows no live state.
class AIWorkspaceGuide : public QScrollArea
{
    Q_OBJECT

public:
    struct Item
    {
        QString icon;
        QString text; // inline Markdown: bold and code spans
    };
    struct Section
    {
        QString title;
        QList<Item> items;
    };

    // The guide's text, keys in the form this desktop writes them.
    static QList<Section> sections();
    static QString footerText();

    explicit AIWorkspaceGuide(QWidget *parent = nullptr);
};
