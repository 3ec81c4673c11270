/*
 * Gives each window command a default that does nothing, and routes commands to the bundle of the
 * key window, looked up at each call.
 */
#include "window/WindowActions.h"

// Calling an empty std::function throws, so each closure starts as an empty lambda.
WindowActions::WindowActions(QObject *parent)
    : QObject(parent)
    , exportDocument([] {})
    , quickExportPDF([] {})
    , insertMarkdown([](MarkdownInsertItem) {})
    , setViewMode([](ViewMode) {})
    , togglePreview([] {})
    , togglePDFPreview([] {})
    , toggleFocusMode([] {})
    , toggleOutline([] {})
    , toggleFind([] {})
    , toggleFindReplace([] {})
    , increaseFontSize([] {})
    , decreaseFontSize([] {})
    , resetFontSize([] {})
    , showKeyboardShortcuts([] {})
    , showWelcome([] {})
    , showWhatsNew([] {})
    , saveToVault([] {})
    , saveAsTemplate([] {})
    , captureSidebarState([] {})
    , startPresentation([](PlayMode) {})
{
}

void WindowActions::dispatch(const std::function<void(WindowActions &)> &command)
{
    if (WindowActions *actions = KeyWindowActions::instance().current())
        command(*actions);
}

KeyWindowActions &KeyWindowActions::instance()
{
    static KeyWindowActions keyActions;
    return keyActions;
}

void KeyWindowActions::setCurrent(WindowActions *actions)
{
    if (m_current == actions)
        return;
    // Otherwise the later destruction of a former bundle would announce a change that didn't
    // happen.
    if (m_current)
        disconnect(m_current, &QObject::destroyed, this, nullptr);
    m_current = actions;
    // The QPointer is already null when destroyed is emitted, so listeners see no current bundle.
    if (actions)
        connect(actions, &QObject::destroyed, this, &KeyWindowActions::currentChanged);
    Q_EMIT currentChanged();
}
