/*
 * Turns the window's text into the sidebar's heading list, and a picked heading back into a caret
 * position in the editor. Text changes arrive at textChanged, which extracts at once or sets
 * m_stale, and the sidebar's shown signal later settles that debt. Closing goes through
 * WindowState instead of hiding the sidebar here.
 */
#include "window/WindowOutline.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/OutlineSidebar.h"
#include "window/WindowState.h"

#include <QScrollBar>
#include <QTextBlock>

WindowOutline::WindowOutline(MainWindowView &window)
    : QObject(&window)
    , m_window(window)
    , m_sidebar(new OutlineSidebar)
{
    connect(m_sidebar, &OutlineSidebar::headingSelected, this, &WindowOutline::jumpToHeading);
    connect(m_sidebar, &OutlineSidebar::closeRequested, this, &WindowOutline::closeOutline);
    connect(m_sidebar, &OutlineSidebar::shown, this, [this] {
        // m_stale starts out true, so the first showing extracts even if no edit came before it.
        if (m_stale)
            extractOutlineHeadings(m_window.text());
    });
    connect(window.editorPane(), &EditorPane::textChanged, this, &WindowOutline::textChanged);
    window.setOutline(m_sidebar);
}

void WindowOutline::textChanged()
{
    if (m_sidebar && m_sidebar->isVisible())
        extractOutlineHeadings(m_window.text());
    else
        m_stale = true;
}

void WindowOutline::extractOutlineHeadings(const QString &text)
{
    m_stale = false;
    m_headings = OutlineHeadings::extract(text);
    if (m_sidebar)
        m_sidebar->setHeadings(m_headings);
}

void WindowOutline::closeOutline()
{
    m_window.state()->setShowOutlineSidebar(false);
}

void WindowOutline::jumpToHeading(int line)
{
    MarkdownEditorCoordinator *coordinator = m_window.state()->editorCoordinator();
    HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr;
    if (!view)
        return;
    // Offsets in the editor's own text, whose UTF-16 positions are the
    // document's positions.
    const int target = int(OutlineHeadings::lineStart(view->documentText(), line));
    QTextCursor cursor(view->document());
    // characterCount includes the final block separator, so the last valid position is one less:
    // an empty document counts 1 and the caret lands at 0.
    cursor.setPosition(qBound(0, target, view->document()->characterCount() - 1));

    // The plain text view scrolls by visual lines: the heading's line goes to
    // the top.
    view->verticalScrollBar()->setValue(cursor.block().firstLineNumber());
    // Scrolling came first, so the caret is normally in view already and ensureCursorVisible need
    // not move the heading away from the top.
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    view->setFocus(Qt::OtherFocusReason);
}
