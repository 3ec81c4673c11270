/*
 * Builds the card's widgets once and afterwards only shows, hides and fills them. Signals from the
 * embeddings service and the vault manager lead to refresh, which has VaultEmbeddingsCardRules
 * work out a fresh state and applies it to the progress block, the error label and the build
 * button. The button starts a rebuild and changes nothing on the card itself; the card moves on
 * when the service reports a new status. The whole card hides or shows with that state, and
 * shownChanged tells its surroundings.
 */
#include "ai/panel/VaultEmbeddingsEmptyCard.h"

#include "ai/panel/PanelWidgets.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace PanelWidgets;

namespace {

// Word wrap lets the text grow in height when the card is narrow, instead of forcing a minimum
// width on it.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, systemFont(11), StyleKit::styleTextSecondary(), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order matters at the end: refresh uses the progress, error and build widgets, whose pointers
// have no initial value, so it runs only after all of them exist. Its first shownChanged is
// emitted before anyone can have connected, so the creator has to read state().visible for the
// starting state.
VaultEmbeddingsEmptyCard::VaultEmbeddingsEmptyCard(VaultEmbeddingsService &service, VaultManager &vault,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_vault(vault)
{
    const QColor pink = StyleKit::styleAccentSecondary();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(symbolLabel(QStringLiteral("rectangle.stack.badge.person.crop"), 12, pink, this));
    QFont headingFont = systemFont(10, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->addWidget(plainLabel(tr("ASK YOUR VAULT"), headingFont, StyleKit::withAlpha(pink, 0.8), this));
    heading->addStretch(1);
    column->addLayout(heading);

    // Every embedder here runs on this computer and no built-in chat model
    // exists, so the text names only connected providers.
    column->addWidget(wrapped(tr("tallowPress reads your vault once, on this device, so the AI can bring the most "
                                 "relevant passages into each question, even from files you didn't mention. It "
                                 "works with any provider you connect."),
                              this));

    auto *bullets = new QVBoxLayout;
    bullets->setContentsMargins(0, 2, 0, 0);
    bullets->setSpacing(4);
    // The symbol names are plain Latin-1 keys for the icon lookup and are not translated; only the
    // texts go through tr.
    const std::pair<const char *, QString> rows[] = {
        {"magnifyingglass", tr("Search the vault sidebar by meaning, not just exact words")},
        {"text.bubble", tr("Ask the AI about anything you've written \u2014 it finds the right files")},
        {"lock.shield", tr("Embeddings stay on your computer; only the retrieved snippet text is sent to the AI")},
    };
    for (const auto &[symbol, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *icon = symbolLabel(QString::fromLatin1(symbol), 9, StyleKit::styleIconMuted(), this);
        // The fixed box gives the bullets one text edge whatever the width of each symbol, and
        // places the symbol level with the first line of a wrapped text.
        icon->setFixedSize(12, 11);
        icon->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(wrapped(text, this), 1);
        bullets->addLayout(row);
    }
    column->addLayout(bullets);

    // Label and bar sit in a widget of their own, so one setVisible call in refresh switches both,
    // and the layout closes the gap while they are hidden.
    m_progress = new QWidget(this);
    auto *progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 4, 0, 0);
    progress->setSpacing(6);
    m_progressLabel = plainLabel({}, systemFont(11, QFont::Medium), StyleKit::styleTextPrimary(), m_progress);
    m_progressBar = new QProgressBar(m_progress);
    // The bar takes whole numbers, so refresh scales the 0 to 1.0 progress to thousandths: one
    // file of three shows as 333.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressBar->setAccessibleName(tr("Indexing progress"));
    progress->addWidget(m_progressLabel);
    progress->addWidget(m_progressBar);
    column->addWidget(m_progress);

    m_error = plainLabel({}, systemFont(11), StyleKit::styleError(), this);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 2, 0, 0);
    column->addWidget(m_error);

    m_build = new QPushButton(tr("Build Vault Embeddings"), this);
    m_build->setFont(systemFont(11, QFont::DemiBold));
    m_build->setIcon(QIcon(Icons::pixmap(QStringLiteral("sparkles"), 11, StyleKit::styleOnAccent(),
                                         devicePixelRatioF())));
    m_build->setIconSize(QSize(11, 11));
    m_build->setCursor(Qt::PointingHandCursor);
    // Disabled is a state of its own here, for a vault without files: the same pink at 0.35 alpha
    // and the label at 0.6.
    m_build->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                          " padding: 7px 12px; margin-top: 4px; }"
                                          " QPushButton:focus { border: 1px solid %3; }"
                                          " QPushButton:disabled { background: %4; color: %5; }")
                               .arg(css(StyleKit::styleOnAccent()), css(pink), css(StyleKit::styleAccent()),
                                    css(pink, 0.35), css(StyleKit::styleOnAccent(), 0.6)));
    // The file list is read at the moment of the click, so the build covers the files the vault
    // knows then, not those at construction.
    connect(m_build, &QPushButton::clicked, this, [this] { m_service.rebuildIndex(m_vault.vaultFiles()); });
    column->addWidget(m_build);

    connect(&m_service, &VaultEmbeddingsService::statusChanged, this, &VaultEmbeddingsEmptyCard::refresh);
    connect(&m_vault, &VaultManager::vaultURLChanged, this, &VaultEmbeddingsEmptyCard::refresh);
    // A change in the files matters even when the status stays the same, since it decides whether
    // the build button is enabled.
    connect(&m_vault, &VaultManager::filesChanged, this, &VaultEmbeddingsEmptyCard::refresh);
    refresh();
}

// Applies the whole state each time instead of looking for differences. Progress, error and button
// depend on one action, so at most one of them is visible.
void VaultEmbeddingsEmptyCard::refresh()
{
    using VaultEmbeddingsCardRules::Action;
    const VaultEmbeddingsService::Status &status = m_service.status();
    // The on-device model's state matters only while the embedding model is
    // missing, and is asked afresh then.
    const AppleIntelligenceStatus onDevice = status.kind == VaultEmbeddingsService::Status::Kind::AssetsMissing
                                                 ? LLMService::appleIntelligenceStatus()
                                                 : AppleIntelligenceStatus::unavailable;
    const auto state = VaultEmbeddingsCardRules::cardState(m_vault.isVaultOpen(), !m_vault.vaultFiles().isEmpty(),
                                                           status, onDevice);
    // Has to be read before m_state is replaced, as it is compared with the new visibility at the
    // end.
    const bool wasShown = m_state.visible;
    // Stored before any widget changes or signal goes out, so a slot of shownChanged that calls
    // state() sees the new state.
    m_state = state;
    // Our embedder ships with the program, so the download and enable steps
    // never come up here: those states show no action.
    m_progress->setVisible(state.action == Action::Progress);
    // A state without a label or error carries empty strings, so no text from an earlier state
    // stays behind in a hidden widget.
    m_progressLabel->setText(state.progressLabel);
    m_progressBar->setValue(int(std::lround(state.progressValue * 1000)));
    m_error->setVisible(state.action == Action::Error);
    m_error->setText(state.errorText);
    m_build->setVisible(state.action == Action::Build);
    m_build->setEnabled(state.buildEnabled);
    // A card not yet placed in the guide stays hidden until it is (shown
    // without a parent it would open a window of its own).
    if (!state.visible)
        hide();
    else if (parentWidget())
        show();
    // Emitted only when visibility flips; progress steps during a build do not reach the
    // surrounding layout this way. It follows the state, so it is also emitted for a card that has
    // no parent yet.
    if (wasShown != state.visible)
        Q_EMIT shownChanged(state.visible);
}

// The half-pixel inset keeps the 1 px outline sharp and inside the widget. The tint is faint
// enough for the panel behind the card to show through.
void VaultEmbeddingsEmptyCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor pink = StyleKit::styleAccentSecondary();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, StyleKit::withAlpha(pink, 0.06));
    painter.strokePath(shape, QPen(StyleKit::withAlpha(pink, 0.25), 1));
}
