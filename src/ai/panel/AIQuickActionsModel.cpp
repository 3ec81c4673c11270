/*
 * Decides what the card's keys and clicks do and reports the outcome through two callbacks and two
 * signals. One optional opened action picks the list, and the selected index counts within that
 * list, with -1 for no row. Opening, leaving, moving and hovering end in the changed signal, from
 * which the view redraws. Messages are composed only when an action runs, from the source text
 * taken at construction.
 */
#include "ai/panel/AIQuickActionsModel.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIPanelRules.h"
#include "platform/Graphemes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"

#include <algorithm>

AIQuickActionsModel::AIQuickActionsModel(UserDefaults &store, QString selectedText, bool isFullDocument, Execute onExecute,
                                         std::function<void()> onDismiss, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_selectedText(std::move(selectedText))
    , m_isFullDocument(isFullDocument)
    , m_onExecute(std::move(onExecute))
    , m_onDismiss(std::move(onDismiss))
{
}

QString AIQuickActionsModel::characterCountText() const
{
    return AIPanelRules::compactCount(Graphemes::count(m_selectedText));
}

// The reference may point into the opened action, so it must not be used after setShowing replaces
// that action.
const QList<AIQuickAction> &AIQuickActionsModel::displayedActions() const
{
    if (m_showingSubActions && m_showingSubActions->subActions)
        return *m_showingSubActions->subActions;
    return AIQuickAction::builtInActions();
}

bool AIQuickActionsModel::isHighlighted(int row) const
{
    // The range check comes first, so a row of -1 can't match the "nothing selected" index.
    const auto &rows = displayedActions();
    if (row < 0 || row >= rows.size())
        return false;
    return row == m_selectedIndex || (m_hoveredActionID && rows[row].id == *m_hoveredActionID);
}

void AIQuickActionsModel::setHovered(std::optional<QUuid> id)
{
    if (m_hoveredActionID == id)
        return;
    m_hoveredActionID = id;
    Q_EMIT changed();
}

void AIQuickActionsModel::moveSelection(int step)
{
    const int count = int(displayedActions().size());
    if (m_selectedIndex == -1 && step > 0) {
        m_selectedIndex = 0;
    } else if (m_selectedIndex == 0 && step < 0) {
        m_selectedIndex = -1;
        Q_EMIT promptFocusRequested();
    } else {
        // Stops at the ends without wrapping: with six rows, Down on index 5 gives min(6, 5) and
        // stays at 5.
        m_selectedIndex = std::max(std::min(m_selectedIndex + step, count - 1), 0);
    }
    // An arrow key takes the highlight over from the pointer; otherwise two rows could stay lit.
    m_hoveredActionID.reset();
    Q_EMIT changed();
}

bool AIQuickActionsModel::activateSelection()
{
    const auto &rows = displayedActions();
    if (m_selectedIndex < 0 || m_selectedIndex >= rows.size())
        return false;
    // Copied: opening sub-actions replaces the list the row lives in.
    const AIQuickAction action = rows[m_selectedIndex];
    runOrOpen(action);
    return true;
}

void AIQuickActionsModel::runOrOpen(const AIQuickAction &action)
{
    if (action.hasSubActions()) {
        setShowing(action);
        return;
    }
    if (m_onExecute)
        m_onExecute(composeQuickActionMessage(action, m_selectedText), action.appendsAfter);
}

// Escape leaves one level at a time: first the sub-action list, then the card.
void AIQuickActionsModel::handleEscape()
{
    if (m_showingSubActions) {
        setShowing(std::nullopt);
        return;
    }
    if (m_onDismiss)
        m_onDismiss();
}

void AIQuickActionsModel::goBack()
{
    setShowing(std::nullopt);
}

bool AIQuickActionsModel::submitCustomPrompt(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier)
        return false;
    if (activateSelection())
        return true;
    // A blank instruction sends nothing, yet Return still counts as handled, so the field gets no
    // line break. Typed instructions are always sent as replacing the source.
    if (const auto message = composeCustomInstructionMessage(m_customPrompt, m_selectedText); message && m_onExecute)
        m_onExecute(*message, false);
    return true;
}

bool AIQuickActionsModel::runShortcut(int number)
{
    if (m_showingSubActions || number < 1 || number > 3)
        return false;
    runOrOpen(AIQuickAction::builtInActions().at(number - 1));
    return true;
}

// The selection moves only when the opened action really changes: to the first row on opening, to
// none on return. The old id has to be read before the member is overwritten.
void AIQuickActionsModel::setShowing(std::optional<AIQuickAction> action)
{
    const std::optional<QUuid> before = m_showingSubActions ? std::optional(m_showingSubActions->id) : std::nullopt;
    const std::optional<QUuid> after = action ? std::optional(action->id) : std::nullopt;
    m_showingSubActions = std::move(action);
    if (before != after)
        m_selectedIndex = m_showingSubActions ? 0 : -1;
    Q_EMIT changed();
}

bool AIQuickActionsModel::streamIntoEditor() const
{
    return m_store.boolValue(AIChatViewModel::streamIntoEditorKey, true);
}

void AIQuickActionsModel::setStreamIntoEditor(bool value)
{
    // Compared before the write, since afterwards the stored value would equal the new one and no
    // window would be told.
    const bool changed = streamIntoEditor() != value;
    m_store.setValue(AIChatViewModel::streamIntoEditorKey, value);
    if (changed)
        NotificationCenter::defaultCenter().post(Notifications::aiStreamIntoEditorChanged);
}
