#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// One edit of the kinds a writer makes, at a random place in `text`: typing
// one to three of the `typed` characters (half the time), deleting a few
// characters or, now and then, a long stretch, or pasting one of `pastes`.
inline void applyRandomEdit(QString &text, QRandomGenerator &random, const QString &typed, const QStringList &pastes)
{
    const qsizetype at = random.bounded(text.size() + 1);
    const int kind = random.bounded(10);
    if (kind < 5) {
        const int length = 1 + random.bounded(3);
        for (int i = 0; i < length; ++i)
            text.insert(at, typed.at(random.bounded(typed.size())));
    } else if (kind < 8) {
        text.remove(at, random.bounded(1 + (kind == 7 ? 80 : 3)));
    } else {
        text.insert(at, pastes.at(random.bounded(pastes.size())));
    }
}
