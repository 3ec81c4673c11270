#pragma once

#include <QObject>

class AppDelegate;
class TourHost;
class QWidget;

// Puts the onboarding tour into the shell: every document window hosts it,
// the toolbar anchors of each window report their frames, and the tour asks
// the key window's active tab whether its vault and AI panel are showing.
class TourInstaller : public QObject
{
    Q_OBJECT

public:
    explicit TourInstaller(AppDelegate &delegate);

    // Help ▸ Take the Tour: a manual tour over the open windows.
    void startTour();
    void windowAdded(QWidget *window);
    void windowClosed(QWidget *window);
    // Makes the toolbar anchors inside `widget` (a window, a tab) report
    // their frames from now on, whether a tour runs or not.
    void trackAnchors(QWidget *widget);

    TourHost &host() const { return *m_host; }

private:

    AppDelegate &m_delegate;
    TourHost *m_host;
};
