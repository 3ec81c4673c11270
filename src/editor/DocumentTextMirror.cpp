#include "editor/DocumentTextMirror.h"

#include "editor/EditorText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

DocumentTextMirror::DocumentTextMirror(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &DocumentTextMirror::followEdit);
}

void DocumentTextMirror::followEdit(int position, int charsRemoved, int charsAdded)
{
    for (Copy &copy : m_copies) {
        if (copy.known)
            copy.changed.widen(position, charsRemoved, charsAdded);
    }
}

QString DocumentTextMirror::range(const QTextDocument *document, int from, int to)
{
    if (to <= from)
        return QString();
    constexpr int longestReadByCharacter = 65536;
    if (to - from <= longestReadByCharacter) {
        QString text(to - from, Qt::Uninitialized);
        for (int i = from; i < to; ++i)
            text[i - from] = document->characterAt(i);
        return text;
    }
    // Block by block, as a block's text is kept: a block's text is read
    // without its layout, and a block's end reads as the paragraph separator
    // the document holds there.
    QString text;
    text.reserve(to - from);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const QString line = block.text();
        const int lineStart = block.position();
        const int start = std::max(from, lineStart) - lineStart;
        const int end = std::min<qsizetype>(to - lineStart, line.size());
        if (end > start)
            text += QStringView(line).mid(start, end - start);
        if (to > lineStart + line.size())
            text += QChar(QChar::ParagraphSeparator);
    }
    return text;
}

void DocumentTextMirror::bringUpToDate(Copy &copy, int length) const
{
    if (copy.known && !copy.changed.isEmpty()) {
        // The document reports edits at times wider than they were (up to
        // its final separator, which is no part of the text): the range is
        // cut to the text, and a range that does not add up is read anew.
        const int from = std::min(copy.changed.from, length);
        const int to = std::clamp(copy.changed.to, from, length);
        const qsizetype replaced = (to - from) - (length - copy.text.size());
        if (replaced < 0 || from + replaced > copy.text.size())
            copy.known = false;
        else
            copy.text.replace(from, replaced, EditorText::fromEditor(range(m_document, from, to)));
    }
    if (!copy.known || copy.text.size() != length) {
        copy.text = EditorText::fromEditor(m_document->toRawText());
        copy.known = true;
    }
    copy.changed.clear();
}

const QString &DocumentTextMirror::text() const
{
    const int length = m_document->characterCount() - 1;
    Copy &current = m_copies[m_current];
    if (current.known && current.changed.isEmpty() && current.text.size() == length)
        return current.text;
    if (!current.text.isDetached()) {
        // A text handed out earlier that no one holds any more.
        for (std::size_t i = 0; i < m_copies.size(); ++i) {
            Copy &copy = m_copies[i];
            if (copy.known && copy.text.isDetached()) {
                bringUpToDate(copy, length);
                m_current = int(i);
                return copy.text;
            }
        }
        // The text handed out last stays with whoever holds it, and comes
        // back to the mirror, to be brought up to date, once they let go. It
        // takes the other copies' places in turn.
        m_parked = (m_parked + 1) % int(m_copies.size());
        if (m_parked == m_current)
            m_parked = (m_parked + 1) % int(m_copies.size());
        m_copies[m_parked] = current;
    }
    bringUpToDate(current, length);
    return current.text;
}
