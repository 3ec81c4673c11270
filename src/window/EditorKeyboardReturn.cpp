#include "window/EditorKeyboardReturn.h"

#include "platform/ApplicationEventTap.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QWidget>

EditorKeyboardReturn::EditorKeyboardReturn(QWidget &view, QWidget &editor, QWidget &standIn,
                                           std::function<bool()> nothingOver)
    : m_view(view)
    , m_editor(&editor)
    , m_standIn(&standIn)
    , m_nothingOver(std::move(nothingOver))
    , m_editorWasShown(editor.isVisibleTo(&view))
{
    connect(qApp, &QApplication::focusChanged, this, &EditorKeyboardReturn::followFocus);
    // A widget's hiding is told to that widget alone.
    ApplicationEventTap::watch(this, {QEvent::Hide, QEvent::WindowActivate},
                               [this](QObject *watched, QEvent *event) {
                                   eventSeen(watched, event);
                                   return false;
                               });
}

EditorKeyboardReturn::~EditorKeyboardReturn()
{
    ApplicationEventTap::unwatch(this);
}

QWidget *EditorKeyboardReturn::shownEditor() const
{
    if (!m_editor || !m_editor->isVisible())
        return nullptr;
    return m_nothingOver() ? m_editor.data() : nullptr;
}

void EditorKeyboardReturn::giveKeysToEditor(Qt::FocusReason reason)
{
    m_fallen = nullptr;
    m_editor->setFocus(reason);
}

void EditorKeyboardReturn::followFocus(QWidget *old, QWidget *now)
{
    if (!m_view.isVisible())
        return;
    QWidget *window = m_view.window();
    if (!window->isActiveWindow())
        return;
    // The holder went away when it was hidden (with a part of the window it
    // was in) or deleted: the keys are where the window system put them, not
    // where anyone wanted them.
    const bool holderWent = old && old->window() == window && (!old->isVisible() || !now);
    if (!holderWent) {
        if (now != m_fallen)
            m_fallen = nullptr;
        return;
    }
    if (shownEditor()) {
        if (now != m_editor)
            giveKeysToEditor(Qt::OtherFocusReason);
        return;
    }
    m_fallen = now;
}

void EditorKeyboardReturn::windowActivated()
{
    if (!shownEditor())
        return;
    // The window's own focus widget takes the keys as it becomes active,
    // unless there is none, it no longer shows, it was moved to another
    // window (with the tab it was in) or it is where the keys only fell.
    QWidget *window = m_view.window();
    QWidget *holder = window->focusWidget();
    if (holder && holder != m_fallen && holder->isVisible() && holder->window() == window)
        return;
    giveKeysToEditor(Qt::ActiveWindowFocusReason);
}

void EditorKeyboardReturn::panesPlaced()
{
    const bool shown = m_editor && m_editor->isVisibleTo(&m_view);
    const bool cameBack = shown && !m_editorWasShown;
    m_editorWasShown = shown;
    if (!m_view.window()->isActiveWindow())
        return;
    if (!shown) {
        // The pane shown in the editor's stead comes on screen only after
        // the editor went when the editor was maximised over it: the keys
        // fell meanwhile to whatever came next in the focus chain, and go on
        // to that pane once it shows.
        if (m_fallen && QApplication::focusWidget() == m_fallen)
            giveKeysToStandIn(m_editor);
        return;
    }
    if (!cameBack || !shownEditor())
        return;
    // The pane shown alone holds the keys as the editor comes back when
    // they fell there, when the user clicked into it meanwhile, or when the
    // menu whose item brings the editor back gave them back to it: a menu
    // hands them to the widget that had them when it opened as it closes,
    // before its item acts, and where they fell is lost once the menu took
    // them itself (a menu does, after one use by the keys). Either way the
    // user left that pane for the editor.
    QWidget *keys = QApplication::focusWidget();
    const bool heldInStead = keys && (keys == m_fallen || (m_standIn && m_standIn->isAncestorOf(keys)));
    if (keys && !heldInStead && keys->isVisible() && keys->window() == m_view.window())
        return;
    giveKeysToEditor(Qt::OtherFocusReason);
}

void EditorKeyboardReturn::holderHiding(QWidget *hidden)
{
    // Taken over before the window system looks for a widget to hand the
    // keys to (or leaves them with the hidden one, which would take the keys
    // typed until it is deleted).
    QWidget *keys = QApplication::focusWidget();
    if (!keys || (keys != hidden && !hidden->isAncestorOf(keys)))
        return;
    if (!m_view.isVisible() || hidden->window() != m_view.window() || !m_view.window()->isActiveWindow())
        return;
    if (shownEditor())
        giveKeysToEditor(Qt::OtherFocusReason);
    else if (m_editor && (hidden == m_editor || hidden->isAncestorOf(m_editor) || !m_editor->isVisible()))
        giveKeysToStandIn(hidden);
}

void EditorKeyboardReturn::giveKeysToStandIn(QWidget *hidden)
{
    // The pane left on screen alone takes them (its page scrolls by the
    // arrows), not the next widget of the focus chain: that one depends on
    // the order the widgets were made in, and a page's own widget is made
    // when its first page loads, often after the status bar's.
    if (!m_standIn || !m_standIn->isVisible() || hidden == m_standIn || hidden->isAncestorOf(m_standIn)
        || m_standIn->window() != m_view.window())
        return;
    // Its page, a web view or a scrolled view of PDF pages, rather than a
    // button of its bar; the pane itself while it shows neither.
    QWidget *taker = m_standIn;
    for (QWidget *inside : m_standIn->findChildren<QWidget *>()) {
        const bool page = inside->inherits("QWebEngineView") || qobject_cast<QAbstractScrollArea *>(inside);
        if (page && inside->isVisible() && inside->isEnabled()) {
            taker = inside;
            break;
        }
    }
    m_fallen = nullptr;
    taker->setFocus(Qt::OtherFocusReason);
}

void EditorKeyboardReturn::eventSeen(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
        holderHiding(static_cast<QWidget *>(watched));
    // Sent before the window hands the keys to its focus widget, so the
    // editor given them here is the one that takes them.
    else if (type == QEvent::WindowActivate && watched == &m_view)
        windowActivated();
}
