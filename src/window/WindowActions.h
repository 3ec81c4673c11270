#pragma once

#include "editor/MarkdownInsertItem.h"
#include "presentation/PlayMode.h"
#include "window/ViewMode.h"

#include <QObject>
#include <QPointer>

#include <functional>

// The commands one document window offers to the menus and the window
// toolbar: nineteen closures, each always present. A window builds its
// bundle when it first appears and keeps the same object for its lifetime;
// it may re-bind single closures later (insertMarkdown follows the editor).
// A closure whose target does not exist yet does nothing.
//
// Callers never keep a bundle: they ask for the key window's bundle when the
// command runs (see WindowActions::keyWindowActions) and do nothing when
// there is none.
class WindowActions : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit WindowActions(QObject *parent = nullptr);

    Action exportDocument;
    Action quickExportPDF;
    std::function<void(MarkdownInsertItem)> insertMarkdown;
    std::function<void(ViewMode)> setViewMode;
    Action togglePreview;
    Action togglePDFPreview;
    Action toggleFocusMode;
    Action toggleOutline;
    Action toggleFind;
    Action toggleFindReplace;
    Action increaseFontSize;
    Action decreaseFontSize;
    Action resetFontSize;
    Action showKeyboardShortcuts;
    Action showWelcome;
    Action showWhatsNew;
    Action saveToVault;
    Action saveAsTemplate;
    Action captureSidebarState;
    // Beyond the menus' nineteen: presentation mode in the given play mode
    // (the editor pane bar's presentation menu, slash commands).
    std::function<void(PlayMode)> startPresentation;

    // Calls `command` on the key window's bundle (KeyWindowActions); nothing
    // when there is none.
    static void dispatch(const std::function<void(WindowActions &)> &command);
};

// The focused value behind the menus: which bundle belongs to the key document
// window. The application shell sets it as windows and tabs gain focus; it is
// null while no document window is key (the settings window, no window at
// all, a window not yet shown). A destroyed bundle stops being key by itself.
class KeyWindowActions : public QObject
{
    Q_OBJECT

public:
    static KeyWindowActions &instance();

    WindowActions *current() const { return m_current; }
    void setCurrent(WindowActions *actions);

Q_SIGNALS:
    // Menus enable and disable their window items on this.
    void currentChanged();

private:
    QPointer<WindowActions> m_current;
};
