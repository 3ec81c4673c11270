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
    if (m_known)
        m_changed.widen(position, charsRemoved, charsAdded);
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

const QString &DocumentTextMirror::text() const
{
    const int length = m_document->characterCount() - 1;
    if (m_known && !m_changed.isEmpty()) {
        // The document reports edits at times wider than they were (up to
        // its final separator, which is no part of the text): the range is
        // cut to the text, and a range that does not add up is read anew.
        const int from = std::min(m_changed.from, length);
        const int to = std::clamp(m_changed.to, from, length);
        const qsizetype replaced = (to - from) - (length - m_text.size());
        if (replaced < 0 || from + replaced > m_text.size()) {
            m_known = false;
        } else {
            m_text.replace(from, replaced, EditorText::fromEditor(range(m_document, from, to)));
        }
    }
    if (!m_known || m_text.size() != length) {
        m_text = EditorText::fromEditor(m_document->toRawText());
        m_known = true;
    }
    m_changed.clear();
    return m_text;
}
