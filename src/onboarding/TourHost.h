#pragma once

#include "platform/LiveObjects.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>

class OnboardingManager;
class TourPanel;

// The tour's side of the document windows: while a tour runs every document
// window shows a TourPanel, and the keys of the tour (Return, Space, the left
// and right arrows, Escape) act only in a window that shows one, so other
// windows (settings, feedback, About) type as usual. Closing the last document
// window ends a running tour as skipped.
class TourHost : public QObject
{
    Q_OBJECT

public:
    // `documentWindows` lists the open document windows; `trackAnchors` makes
    // sure a window's toolbar anchors report their frames.
    TourHost(OnboardingManager &manager, std::function<QList<QWidget *>()> documentWindows,
             std::function<void(QWidget *)> trackAnchors, QObject *parent = nullptr);
    ~TourHost() override;

    // A document window appeared or went away.
    void windowAdded(QWidget *window);
    void windowClosed(QWidget *window);

    TourPanel *panel(QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync(bool active);

    OnboardingManager &m_manager;
    std::function<QList<QWidget *>()> m_documentWindows;
    std::function<void(QWidget *)> m_trackAnchors;
    QHash<QWidget *, LivePointer<TourPanel>> m_panels;
};
