#pragma once

// Implemented by the top-level window that holds document tabs, so that a
// document in it can learn whether the tab bar shows without knowing the
// window's class. The window hides the bar itself while any of its documents
// is in focus mode.
class TabBarHost
{
public:
    virtual ~TabBarHost() = default;
    // Whether the tab bar shows now.
    virtual bool isTabBarShown() const = 0;
};
