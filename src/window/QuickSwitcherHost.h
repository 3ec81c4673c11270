#pragma once

#include "platform/LiveObjects.h"

#include <QObject>
#include <QPointer>

class MainWindowView;
class QuickSwitcherView;
class VaultManager;
struct VaultFile;

// The quick switcher of one document window: Ctrl+P toggles the window's
// showQuickSwitcher; while it is set, a fresh QuickSwitcherView fills the
// window's centre overlay; the note chosen there opens like any other
// document the window asks for, with the side column handed on to the window
// that shows it.
class QuickSwitcherHost : public QObject
{
    Q_OBJECT

public:
    QuickSwitcherHost(MainWindowView &window, VaultManager &vault);

    // The switcher while shown, else null.
    QuickSwitcherView *view() const;

    void toggleQuickSwitcher();
    void openQuickSwitcherFile(const VaultFile &file);

private:
    void sync();
    void show();
    void removeClosedView();

    MainWindowView &m_window;
    VaultManager &m_vault;
    LivePointer<QuickSwitcherView> m_view;
    QPointer<QWidget> m_focusBefore;
};
