#pragma once

#include <QString>

// What a text says about images, for the two notices of the document window.
struct ImageReferences
{
    // An image with a Markdown size suffix, as in ![a](b.png =300x200).
    bool hasSizedMarkdownImage = false;
    // A Markdown image or an HTML img element whose source is neither a web
    // address nor a data URL.
    bool hasLocalImage = false;

    static ImageReferences scan(const QString &text);
    static bool hasSizedMarkdownImageIn(const QString &text);
    static bool hasLocalImageIn(const QString &text);
};
