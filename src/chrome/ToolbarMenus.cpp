/*
 * Holds the toolbar's three drop-down buttons: preview theme, editor font and Markdown insertion.
 * The theme and font pickers rebuild their menu each time it is about to show, from the current
 * lists and the selection they were last given. A pick goes out through a callback and does not
 * change the picker itself; the owner has to hand the new value back through setSelectedTheme() or
 * setSelection(). The insert menu is filled once, on first opening, and its entries post a
 * notification instead of calling back.
 */
#include "chrome/ToolbarMenus.h"

#include "chrome/ChromeStyle.h"
#include "chrome/MarkdownInsertMenuTree.h"
#include "chrome/ThemeMenuEntries.h"
#include "document/CustomThemeManager.h"
#include "document/ThemeManager.h"
#include "editor/EditorFontChoices.h"
#include "platform/Icons.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OutsideText.h"
#include "platform/UserDefaults.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// A 12-pixel circle in the theme's background colour with a thin light outline.
QIcon swatchIcon(const QColor &colour, qreal devicePixelRatio)
{
    // The pixmap holds physical pixels while the painter works in logical ones: at a ratio of 2 it
    // is 24 by 24, yet the circle below is still drawn in a 12 by 12 space.
    QPixmap pixmap(QSize(12, 12) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(StyleKit::styleTextSecondary(), 0.5));
    // The quarter-pixel inset is half the pen's width, so the outline's outer edge runs from 0 to
    // 12 and is not clipped.
    painter.drawEllipse(QRectF(0.25, 0.25, 11.5, 11.5));
    return QIcon(pixmap);
}

QIcon symbolIcon(const QString &symbol, const QColor &colour, int size, qreal devicePixelRatio)
{
    return QIcon(Icons::pixmap(symbol, size, colour, devicePixelRatio));
}

// Walks the tree depth first, calling itself for each submenu, so the nesting may be of any depth
// and the entries keep the tree's order.
void addInsertNodes(QMenu *menu, const QList<InsertMenuNode> &nodes)
{
    const qreal ratio = menu->devicePixelRatioF();
    for (const InsertMenuNode &node : nodes) {
        switch (node.kind) {
        case InsertMenuNode::Kind::separator:
            menu->addSeparator();
            break;
        case InsertMenuNode::Kind::submenu:
            addInsertNodes(menu->addMenu(mnemonicSafe(node.title)), node.children);
            break;
        case InsertMenuNode::Kind::item: {
            // Text after a tab is drawn in the menu's shortcut column: a hint only,
            // the key itself belongs to the menu bar's command.
            QString text = mnemonicSafe(MarkdownInsertItems::title(node.item));
            if (!node.shortcut.isEmpty())
                text += QLatin1Char('\t') + node.shortcut;
            QAction *action = menu->addAction(
                symbolIcon(MarkdownInsertItems::icon(node.item), StyleKit::styleTextSecondary(), 14, ratio), text);
            // The lambda runs long after this loop, so it takes its own copy of the item instead
            // of a reference to the node. With the action as context, the connection ends when the
            // action is deleted.
            const MarkdownInsertItem item = node.item;
            QObject::connect(action, &QAction::triggered, action, [item] {
                NotificationCenter::defaultCenter().post(Notifications::insertMarkdown, QVariant::fromValue(item));
            });
            break;
        }
        }
    }
}

} // namespace

// Either callback may be empty; the entry that would call it then has no such effect.
ThemePicker::ThemePicker(const DocumentTheme &selectedTheme,
                         std::function<void(const DocumentTheme &)> chooseTheme, std::function<void()> openSettings,
                         QWidget *parent)
    : QToolButton(parent)
    , m_setSelectedTheme(std::move(chooseTheme))
    , m_openSettings(std::move(openSettings))
    , m_menu(new QMenu(this))
{
    setToolTip(QStringLiteral("Select preview theme"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    // A bordered menu button; no drop-down arrow of its own.
    setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 5px; padding: 2px 8px; }"
                                 "QToolButton:hover { color: %3; }"
                                 "QToolButton::menu-indicator { image: none; width: 0px; }")
                      .arg(StyleKit::styleTextSecondary().name(), StyleKit::styleBorder().name(),
                           StyleKit::styleTextPrimary().name()));
    setFocusPolicy(Qt::NoFocus);
    setIcon(symbolIcon(QStringLiteral("swatchpalette"), StyleKit::styleTextSecondary(), 14, devicePixelRatioF()));
    setIconSize(QSize(14, 14));
    setMenu(m_menu);
    // Filling the menu at this point lets it show custom themes added or removed since it last
    // opened.
    connect(m_menu, &QMenu::aboutToShow, this, &ThemePicker::rebuildMenu);
    setSelectedTheme(selectedTheme);
}

// Updates the button's text and the theme the next menu will check. It does not run the callback,
// so the owner can call it from there without a loop.
void ThemePicker::setSelectedTheme(const DocumentTheme &theme)
{
    m_selectedTheme = theme;
    setText(mnemonicSafe(theme.displayName));
}

void ThemePicker::rebuildMenu()
{
    // Clearing deletes the old actions, which the menu owns, and their connections with them;
    // otherwise each opening would add a second set of entries.
    m_menu->clear();
    const qreal ratio = devicePixelRatioF();
    const auto entries = ThemeMenuEntries::build(ThemeManager::builtInThemes(), CustomThemeManager::shared().themes,
                                                 m_selectedTheme.id);
    for (const ThemeMenuEntry &entry : entries) {
        switch (entry.kind) {
        case ThemeMenuEntry::Kind::separator:
            m_menu->addSeparator();
            break;
        case ThemeMenuEntry::Kind::theme: {
            // The current theme carries a check mark at the trailing edge; a
            // checkable entry would hide its swatch behind the check box.
            QString text = mnemonicSafe(entry.theme.displayName);
            if (entry.isChecked)
                text += QStringLiteral("\t✓");
            QAction *action = m_menu->addAction(swatchIcon(entry.swatch, ratio), text);
            // The entries list is gone once this function returns, before anything can be clicked,
            // so the lambda keeps a whole copy of the theme.
            const DocumentTheme theme = entry.theme;
            connect(action, &QAction::triggered, this, [this, theme] {
                if (m_setSelectedTheme)
                    m_setSelectedTheme(theme);
            });
            break;
        }
        case ThemeMenuEntry::Kind::customTheme: {
            QAction *action = m_menu->addAction(
                symbolIcon(QStringLiteral("plus.circle"), StyleKit::styleTextSecondary(), 14, ratio),
                ThemeMenuEntry::customThemeTitle());
            connect(action, &QAction::triggered, this, [this] {
                // The tab is stored before the callback runs, so whatever it opens can already
                // read it.
                UserDefaults::standard().setValue(settingsTabKey, QStringLiteral("themes"));
                if (m_openSettings)
                    m_openSettings();
            });
            break;
        }
        }
    }
}

EditorFontPicker::EditorFontPicker(const QString &selection, std::function<void(const QString &)> choose,
                                   QWidget *parent)
    : QToolButton(parent)
    , m_setSelection(std::move(choose))
    , m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(PaneToolbarButtonStyle::width, PaneToolbarButtonStyle::height);
    setIcon(symbolIcon(QStringLiteral("textformat"), StyleKit::styleTextSecondary(), 14, devicePixelRatioF()));
    setIconSize(QSize(14, 14));
    setAutoRaise(true);
    // No drop-down arrow: the symbol alone is the button.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &EditorFontPicker::rebuildMenu);
    setSelection(selection);
}

// The selection itself is kept for the check mark in rebuildMenu(); the button shows it only in
// its tooltip.
void EditorFontPicker::setSelection(const QString &selection)
{
    m_selection = selection;
    setToolTip(EditorFontChoices::compactHelp(selection));
}

void EditorFontPicker::rebuildMenu()
{
    m_menu->clear();
    for (const EditorFontChoice &choice : EditorFontChoices::all()) {
        if (choice.isSeparator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(mnemonicSafe(choice.label));
        // Only the entry matching the selection is checkable. Clicking it switches its mark off,
        // but the next opening builds the menu anew from m_selection.
        action->setCheckable(choice.isChecked(m_selection));
        action->setChecked(choice.isChecked(m_selection));
        const QString value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] {
            if (m_setSelection)
                m_setSelection(value);
        });
    }
}

MarkdownInsertMenu::MarkdownInsertMenu(QWidget *parent)
    : QToolButton(parent)
{
    setToolTip(QStringLiteral("Insert Markdown"));
    setAccessibleName(toolTip());
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 24);
    // Makes Qt repaint the button when the pointer enters or leaves, which the hover fill in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    // The menu's dozens of entries and icons are made when it first opens,
    // not while the window is being built.
    auto *menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, &MarkdownInsertMenu::fillMenu);
    setMenu(menu);
}

void MarkdownInsertMenu::fillMenu()
{
    // A filled menu is kept for the button's lifetime. Without this test every opening would
    // append the whole tree again.
    if (!menu()->isEmpty())
        return;
    addInsertNodes(menu(), MarkdownInsertMenuTree::entries());
}

// The base class's painting is not called, so the tool button's usual frame does not appear.
void MarkdownInsertMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(path, ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), 0.08));
    }
    const int side = 16;
    // Half the symbol's side is taken from the centre: in a 32 by 24 button the plus starts at (8,
    // 4).
    painter.drawPixmap(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0),
                       Icons::pixmap(QStringLiteral("plus"), side, StyleKit::styleTextSecondary(), devicePixelRatioF()));
}
