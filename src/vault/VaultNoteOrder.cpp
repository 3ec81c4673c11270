#include "vault/VaultNoteOrder.h"

#include "vault/VaultFile.h"

#include <algorithm>
#include <vector>

namespace VaultNoteOrder {

namespace {

// Code point order over UTF-16, without converting: the two orders differ
// only where a surrogate (a character beyond U+FFFF) meets a unit from
// U+E000 up, which UTF-16 puts after it and code points before.
bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            const auto rank = [](char16_t u) { return char16_t(u >= 0xE000 ? u - 0x800 : u + 0x2000); };
            x = rank(x);
            y = rank(y);
        }
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace

QStringList markdownPathsInCodePointOrder(const QList<VaultFile> &files)
{
    struct Note
    {
        QString key; // composed form
        const QString *path;
    };
    std::vector<Note> notes;
    notes.reserve(files.size());
    // Below U+D800 code point order is UTF-16 order, which the library
    // compares many characters at a time; nearly every vault has only such
    // paths.
    bool belowSurrogates = true;
    for (const VaultFile &file : files) {
        if (file.ext != u"md" && file.ext != u"markdown")
            continue;
        // ASCII is its own composed form; most paths are.
        const bool ascii = std::all_of(file.relativePath.cbegin(), file.relativePath.cend(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        Note note{ascii ? file.relativePath : file.relativePath.normalized(QString::NormalizationForm_C),
                  &file.relativePath};
        if (!ascii)
            belowSurrogates = belowSurrogates
                && std::all_of(note.key.cbegin(), note.key.cend(), [](QChar c) { return c.unicode() < 0xD800; });
        notes.push_back(std::move(note));
    }
    if (belowSurrogates)
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Note &a, const Note &b) { return QStringView(a.key).compare(b.key) < 0; });
    else
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Note &a, const Note &b) { return codePointLess(a.key, b.key); });
    QStringList paths;
    paths.reserve(qsizetype(notes.size()));
    for (const Note &note : notes)
        paths.append(*note.path);
    return paths;
}

} // namespace VaultNoteOrder
