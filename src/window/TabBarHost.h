#pragma once

// Implemented by the top-level window that holds document tabs, so that a
// document in it can hide the tab bar for focus mode without knowing the
// window's class.
class TabBarHost
{
public:
    virtual ~TabBarHost() = default;
    // Whether the tab bar shows now.
    virtual bool isTabBarShown() const = 0;
    // While hidden for focus mode the bar stays hidden, also when tabs are
    // added; released, it shows again by its own rule.
    virtual void setTabBarHiddenForFocusMode(bool hidden) = 0;
};
