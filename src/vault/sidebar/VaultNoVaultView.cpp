/*
 * Builds the panel shown without an open vault as one centred column: a symbol, a text, two
 * buttons and a list of recent vaults. The view opens nothing itself; clicks leave it as signals
 * for its owner to act on. The fixed part is built once in the constructor, while refreshHistory
 * throws the recent rows away and builds new ones from the VaultManager's history. That happens at
 * construction, when the manager reports vaultURLChanged and when the widget is shown.
 */
#include "vault/sidebar/VaultNoVaultView.h"

#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString cssColor(const QColor &color)
{
    // Alpha is kept as a fraction with three decimals, which QColor::name() would drop: opaque red
    // gives "rgba(255,0,0,1.000)".
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QPushButton *vaultButton(const QString &symbol, const QString &text, const QColor &foreground,
                         const QColor &background, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // The icon is rendered for the parent's pixel ratio, so `parent` must not be null.
    button->setIcon(Icons::pixmap(symbol, 12, foreground, parent->devicePixelRatioF()));
    button->setIconSize(QSize(12, 12));
    button->setFont(SidebarStyle::font(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                         " padding: 8px 12px; }")
                              .arg(cssColor(foreground), cssColor(background)));
    return button;
}

} // namespace

VaultNoVaultView::VaultNoVaultView(VaultManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // Together with the equal stretch added last, this keeps the block vertically centred however
    // long the history gets.
    layout->addStretch(1);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("folder.badge.questionmark"), 28,
                                    SidebarStyle::color(StyleKit::styleAccent(), 0.5), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignHCenter);
    layout->addWidget(symbol);

    // Created without a parent; addLayout below hands it to the outer layout, which then owns it.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(16, 0, 16, 0);
    auto *title = new QLabel(tr("No Vault Open"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(SidebarStyle::uiFont(16));
    title->setAlignment(Qt::AlignHCenter);
    SidebarStyle::setTextColor(title, StyleKit::styleTextPrimary());
    auto *explanation =
        new QLabel(tr("Create a new vault or open an existing folder of Markdown files. Open a vault to unlock "
                      "wikilinks, backlinks, the knowledge graph, and on-device questions about your notes."),
                   this);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFont(SidebarStyle::uiFont(12));
    explanation->setAlignment(Qt::AlignHCenter);
    SidebarStyle::setTextColor(explanation, StyleKit::styleTextSecondary());
    texts->addWidget(title);
    texts->addWidget(explanation);
    layout->addLayout(texts);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_create = vaultButton(QStringLiteral("plus.rectangle.on.folder"), tr("Create Vault"), StyleKit::styleOnAccent(),
                           StyleKit::styleAccent(), this);
    m_open = vaultButton(QStringLiteral("folder"), tr("Open Vault"), StyleKit::styleAccent(),
                         SidebarStyle::color(StyleKit::styleAccent(), 0.12), this);
    buttons->addWidget(m_create);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_create, &QPushButton::clicked, this, &VaultNoVaultView::createNewVaultRequested);
    connect(m_open, &QPushButton::clicked, this, &VaultNoVaultView::openVaultFolderRequested);

    m_history = new QWidget(this);
    m_historyLayout = new QVBoxLayout(m_history);
    m_historyLayout->setContentsMargins(16, 12, 16, 0);
    m_historyLayout->setSpacing(4);
    layout->addWidget(m_history);
    layout->addStretch(1);

    // The manager is held by reference and read again on later refreshes, so it must outlive this
    // view.
    connect(&m_manager, &VaultManager::vaultURLChanged, this, &VaultNoVaultView::refreshHistory);
    // Needs m_history and m_historyLayout, so it can only come after both are created.
    refreshHistory();
}

void VaultNoVaultView::showEvent(QShowEvent *event)
{
    // Picks up history changes that came without a vaultURLChanged signal.
    refreshHistory();
    QWidget::showEvent(event);
}

QList<QPushButton *> VaultNoVaultView::historyButtons() const
{
    // The pointers hold only until the next refreshHistory, which schedules these buttons for
    // deletion.
    return m_rows;
}

void VaultNoVaultView::refreshHistory()
{
    // A row may be the sender of the click that led here: rows go later.
    while (QLayoutItem *item = m_historyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Taking an item out of the layout leaves its widget a visible child of m_history, and
            // deletion waits for the event loop. Without hiding, old rows would still show among
            // the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller; the item is separate from the
        // widget it held.
        delete item;
    }
    // Cleared before the early return below, so an empty history leaves no pointers to dying rows.
    m_rows.clear();
    const QList<VaultManager::VaultHistoryEntry> history = m_manager.vaultHistory();
    // Hiding the container also removes its 12-pixel top margin from the column.
    m_history->setVisible(!history.isEmpty());
    if (history.isEmpty())
        return;
    auto *header = new QLabel(tr("Recent").toUpper(), m_history);
    header->setTextFormat(Qt::PlainText);
    header->setFont(SidebarStyle::font(10, QFont::DemiBold));
    SidebarStyle::setTextColor(header, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
    m_historyLayout->addWidget(header);
    for (const VaultManager::VaultHistoryEntry &entry : history) {
        // QPushButton reads "&" in its text as a shortcut marker, hence mnemonicSafe around a name
        // that comes from outside.
        auto *row = new QPushButton(mnemonicSafe(entry.name), m_history);
        row->setFlat(true);
        row->setIcon(Icons::pixmap(QStringLiteral("folder"), 11, SidebarStyle::color(StyleKit::styleAccent(), 0.7),
                                   devicePixelRatioF()));
        row->setIconSize(QSize(11, 11));
        row->setFont(SidebarStyle::font(12));
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 2px 0; }")
                               .arg(StyleKit::styleTextPrimary().name()));
        // The entry is captured by value because `history` is gone by the time the row is clicked.
        connect(row, &QPushButton::clicked, this, [this, entry] { Q_EMIT historyEntryChosen(entry); });
        m_historyLayout->addWidget(row);
        m_rows.append(row);
    }
}
