#pragma once

#include "platform/LiveObjects.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class OnboardingManager;

// Keeps one tour anchor's frame registered with the manager, in the
// coordinates of the window that shows it. It follows moves, resizes, shows,
// hides and re-parenting of the anchor and of every widget above it, and the
// tour's re-register requests, reporting at most once per event-loop turn. A
// tab moved to another window takes its entry along; a dead anchor withdraws.
class ScreenFrameReporter : public QObject
{
    Q_OBJECT

public:
    ScreenFrameReporter(const QString &targetID, QWidget *anchor, OnboardingManager &manager);
    ~ScreenFrameReporter() override;

    const QString &targetID() const { return m_targetID; }
    QWidget *anchor() const { return m_anchor; }

    void scheduleReport();
    void report();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void withdraw();

    QString m_targetID;
    QPointer<QWidget> m_anchor;
    OnboardingManager &m_manager;
    LiveList<QWidget> m_watched;
    quintptr m_lastWindow = 0;
    bool m_reportPending = false;
};
