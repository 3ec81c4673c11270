#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

struct DocumentTheme;

// The small HTML a hovered wikilink shows in the page's hover box.
namespace HoverPreview {

// What the box shows for a note that cannot be found or read.
QString fileNotFoundHTML();

// The fixed dark theme hover previews render in.
const DocumentTheme &hoverTheme();

// The note rendered by the full (sanitizing) renderer in the hover theme,
// without style rules of its own, diagrams replaced by a placeholder, in a
// 12px wrapper; embeds resolve against `vaultFolder`. Falls back to renderSimpleMarkdown when rendering
// fails. Safe to call from any thread.
QString renderHoverPreview(const QString &noteText, const std::optional<QUrl> &vaultFolder);

// A line-based rendering of the first 30 non-blank lines.
QString renderSimpleMarkdown(const QString &noteText);
QString formatInlineMarkdown(const QString &line);
// Character references for & < > " ' and no line feeds.
QString escapeHTML(const QString &text);

} // namespace HoverPreview

// Rendered previews by file path, valid while the file's modification time
// and size stay the same, so that hovering the same note again is instant.
// Holds at most `capacity` notes; the oldest entry goes first. Main thread.
class HoverPreviewCache
{
public:
    explicit HoverPreviewCache(int capacity = 64) : m_capacity(capacity) {}

    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    std::optional<QString> find(const QString &path, const Stamp &stamp) const;
    void insert(const QString &path, const Stamp &stamp, const QString &html);
    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        Stamp stamp;
        QString html;
        quint64 order = 0;
    };
    int m_capacity;
    quint64 m_nextOrder = 0;
    QHash<QString, Entry> m_entries;
};
