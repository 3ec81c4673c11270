/*
 * Puts the AI panel together from header, setup notice, message area and input bar, and keeps the
 * notice, the page shown and the context-size banner up to date. The view starts empty:
 * attachToWindow or attachToChat hands it a chat once, and build makes the widgets then or on the
 * first show. Signals from the chat, the header and the store lead to the refresh methods, which
 * ask AIPanelRules what to show and apply it. Some handlers are connected before the widgets
 * exist, so they test for them first.
 */
#include "ai/panel/AIPanelView.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ChatEditor.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelHeader.h"
#include "ai/panel/AIPanelRules.h"
#include "ai/panel/ChatEmptyStateGuide.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/PanelWidgets.h"
#include "ai/panel/VaultCandidateSource.h"
#include "platform/ElidingLabel.h"
#include "platform/Icons.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PaintedTransition.h"
#include "platform/UserDefaults.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "window/ChatLinkOpener.h"
#include "window/SideColumnController.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace PanelWidgets;

namespace {

// Automatic filling paints with the palette's Window colour, so both have to be set. The widget is
// returned so that it can be made and filled in one expression.
QWidget *filled(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

AIPanelView::AIPanelView(std::function<void()> openSettings, std::function<void()> close, QWidget *parent)
    : AIPanelView(UserDefaults::standard(), VaultEmbeddingsService::shared(), VaultManager::shared(),
                  std::move(openSettings), std::move(close), parent)
{
}

AIPanelView::AIPanelView(UserDefaults &store, VaultEmbeddingsService &embeddings, std::function<void()> openSettings,
                         std::function<void()> close, QWidget *parent)
    : AIPanelView(store, embeddings, VaultManager::shared(), std::move(openSettings), std::move(close), parent)
{
}

AIPanelView::AIPanelView(UserDefaults &store, VaultEmbeddingsService &embeddings, VaultManager &vault,
                         std::function<void()> openSettings, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_embeddings(embeddings)
    , m_vault(vault)
    , m_openSettings(std::move(openSettings))
    , m_close(std::move(close))
    , m_onDeviceAvailable(&LLMService::isAppleIntelligenceAvailable)
{
    setAcceptDrops(true);
    filled(this, StyleKit::styleSurface());
    // These two connections are made before there is a chat or any widget. syncStreamIntoEditor
    // and refreshStatus return early until then.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString &name) {
        if (name == Notifications::aiStreamIntoEditorChanged)
            syncStreamIntoEditor();
    });
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == LLMSettings::modelNameKey)
            refreshStatus();
    });
}

void AIPanelView::attachToWindow(const WindowSlotContext &context)
{
    // Set before the check below, so a second call can still change the link opener though the
    // chat stays the first one given.
    setLinkOpener(context.chatLinks);
    if (!context.chat || m_chat)
        return;
    // Asked for by the user and shown, the panel takes the keys; shown for
    // any other reason (the window opens with it, widens, a maximised pane
    // comes back), it leaves them where the user is typing.
    if (context.sideColumn)
        connect(context.sideColumn, &SideColumnController::aiPanelAskedFor, this, [this] {
            // A request that arrives while the panel is hidden or its window is in the background
            // must not move the focus.
            if (isVisible() && window()->isActiveWindow())
                focusPrompt();
        });
    // A window usually opens with its side column closed: the panel's many
    // widgets are built when it is first shown, not before the window's
    // first paint.
    m_chat = context.chat;
    // Otherwise showEvent builds the widgets through buildWhileShown.
    if (isVisible())
        build();
}

void AIPanelView::setLinkOpener(ChatLinkOpener *opener)
{
    m_links = opener;
}

void AIPanelView::handleOpenURL(const QUrl &url)
{
    if (m_links)
        m_links->open(url);
}

// Unlike attachToWindow, this builds at once, whether the panel is visible or not. A panel that
// already has a chat keeps it, since build must not run twice.
void AIPanelView::attachToChat(AIChatViewModel &chat)
{
    if (m_chat)
        return;
    m_chat = &chat;
    build();
}

void AIPanelView::buildWhileShown()
{
    // The header is the first widget build makes, so it tells whether the building is done.
    if (!m_chat || m_header)
        return;
    build();
    // Children made while the panel is already on screen show only when told
    // to (a layout would show them a turn later, after a paint without them).
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child whose visibility was set on purpose carries this attribute. Without the test the
        // notice that refreshStatus has just hidden would come up again.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    }
}

AIChatViewModel *AIPanelView::chat() const
{
    return m_chat;
}

void AIPanelView::setOnDeviceAvailability(std::function<bool()> available)
{
    m_onDeviceAvailable = std::move(available);
    // The notice depends on this answer as well as on the model name, so it is worked out anew.
    // Before build this does nothing.
    refreshStatus();
}

void AIPanelView::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An empty m_close stays empty in the copy, and the header then falls back to flipping the
    // chat's panel flag.
    m_header = new AIPanelHeader(*m_chat, m_store, {[this] { openAISettings(); }, m_close}, this);
    column->addWidget(m_header);

    // The not-configured notice.
    m_notConfigured = new QWidget(this);
    // The style sheet below selects by this name, which keeps the tint from being applied to each
    // label and the button inside as well.
    m_notConfigured->setObjectName(QStringLiteral("notConfiguredNotice"));
    // Lets a plain QWidget paint the background from its style sheet.
    m_notConfigured->setAttribute(Qt::WA_StyledBackground);
    m_notConfigured->setStyleSheet(QStringLiteral("#notConfiguredNotice { background: %1; }")
                                       .arg(css(StyleKit::systemOrange(), 0.06)));
    auto *notice = new QVBoxLayout(m_notConfigured);
    notice->setContentsMargins(12, 12, 12, 12);
    notice->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 13, StyleKit::systemOrange(),
                                    m_notConfigured));
    titleRow->addWidget(plainLabel(tr("No AI model connected"), systemFont(12, QFont::DemiBold),
                                   StyleKit::styleTextPrimary(), m_notConfigured));
    titleRow->addStretch(1);
    notice->addLayout(titleRow);
    auto *explanation = plainLabel(tr("Connect a local model (Ollama, LM Studio) or cloud provider (Claude, "
                                      "OpenRouter) to get started."),
                                   systemFont(11), StyleKit::styleTextSecondary(), m_notConfigured);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    notice->addWidget(explanation);
    auto *openSettings = new QPushButton(tr("Open AI Settings"), m_notConfigured);
    openSettings->setIcon(QIcon(Icons::pixmap(QStringLiteral("gearshape"), 11, StyleKit::styleAccent(),
                                              devicePixelRatioF())));
    openSettings->setFont(systemFont(11, QFont::Medium));
    openSettings->setFocusPolicy(Qt::TabFocus);
    openSettings->setCursor(Qt::PointingHandCursor);
    openSettings->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                               " border-radius: 6px; padding: 4px 12px; }")
                                    .arg(css(StyleKit::styleAccent()), css(StyleKit::styleAccent(), 0.10)));
    connect(openSettings, &QPushButton::clicked, this, &AIPanelView::openAISettings);
    notice->addWidget(openSettings, 0, Qt::AlignHCenter);
    column->addWidget(m_notConfigured);

    // The message area with the context-size banner over its top edge.
    auto *messageStack = new QWidget(this);
    auto *stack = new QGridLayout(messageStack);
    stack->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(messageStack);
    m_listModel = new ChatMessageListModel(*m_chat, m_store, this);
    // The member is read at each call rather than copied, so a function given later to
    // setOnDeviceAvailability is used here too.
    m_listModel->setOnDeviceAvailability([this] { return m_onDeviceAvailable(); });
    // Vault notes named in answers become links to them.
    m_candidates = new VaultCandidateSource(m_vault, this);
    // The signal reports later changes of the table, so the current one is handed over first.
    m_listModel->setCandidates(m_candidates->table());
    connect(m_candidates, &VaultCandidateSource::tableChanged, m_listModel,
            [this] { m_listModel->setCandidates(m_candidates->table()); });
    m_messages = new ChatMessageListView(*m_listModel, m_pages);
    connect(m_messages, &ChatMessageListView::linkActivated, this, &AIPanelView::handleOpenURL);
    // Tab from the prompt reaches the list's controls first: the editor next
    // in the window would keep Tab for itself.
    connect(m_messages, &ChatMessageListView::tabStopsChanged, this, &AIPanelView::orderTabStops);
    m_pages->addWidget(m_messages);
    m_emptyState = new QWidget(m_pages);
    m_emptyState->setObjectName(QStringLiteral("emptyStatePage"));
    auto *emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    m_guide = new ChatEmptyStateGuide(*m_chat, m_embeddings, m_vault, m_emptyState);
    emptyColumn->addWidget(m_guide);
    // A chip fills the prompt; the user goes on typing after its text.
    connect(m_guide, &ChatEmptyStateGuide::examplePromptChosen, this, [this] {
        // The input bar is made further down; this runs on a click, when build is long finished.
        m_inputBar->prompt()->moveCursor(QTextCursor::End);
        focusPrompt();
    });
    m_pages->addWidget(m_emptyState);
    // Pages and banner share one grid cell. The banner is made later and so lies on top, and its
    // top alignment keeps it to its own height.
    stack->addWidget(m_pages, 0, 0);

    m_banner = filled(new QWidget(messageStack), StyleKit::styleSurfaceHigh());
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(16, 4, 16, 4);
    banner->setSpacing(4);
    m_bannerDot = new QLabel(m_banner);
    m_bannerDot->setFixedSize(5, 5);
    QFont mono = systemFont(9, QFont::Medium);
    mono.setFamily(QStringLiteral("monospace"));
    m_bannerCount = plainLabel({}, mono, StyleKit::styleTextSecondary(), m_banner);
    // The separator dot and the button sit in a widget of their own, so refreshBanner can show or
    // hide both at once.
    m_bannerNewChat = new QWidget(m_banner);
    auto *newChatRow = new QHBoxLayout(m_bannerNewChat);
    newChatRow->setContentsMargins(0, 0, 0, 0);
    newChatRow->setSpacing(4);
    newChatRow->addWidget(plainLabel(QStringLiteral("\u00b7"), font(),
                                     StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.3), m_bannerNewChat));
    auto *startNewChat = new QPushButton(tr("Start new chat"), m_bannerNewChat);
    // refreshBanner finds the button by this name and uses the result without a test, so the two
    // names must stay the same.
    startNewChat->setObjectName(QStringLiteral("startNewChat"));
    startNewChat->setFlat(true);
    startNewChat->setFocusPolicy(Qt::TabFocus);
    startNewChat->setCursor(Qt::PointingHandCursor);
    startNewChat->setFont(systemFont(9, QFont::Medium));
    connect(startNewChat, &QPushButton::clicked, m_chat, &AIChatViewModel::newConversation);
    newChatRow->addWidget(startNewChat);
    // In a narrow panel the level's name gives way first, shortened with "…".
    auto *bannerLabel = new ElidingLabel(m_banner);
    bannerLabel->setFont(systemFont(9));
    QPalette labelColours = bannerLabel->palette();
    labelColours.setColor(QPalette::WindowText, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
    bannerLabel->setPalette(labelColours);
    m_bannerLabel = bannerLabel;
    banner->addWidget(m_bannerDot);
    banner->addWidget(m_bannerCount);
    banner->addWidget(m_bannerNewChat);
    banner->addStretch(1);
    banner->addWidget(m_bannerLabel, 0, Qt::AlignRight);
    stack->addWidget(m_banner, 0, 0, Qt::AlignTop);
    // The stretch gives the message area all the height that the header, notice and input bar
    // leave.
    column->addWidget(messageStack, 1);

    m_inputBar = new ChatInputBar(*m_chat, m_embeddings, m_store, this);
    column->addWidget(m_inputBar);

    // Only this connection passes true, which lets the banner fade. The ones for messages and
    // conversation use the default and switch it at once.
    connect(m_header, &AIPanelHeader::hoveredChanged, this, [this] { refreshBanner(true); });
    connect(m_chat, &AIChatViewModel::messagesChanged, this, [this] { refreshBanner(); });
    connect(m_chat, &AIChatViewModel::windowConversationIDChanged, this, [this] { refreshBanner(); });
    connect(m_chat, &AIChatViewModel::messagesChanged, this, &AIPanelView::refreshPage);
    connect(m_chat, &AIChatViewModel::windowConversationIDChanged, this, &AIPanelView::refreshPage);
    connect(m_chat, &AIChatViewModel::isLoadingChanged, this, &AIPanelView::refreshPage);
    // None of the signals has fired yet for the chat's present state, so everything is brought up
    // to date once by hand.
    refreshStatus();
    refreshBanner();
    refreshPage();
    orderTabStops();
}

void AIPanelView::orderTabStops()
{
    // The list is connected before the input bar is made, so a change of its stops during build
    // ends here. Build calls this again as its last step.
    if (!m_inputBar)
        return;
    // Each stop is chained to the one before it: with stops A and B the order becomes prompt, A,
    // B. The whole chain is set again on every change.
    QWidget *previous = m_inputBar->prompt();
    for (QWidget *stop : m_messages->tabStops()) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void AIPanelView::refreshPage()
{
    const auto page = AIPanelRules::messageAreaPage(m_chat->visibleMessages().size(), m_chat->isLoading());
    // While a first reply is loading the count may still be 0, yet the message page shows. The
    // cast gives both branches one pointer type.
    m_pages->setCurrentWidget(page == AIPanelRules::MessageAreaPage::EmptyState ? m_emptyState
                                                                               : static_cast<QWidget *>(m_messages));
}

void AIPanelView::refreshStatus()
{
    if (!m_notConfigured)
        return;
    // Linux has no on-device model, so only the not-configured notice has a
    // widget; an available one would simply show no notice.
    const auto row = AIPanelRules::statusRow(m_store.stringValue(LLMSettings::modelNameKey), m_onDeviceAvailable());
    m_notConfigured->setVisible(row == AIPanelRules::StatusRow::NotConfigured);
}

void AIPanelView::refreshBanner(bool hovering)
{
    const auto banner = AIPanelRules::contextSizeBanner(m_chat->estimatedTokenCount(), m_header->isHovered());
    // isHidden tells whether the banner itself was hidden. isVisible would also be false while the
    // whole panel is out of sight.
    const bool wasShown = !m_banner->isHidden();
    // Only the hover brings the banner in or out with a fade; a count that
    // grows past the heavy mark shows it at once.
    const bool fades = hovering && wasShown != banner.has_value() && m_banner->parentWidget()->isVisible();
    // A fade still running is brought to its end first, so that it doesn't get into the picture
    // taken for the next one.
    if (fades && m_bannerFade)
        m_bannerFade->finish();
    QWidget *stack = m_banner->parentWidget();
    if (!banner) {
        // The picture and the place are taken while the banner is still there; after hide there is
        // nothing left to fade out. At 3000 tokens this happens when the pointer leaves the
        // header, at 9000 the rule keeps the banner and this branch isn't reached.
        const QPixmap before = fades ? PaintedTransition::capture(m_banner) : QPixmap();
        const QRect area = m_banner->geometry();
        m_banner->hide();
        m_messages->setTopInset(0);
        if (fades)
            m_bannerFade = PaintedTransition::fadeOut(stack, area, before, contextBannerFadeMs,
                                                      QEasingCurve(QEasingCurve::InOutQuad));
        return;
    }
    // The picture is made in device pixels and drawn in logical ones: at a ratio of 2 it holds 10
    // by 10 pixels, while the circle is still given as 5 by 5.
    QPixmap dot(m_bannerDot->size() * devicePixelRatioF());
    dot.setDevicePixelRatio(devicePixelRatioF());
    dot.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is handed to the label.
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(banner->color);
        painter.drawEllipse(QRectF(0, 0, 5, 5));
    }
    m_bannerDot->setPixmap(dot);
    m_bannerCount->setText(QStringLiteral("~") + banner->countText + QStringLiteral(" tokens"));
    QPalette palette = m_bannerCount->palette();
    palette.setColor(QPalette::WindowText, banner->color);
    m_bannerCount->setPalette(palette);
    // Set together with the texts before the height is asked for below, since the size hint
    // depends on what the banner holds.
    m_bannerNewChat->setVisible(banner->offersNewChat);
    m_bannerNewChat->findChild<QPushButton *>(QStringLiteral("startNewChat"))
        ->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }")
                            .arg(css(banner->color)));
    m_bannerLabel->setFullText(banner->label);
    // The conversation starts below the banner, which lies over its top edge.
    m_messages->setTopInset(m_banner->sizeHint().height());
    if (!fades) {
        m_banner->show();
        return;
    }
    // The messages as they were under the banner's place fade into it.
    const QRect area(0, 0, stack->width(), m_banner->sizeHint().height());
    // Taken before the banner is shown, or the picture would already contain it and there would be
    // no change to fade.
    const QPixmap before = PaintedTransition::capture(stack, area);
    m_banner->show();
    // A widget just shown gets its place when the layout next runs. Running it now makes the
    // geometry read in the next line the real one.
    stack->layout()->activate();
    m_bannerFade = PaintedTransition::fadeOut(stack, m_banner->geometry(), before, contextBannerFadeMs,
                                              QEasingCurve(QEasingCurve::InOutQuad));
}

void AIPanelView::openAISettings()
{
    // Stored before the window is opened, so that the AI tab is already chosen when the window
    // reads it. The tab is stored even if no function to open the window was given.
    m_store.setValue(settingsSelectedTabKey, QStringLiteral("ai"));
    if (m_openSettings)
        m_openSettings();
}

void AIPanelView::syncStreamIntoEditor()
{
    if (!m_chat)
        return;
    // The setting counts as on when nothing is stored. The chat is told only of a real difference,
    // so a notification without a change leaves it alone.
    const bool value = m_store.boolValue(AIChatViewModel::streamIntoEditorKey, true);
    if (value != m_chat->streamIntoEditor())
        m_chat->setStreamIntoEditor(value);
}

void AIPanelView::focusPrompt()
{
    if (m_inputBar)
        m_inputBar->prompt()->setFocus(Qt::OtherFocusReason);
}

void AIPanelView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the later drop only to a widget that accepted the drag here. A drag without usable
    // files is left unaccepted.
    if (!droppedFiles(event->mimeData(), m_chat).isEmpty())
        event->acceptProposedAction();
}

void AIPanelView::dropEvent(QDropEvent *event)
{
    // The files are worked out anew from the drop's own data. Without a chat there is nothing to
    // attach them to, and the drop stays unaccepted.
    const QStringList files = droppedFiles(event->mimeData(), m_chat);
    if (files.isEmpty() || !m_chat)
        return;
    event->acceptProposedAction();
    for (const QString &file : files)
        m_chat->attachFile(file);
}

void AIPanelView::showEvent(QShowEvent *event)
{
    // Built before the base class handles the event, so the first paint already has the widgets.
    // On later shows this returns at once.
    buildWhileShown();
    QWidget::showEvent(event);
}

void AIPanelView::hideEvent(QHideEvent *event)
{
    // Read before anything else can move the focus. With no focus widget at all the answer is
    // false.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // the focus alone. Otherwise the editor gets the keys back, but only if they were in the
    // panel, so hiding it doesn't take them from another widget.
    if (event->spontaneous() || !hadFocus || !m_chat)
        return;
    if (ChatEditor *editor = m_chat->editor())
        editor->focus();
}
