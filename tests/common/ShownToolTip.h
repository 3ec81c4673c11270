#pragma once

#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

// A tool tip as the user reads it: rich text shows its text only.
inline QString shownToolTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}
