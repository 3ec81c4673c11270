/*
 * Builds the panel's row of buttons and keeps their looks in step with the chat and the stored
 * settings. A click on the render or side button writes the flipped setting to the store and
 * touches no widget; the store's valueChanged signal then leads to the refresh method that reads
 * the setting back. The new-conversation button follows the chat's signals in the same way. The
 * two popovers are made on demand, and their member pointers double as the record of whether they
 * are open.
 */
#include "ai/panel/AIPanelHeader.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIPanelRules.h"
#include "ai/panel/AIWorkspaceGuide.h"
#include "ai/panel/AnchoredPopover.h"
#include "ai/panel/ChatHistoryPopover.h"
#include "ai/panel/PanelWidgets.h"
#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The buttons take the focus by Tab but not by a click, so clicking one leaves the keys where they
// were.
PaneToolbarButton *headerButton(const QString &icon, const QString &help, std::function<void()> action,
                                QWidget *parent, const QColor &inactive = StyleKit::styleIconMuted())
{
    auto *button = new PaneToolbarButton(icon, false, StyleKit::styleAccent(), inactive, help, std::move(action), parent);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The accessible name is set along with the tooltip so that a screen reader hears the same words,
// also after the text changes.
void setHelp(PaneToolbarButton *button, const QString &help)
{
    button->setToolTip(help);
    button->setAccessibleName(help);
}

} // namespace

AIPanelHeader::AIPanelHeader(AIChatViewModel &chat, UserDefaults &store, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_store(store)
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(4);

    row->addWidget(PanelWidgets::gradientSymbolLabel(QStringLiteral("sparkles"), 15, this));
    row->addWidget(PanelWidgets::plainLabel(QStringLiteral("AI"), StyleKit::styleFont(14, QFont::Medium),
                                            StyleKit::styleTextPrimary(), this));
    row->addStretch(1);

    m_history = headerButton(QStringLiteral("clock.arrow.circlepath"), tr("Chat history"), [this] {
        // A second click while the history is open does nothing; openPopover's closed handler
        // clears the pointer and makes the button work again.
        if (m_historyPopover)
            return;
        auto *history = new ChatHistoryPopover(m_chat.conversationManager(), m_chat);
        // This call fills m_historyPopover, so it must come before the connection below, which
        // uses it as the receiver.
        openPopover(m_historyPopover, m_history, QSize(300, 350), history);
        // Choosing a conversation or starting one closes the history.
        connect(history, &ChatHistoryPopover::finished, m_historyPopover, &QWidget::close);
    }, this);
    m_newConversation = headerButton(QStringLiteral("plus.message"), tr("New conversation"),
                                     [this] { m_chat.newConversation(); }, this);
    // Made without help text, as refreshRender sets the tooltip for the current state before the
    // constructor ends.
    m_render = new PaneToolbarButton(QStringLiteral("textformat"), true, StyleKit::styleAccentSecondary(),
                                     StyleKit::styleIconMuted(), {}, [this] {
                                         m_store.setValue(renderMarkdownKey, !m_store.boolValue(renderMarkdownKey, true));
                                     }, this);
    m_render->setFocusPolicy(Qt::TabFocus);
    m_render->setCheckable(true);
    m_guide = headerButton(QStringLiteral("questionmark.circle"), tr("AI Workspace guide"), [this] {
        if (!m_guidePopover)
            openPopover(m_guidePopover, m_guide, QSize(360, 480), new AIWorkspaceGuide);
    }, this);
    m_settings = headerButton(QStringLiteral("gearshape"), tr("AI Settings"), [this] {
        if (m_actions.openAISettings)
            m_actions.openAISettings();
    }, this, StyleKit::styleTextSecondary());
    m_side = headerButton(QStringLiteral("sidebar.right"), {}, [this] {
        // The setting is true for the left side and also when nothing is stored, so the first
        // click writes false and moves the panel right. The default must match the one in
        // refreshSide.
        m_store.setValue(panelSideKey, !m_store.boolValue(panelSideKey, true));
    }, this);
    m_close = headerButton(QStringLiteral("xmark"), tr("Close AI panel"), [this] {
        if (m_actions.close)
            m_actions.close();
        else
            m_chat.togglePanel();
    }, this);
    for (auto *button : {m_history, m_newConversation, m_render, m_guide, m_settings, m_side, m_close})
        row->addWidget(button);

    connect(&m_chat, &AIChatViewModel::messagesChanged, this, &AIPanelHeader::refreshNewConversation);
    connect(&m_chat, &AIChatViewModel::windowConversationIDChanged, this, &AIPanelHeader::refreshNewConversation);
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == renderMarkdownKey)
            refreshRender();
        else if (key == panelSideKey)
            refreshSide();
    });
    // The signals tell only of later changes, so the first icons, tooltips and checked state are
    // set here.
    refreshNewConversation();
    refreshRender();
    refreshSide();
}

void AIPanelHeader::refreshNewConversation()
{
    const auto look = AIPanelRules::newConversationLook(m_chat.estimatedTokenCount());
    m_newConversation->setIconName(look.icon);
    setHelp(m_newConversation, look.tooltip);
}

void AIPanelHeader::refreshRender()
{
    const bool rendered = m_store.boolValue(renderMarkdownKey, true);
    m_render->setIconName(rendered ? QStringLiteral("textformat") : QStringLiteral("text.alignleft"));
    // The active look and the checked state are separate properties of the button and must be set
    // together.
    m_render->setActive(rendered);
    m_render->setChecked(rendered);
    setHelp(m_render, rendered ? tr("Rendered markdown (click for raw)") : tr("Raw text (click for rendered)"));
}

void AIPanelHeader::refreshSide()
{
    const bool onLeft = m_store.boolValue(panelSideKey, true);
    m_side->setIconName(onLeft ? QStringLiteral("sidebar.right") : QStringLiteral("sidebar.left"));
    setHelp(m_side, onLeft ? tr("Move to right side") : tr("Move to left side"));
}

void AIPanelHeader::openPopover(AnchoredPopover *&popover, PaneToolbarButton *anchor, const QSize &size,
                                QWidget *content)
{
    popover = new AnchoredPopover(content, size, anchor);
    // The handler runs long after this call, so it keeps the address of the member that was passed
    // in. The popover argument must therefore be a member of this header, not a local variable.
    // The popover is itself the sender of closed, hence deleteLater; the member is cleared at
    // once, so the next click can open a new one.
    AnchoredPopover **slot = &popover;
    connect(popover, &AnchoredPopover::closed, this, [slot] {
        (*slot)->deleteLater();
        *slot = nullptr;
    });
    popover->open();
}

void AIPanelHeader::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void AIPanelHeader::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

// The signal goes out on a change of state only, so a repeated enter or leave event doesn't start
// another banner refresh.
void AIPanelHeader::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged(hovered);
}
