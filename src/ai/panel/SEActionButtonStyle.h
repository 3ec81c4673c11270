#pragma once

class QAbstractButton;

// The panel's action button look (the answer actions): accent label on a
// rounded accent-tinted pill that deepens while pressed.
struct SEActionButtonStyle
{
    static void apply(QAbstractButton &button);
};
