#pragma once

#include "window/TabBarHost.h"

#include <QMainWindow>

class AppDelegate;
class MainWindowView;
class QTabWidget;
class QToolButton;

// A top-level window holding document tabs (one MainWindowView each). The
// tab bar shows from two tabs on, with an edited mark and a close button per
// tab and a new-tab button. The menu bar carries the platform's usual items;
// the commands act on this window's current tab.
class DocumentWindow : public QMainWindow, public TabBarHost
{
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 800;

    explicit DocumentWindow(AppDelegate &delegate, QWidget *parent = nullptr);

    // Where a new tab goes: after the current one (a document the user opens
    // next to the one they read), or after all others (tabs moved in from
    // other windows keep the order they had there).
    enum class TabPlace { afterCurrent, last };
    // Adds a tab at `place` and, with makeCurrent, selects it.
    void addDocument(MainWindowView *view, bool makeCurrent = true, TabPlace place = TabPlace::afterCurrent);
    // Removes the tab without closing the document (moving it elsewhere).
    void takeDocument(MainWindowView *view);
    // Saves a document with a file, else asks Save / Don't Save / Cancel,
    // then closes the tab; the window closes with its last tab. False when
    // the user cancelled.
    bool closeDocument(MainWindowView *view);
    // Saves every tab with a file; asks about every other tab with unsaved
    // changes (untitled, or its save failed) in turn, each shown as it is
    // asked about; closes nothing, and shows the tab that showed before
    // again. False when the user cancelled one (or its save did not happen).
    bool settleUnsavedDocuments();
    // Closes the window and its tabs without asking again, once
    // settleUnsavedDocuments agreed (quitting).
    void closeSettled();

    MainWindowView *currentView() const;
    QList<MainWindowView *> views() const;
    int tabCount() const;
    QTabWidget *tabs() const { return m_tabs; }
    // Whether the tab bar is shown (two or more tabs, not hidden for focus mode).
    // Hidden while any of its tabs is in focus mode, also when tabs are added
    // meanwhile; by the automatic rule again once none is.
    bool isTabBarShown() const override;

Q_SIGNALS:
    void currentViewChanged(MainWindowView *view);
    // A tab was added or taken away.
    void tabsChanged();
    // The window moved or took another size (also as it was maximised).
    void frameChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Tab and Shift+Tab go round the window's controls (TabChain).
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenus();
    // Takes the tab away and ends its document for good.
    void closeView(MainWindowView *view);
    void refreshTab(MainWindowView *view);
    void refreshTitle();
    void refreshTabBar();
    bool anyTabInFocusMode() const;

    AppDelegate &m_delegate;
    QTabWidget *m_tabs;
    // Shown with the tab bar it belongs to.
    QToolButton *m_newTab;
    bool m_closingAll = false;
    bool m_settled = false;
};
