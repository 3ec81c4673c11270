#pragma once

#include "platform/CommandShortcuts.h"

#include <QObject>

#include <functional>

class AppCommands;
class AppDelegate;
class DocumentWindow;
class QAction;
class QMenu;
class QMenuBar;
class WindowActions;

// The menu bar of one document window: File, Edit, Format, View, Insert,
// Window and Help, with the platform's usual items and the program's own.
// Items for a document window ask for the key window's commands when chosen
// and are disabled while no document window is key; the application's items
// work without one. Enabled states follow the key window and the vault.
// Each key is bound once, here: the window binds no key a menu item has.
class AppMenuBar : public QObject
{
    Q_OBJECT

public:
    AppMenuBar(QMenuBar *bar, DocumentWindow &window, AppDelegate &delegate, AppCommands &commands);

    // Sets every item's enabled state from the key window, this window's
    // tabs and the vault (menus do it as they open; each part also follows
    // its own changes).
    void refresh();
    // Only the items that need a key document window (and Save to Vault).
    void refreshWindowItems();
    // Only the items that need a tab in this window.
    void refreshDocumentItems();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshFullScreenItem();
    void buildFile(QMenuBar *bar);
    void buildEdit(QMenuBar *bar);
    void buildFormat(QMenuBar *bar);
    void buildView(QMenuBar *bar);
    void buildInsert(QMenuBar *bar);
    void buildWindow(QMenuBar *bar);
    void buildHelp(QMenuBar *bar);
    void fillRecent(QMenu *menu);
    void fillTemplates(QMenu *menu);
    QAction *addWindowItem(QMenu *menu, const QString &title, std::function<void(WindowActions &)> call);
    QAction *addWindowItem(QMenu *menu, const QString &title, ShortcutCommand key,
                           std::function<void(WindowActions &)> call);

    DocumentWindow &m_window;
    AppDelegate &m_delegate;
    AppCommands &m_commands;
    QList<QAction *> m_windowItems; // need a key document window
    QAction *m_saveToVault = nullptr;
    QAction *m_moveTab = nullptr;
    QAction *m_renameOrMove = nullptr;
    QAction *m_fullScreen = nullptr;
    QList<QAction *> m_documentItems; // need a tab in this window
};
