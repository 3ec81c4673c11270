/*
 * A checkable pill whose look follows three sources: the chat's override, the embeddings index and
 * a stored setting. A change in any of them leads to refresh, which asks AIPanelRules for the
 * state and copies it into the button's enabled, checked, text and tooltip properties. Painting
 * and sizing then read only those properties, so the pill keeps no state of its own.
 */
#include "ai/panel/VaultContextPill.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIPanelRules.h"
#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "style/StyleKit.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// sizeHint and paintEvent share these measures, in pixels. The caption starts at 8 + 11 + 4 = 23,
// and the hint's width is 31 plus the caption's.
constexpr int symbolSize = 11;
constexpr int spacing = 4;
constexpr int padX = 8;
constexpr int padY = 3;
constexpr qreal radius = 5;

QFont captionFont()
{
    QFont font;
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

VaultContextPill::VaultContextPill(AIChatViewModel &chat, VaultEmbeddingsService &service, UserDefaults &store,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_chat(chat)
    , m_service(service)
    , m_store(store)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(captionFont());
    connect(&m_chat, &AIChatViewModel::useVaultContextOverrideChanged, this, &VaultContextPill::refresh);
    connect(&m_service, &VaultEmbeddingsService::indexChanged, this, &VaultContextPill::refresh);
    // The store reports every key through one signal, so other settings are filtered out here.
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == AIChatViewModel::useVaultContextKey)
            refresh();
    });
    refresh();
}

// Replaces the base class's toggling of the checked flag. A click must not flip it directly, as
// the rules decide from override and setting together what is shown.
void VaultContextPill::nextCheckState()
{
    // The click writes the window's override only; the state then follows it.
    const bool setting = m_store.boolValue(AIChatViewModel::useVaultContextKey, false);
    m_chat.setUseVaultContextOverride(AIPanelRules::vaultPillClick(m_chat.useVaultContextOverride(), setting));
    refresh();
}

void VaultContextPill::refresh()
{
    // No index and an index with zero chunks are different inputs to the rules: the first leaves
    // this empty, the second gives 0.
    std::optional<qsizetype> chunks;
    if (const auto index = m_service.index())
        chunks = index->chunks.size();
    const auto state = AIPanelRules::vaultPillState(chunks, m_chat.useVaultContextOverride(),
                                                    m_store.boolValue(AIChatViewModel::useVaultContextKey, false));
    setEnabled(state.enabled);
    setChecked(state.active);
    setText(state.caption);
    setToolTip(state.tooltip);
    setAccessibleName(QStringLiteral("Vault context"));
    setAccessibleDescription(state.tooltip);
    // The caption's width feeds sizeHint, so the layout has to ask again when the text changes.
    updateGeometry();
    update();
}

QSize VaultContextPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {padX + symbolSize + spacing + metrics.horizontalAdvance(text()) + padX,
            padY + qMax(symbolSize, metrics.height()) + padY};
}

void VaultContextPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isChecked();
    QColor foreground = active ? StyleKit::styleAccentSecondary()
                               : StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.6);
    // Disabling halves the alpha the colour already has, so the inactive 0.6 becomes 0.3.
    if (!isEnabled())
        foreground = StyleKit::withAlpha(foreground, foreground.alphaF() * 0.5);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    if (active)
        painter.fillPath(path, StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.12));
    else
        painter.strokePath(path, QPen(StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.25), 1));
    // The focus ring is stroked over the fill or the outline, so it shows in both states.
    if (hasFocus())
        painter.strokePath(path, QPen(StyleKit::styleAccent(), 1));
    const int symbolTop = (height() - symbolSize) / 2;
    painter.drawPixmap(QPoint(padX, symbolTop),
                       Icons::pixmap(QStringLiteral("rectangle.stack"), symbolSize, foreground, devicePixelRatioF()));
    painter.setPen(foreground);
    painter.drawText(QRect(padX + symbolSize + spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
