/*
 * Keeps a menu action and a stored flag in step. A click only flips the flag; the title is
 * refreshed when the store reports that key as changed, so a change made elsewhere takes the same
 * path. The store is held by reference and must outlive this object.
 */
#include "app/SyntaxHighlightingToggle.h"

#include "editor/EditorSettings.h"
#include "platform/CommandShortcuts.h"
#include "platform/UserDefaults.h"

#include <QAction>

SyntaxHighlightingToggle::SyntaxHighlightingToggle(UserDefaults &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_action(new QAction(this))
{
    m_action->setShortcut(CommandShortcuts::key(ShortcutCommand::toggleSyntaxHighlighting));
    connect(m_action, &QAction::triggered, this, [this] {
        const QString &key = EditorSettingKeys::debugDisableHighlighting;
        // The flag is negative: true means no colouring. A missing value counts as false, so the
        // first click stores true.
        m_store.setValue(key, !m_store.boolValue(key, false));
    });
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == EditorSettingKeys::debugDisableHighlighting)
            refresh();
    });
    refresh();
}

QString SyntaxHighlightingToggle::title(bool highlightingDisabled)
{
    return highlightingDisabled ? tr("Enable Syntax Highlighting") : tr("Disable Syntax Highlighting");
}

void SyntaxHighlightingToggle::refresh()
{
    m_action->setText(title(m_store.boolValue(EditorSettingKeys::debugDisableHighlighting, false)));
}
