/*
 * Builds one HighlightScopes: path() interns each nesting, the append() overloads add text and its
 * runs, and all of them share m_scopes until take() moves it out.
 */
#include "platform/HighlightScopes.h"

int HighlightScopesBuilder::path(int parent, const QString &classAttribute)
{
    int &id = m_interned[{parent, classAttribute}];
    if (id == 0) { // the root is never anyone's child, so 0 means "new"
        id = int(m_scopes.paths.size());
        m_scopes.paths.append({parent, classAttribute.split(u' ', Qt::SkipEmptyParts)});
    }
    return id;
}

void HighlightScopesBuilder::append(QStringView text, int path)
{
    if (text.isEmpty())
        return;
    const int start = int(m_scopes.text.size());
    m_scopes.text.append(text);
    QVector<HighlightScopes::Run> &runs = m_scopes.runs;
    // Text that goes on in the same path lengthens the last run, which keeps neighbouring runs
    // different.
    if (!runs.isEmpty() && runs.last().path == path && runs.last().start + runs.last().length == start)
        runs.last().length += int(text.size());
    else
        runs.append({start, int(text.size()), path});
}

void HighlightScopesBuilder::append(const HighlightScopes &piece)
{
    QVector<int> ours(piece.paths.size(), 0);
    for (int i = 1; i < piece.paths.size(); ++i) {
        const HighlightScopes::Path &path = piece.paths[i];
        // A parent comes before its children in piece.paths, so its new number is known here; 0
        // stays 0, the root.
        ours[i] = this->path(ours[path.parent], path.classes.join(u' '));
    }
    for (const HighlightScopes::Run &run : piece.runs)
        append(QStringView(piece.text).mid(run.start, run.length), ours[run.path]);
}
