/*
 * Builds the row with the vault's name and its command buttons, and the menu for switching vaults.
 * Buttons and menu items do no vault work here: they emit signals for the owner to act on. The
 * menu is a single reused object that fillVaultMenu refills before each opening, while one handler
 * connected in the constructor identifies the chosen item by object name or by its stored history
 * position. The name label follows the manager's vaultURLChanged signal.
 */
#include "vault/sidebar/VaultHeaderBar.h"

#include "platform/ElidingLabel.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

void fillVaultMenu(QMenu *menu, const QList<VaultManager::VaultHistoryEntry> &history, const QString &displayName)
{
    // QMenu deletes the actions it owns here, so pointers to items from an earlier filling must
    // not be kept.
    menu->clear();
    // The object name, not the translated text, is what the triggered handler compares; renaming
    // it here means renaming it there.
    menu->addAction(QObject::tr("Open Vault Folder..."))->setObjectName(QStringLiteral("openVaultFolder"));
    menu->addAction(QObject::tr("Create New Vault..."))->setObjectName(QStringLiteral("createNewVault"));
    if (history.isEmpty())
        return;
    menu->addSeparator();
    // A disabled action serves as a heading and cannot be triggered.
    menu->addAction(QObject::tr("Recent Vaults"))->setEnabled(false);
    for (qsizetype i = 0; i < history.size(); ++i) {
        const VaultManager::VaultHistoryEntry &entry = history.at(i);
        QAction *item = menu->addAction(mnemonicSafe(entry.name));
        if (entry.name == displayName)
            item->setIcon(Icons::icon(QStringLiteral("checkmark")));
        item->setData(int(i));
    }
}

VaultHeaderBar::VaultHeaderBar(VaultManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_name(new ElidingLabel(this))
    , m_menu(new QMenu(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("building.columns"), 13,
                                    SidebarStyle::color(StyleKit::styleAccent(), 0.7), devicePixelRatioF()));
    layout->addWidget(symbol);

    // A long vault name gives way to the buttons, shortened with "…".
    m_name->setFont(SidebarStyle::uiFont(14, QFont::Medium));
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SidebarStyle::setTextColor(m_name, StyleKit::styleTextPrimary());
    // Stretch 1 gives the name all the width the symbol and buttons leave, which also pushes the
    // buttons to the right edge.
    layout->addWidget(m_name, 1);

    // Adds a button that emits the given signal. Buttons appear in the order of the calls, and the
    // signal pointer is captured by value because the click comes long after this constructor has
    // returned.
    auto button = [this, layout](const char *icon, const QString &help, auto signal) {
        auto *b = new PaneToolbarButton(QString::fromLatin1(icon), false, StyleKit::styleAccent(),
                                        StyleKit::styleIconMuted(), help, [this, signal] { Q_EMIT(this->*signal)(); },
                                        this);
        layout->addWidget(b);
        return b;
    };
    button("plus.square", tr("New note"), &VaultHeaderBar::newNoteRequested);
    m_help = button("info.circle", tr("Vault syntax guide"), &VaultHeaderBar::helpRequested);
    // Built without the helper because it opens a menu instead of emitting a signal, and it uses a
    // different idle colour.
    m_menuButton = new PaneToolbarButton(QStringLiteral("folder.badge.gearshape"), false, StyleKit::styleAccent(),
                                         StyleKit::styleTextSecondary(), tr("Switch vault"),
                                         [this] { showVaultMenu(); }, this);
    layout->addWidget(m_menuButton);
    button("arrow.clockwise", tr("Rescan vault"), &VaultHeaderBar::rescanRequested);
    button("xmark", tr("Close vault"), &VaultHeaderBar::closeRequested);

    // Connected once to the menu rather than to its items, so the connection survives each refill.
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) {
        if (action->objectName() == QLatin1String("openVaultFolder")) {
            Q_EMIT openVaultFolderRequested();
        } else if (action->objectName() == QLatin1String("createNewVault")) {
            Q_EMIT createNewVaultRequested();
        } else if (action->data().isValid()) {
            // The item holds only a position, so the history is read again and the position
            // checked against its present size: with three entries, 0 to 2 are accepted and 3 is
            // ignored.
            const QList<VaultManager::VaultHistoryEntry> history = m_manager.vaultHistory();
            const int i = action->data().toInt();
            if (i >= 0 && i < history.size())
                Q_EMIT historyEntryChosen(history.at(i));
        }
    });
    connect(&m_manager, &VaultManager::vaultURLChanged, this, &VaultHeaderBar::refreshName);
    // The signal reports later changes only; this call sets the name for the vault already open.
    refreshName();
}

QString VaultHeaderBar::displayedName() const
{
    return m_name->fullText();
}

QMenu *VaultHeaderBar::vaultMenu()
{
    fillVaultMenu(m_menu, m_manager.vaultHistory(), m_manager.displayName());
    return m_menu;
}

void VaultHeaderBar::refreshName()
{
    m_name->setFullText(m_manager.displayName());
}

void VaultHeaderBar::showVaultMenu()
{
    // The point (0, height) is the button's bottom left corner, so the menu drops below it. popup
    // returns at once, which is fine because the menu is a member and outlives this call.
    vaultMenu()->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}
