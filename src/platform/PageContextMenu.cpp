/*
 * Builds a web view's context menu from the selection in the engine's last request and the owner's
 * answer about the link under the press. showAt() has menuFor() assemble the entries, then pops
 * the menu up, or shows nothing when there are none. Separately, an event filter handles the copy
 * key.
 */
#include "platform/PageContextMenu.h"
#include "platform/WidgetTreeFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

PageContextMenu::PageContextMenu(QWebEngineView *view, LinkAt linkAt)
    : QObject(view)
    , m_view(view)
    , m_linkAt(std::move(linkAt))
{
    // The engine asks for the menu once the page has had the press: the
    // view then says where, and what the page had selected.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &PageContextMenu::showAt);
    filterWidgetTree(view, this);
}

bool PageContextMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Comes before the switch because the copy cases return early.
    followChildWidgets(event, this);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Ctrl+C is the page's, not a command of the window's that finds no
        // text to copy in it.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which the next
            // case turns into a copy; without it a window shortcut could take the key.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy) && m_view) {
            m_view->page()->triggerAction(QWebEnginePage::Copy);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QMenu *PageContextMenu::menuFor(QPoint point, const QString &selectedText)
{
    auto *menu = new QMenu(m_view);
    if (!selectedText.isEmpty() && m_view) {
        // Held weakly, so that a view destroyed before the entry is chosen is not touched.
        QPointer<QWebEngineView> view = m_view;
        menu->addAction(tr("Copy"), menu, [view] {
            if (view)
                view->page()->triggerAction(QWebEnginePage::Copy);
        });
    }
    const std::optional<Link> link = m_linkAt ? m_linkAt(point) : std::nullopt;
    if (link) {
        if (!menu->isEmpty())
            menu->addSeparator();
        // Each entry depends on its own field, so a link with neither an action nor an address
        // adds nothing.
        if (link->open)
            menu->addAction(tr("Open Link"), menu, link->open);
        if (!link->address.isEmpty())
            menu->addAction(tr("Copy Link Address"), menu,
                            [address = link->address] { QApplication::clipboard()->setText(address); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void PageContextMenu::showAt(QPoint point)
{
    if (!m_view)
        return;
    // Without a request the selection counts as empty, and only link entries can appear.
    const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    QMenu *menu = menuFor(point, request ? request->selectedText() : QString());
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->mapToGlobal(point));
    Q_EMIT shown(menu);
}
