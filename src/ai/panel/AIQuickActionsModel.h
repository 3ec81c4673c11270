#pragma once

#include "ai/panel/AIQuickAction.h"

#include <QKeyCombination>
#include <QObject>

#include <functional>

class UserDefaults;
#include <optional>

// The quick-actions card's state and keys, without widgets: which list shows,
// which row the keyboard selected, which the pointer hovers, and what Return,
// the arrows, Escape and Ctrl+1 to Ctrl+3 do. It composes the message and
// hands it to the window; the card only draws it.
class AIQuickActionsModel : public QObject
{
    Q_OBJECT

public:
    using Execute = std::function<void(const QString &message, bool appendsAfter)>;

    AIQuickActionsModel(UserDefaults &store, QString selectedText, bool isFullDocument, Execute onExecute,
                        std::function<void()> onDismiss, QObject *parent = nullptr);

    const QString &selectedText() const { return m_selectedText; }
    bool isFullDocument() const { return m_isFullDocument; }
    // "1.2k": the source text's user-perceived characters.
    QString characterCountText() const;

    // The rows shown: the open action's sub-actions, else the catalogue.
    const QList<AIQuickAction> &displayedActions() const;
    const std::optional<AIQuickAction> &showingSubActions() const { return m_showingSubActions; }
    int selectedIndex() const { return m_selectedIndex; }
    std::optional<QUuid> hoveredActionID() const { return m_hoveredActionID; }
    bool isHighlighted(int row) const;
    QString customPrompt() const { return m_customPrompt; }
    void setCustomPrompt(const QString &text) { m_customPrompt = text; }

    void setHovered(std::optional<QUuid> id);
    void moveSelection(int step);
    // Runs or opens the selected row; false (the key passes on) without one.
    bool activateSelection();
    void runOrOpen(const AIQuickAction &action);
    void handleEscape();
    void goBack();
    // Return in the instruction field. False only for Shift+Return, which the
    // field takes as a line break. While a row is keyboard-selected, Return
    // runs that row: the field keeps the focus while the arrows move the
    // selection, so otherwise a selected row could never be run by key.
    bool submitCustomPrompt(Qt::KeyboardModifiers modifiers);
    // Ctrl+1 to Ctrl+3: the first three rows of the main list, as their hints
    // show. False for other numbers and in a sub-action list.
    bool runShortcut(int number);

    // Where answers go: true streams them into the editor (also when never
    // chosen). Setting a different value stores it and tells every window.
    bool streamIntoEditor() const;
    void setStreamIntoEditor(bool value);

Q_SIGNALS:
    // Rows, highlight or list changed: redraw.
    void changed();
    // The instruction field should take the keyboard focus.
    void promptFocusRequested();

private:
    void setShowing(std::optional<AIQuickAction> action);

    UserDefaults &m_store;
    QString m_selectedText;
    bool m_isFullDocument;
    Execute m_onExecute;
    std::function<void()> m_onDismiss;
    QString m_customPrompt;
    std::optional<QUuid> m_hoveredActionID;
    std::optional<AIQuickAction> m_showingSubActions;
    int m_selectedIndex = -1;
};
