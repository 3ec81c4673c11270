#include "platform/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

bool isOneUnitPerCharacter(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

qsizetype count(const QString &text)
{
    if (isOneUnitPerCharacter(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

QStringView prefix(QStringView text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    if (text.size() <= limit)
        return text;
    if (isOneUnitPerCharacter(text.left(limit + 1)))
        return text.left(limit);

    // The boundary finder analyses all the text it is given, so give it a window
    // and widen that only when the clusters run past it; a break found before the
    // window's end does not depend on what follows the window.
    qsizetype window = limit * 4 + 16;
    for (;;) {
        const bool whole = window >= text.size();
        const QStringView part = whole ? text : text.left(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), part.size());
        qsizetype taken = 0;
        qsizetype end = 0;
        while (taken < limit) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1)
                break;
            end = next;
            ++taken;
        }
        if (whole || end < part.size())
            return text.left(end);
        window *= 2;
    }
}

} // namespace Graphemes
