#pragma once

#include "window/OutlineSidebar.h"

#include <QObject>
#include <QPointer>

class MainWindowView;

// The outline of one document window: the headings of its text in the
// window's outline column, the jump to a heading and the column's close
// button.
//
// The headings follow every edit while the column is on screen; while it is
// hidden the edits only mark them stale, and the column takes the text's
// headings when it comes back, before it is drawn. What the user sees is the
// same as extracting on every edit, without the cost on every keystroke.
class WindowOutline : public QObject
{
    Q_OBJECT

public:
    explicit WindowOutline(MainWindowView &window);

    OutlineSidebar *sidebar() const { return m_sidebar; }
    const QList<OutlineHeading> &outlineHeadings() const { return m_headings; }

    // Puts the start of 1-based `line` at the top of the editor, the caret
    // there and the focus in the editor; nothing without an editor.
    void jumpToHeading(int line);
    void closeOutline();

    // The window's text changed (an edit, a template, a reload); it is read
    // only while the column is on screen.
    void textChanged();

private:
    void extractOutlineHeadings(const QString &text);

    MainWindowView &m_window;
    QPointer<OutlineSidebar> m_sidebar;
    QList<OutlineHeading> m_headings;
    bool m_stale = true;
};
