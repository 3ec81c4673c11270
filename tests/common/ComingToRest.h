#pragma once

// Whether the widgets come to rest after a change, such as a new size of
// their window. A view that feeds its layout back into itself never does: a
// view fits its pages to its width, their height then wants a scroll bar, the
// bar takes width away, the pages no longer want it, it goes, and round
// again, while the window stops drawing. The check counts what the widgets
// do (each resize, move, show and hide of every widget of the program) and
// never reads a clock, so a slow or busy machine passes and fails as a fast
// one does: a loop goes past any bound, however slowly it runs, and a window
// that settles stops far within it.

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QString>
#include <QWidget>

class ComingToRest : public QObject
{
public:
    // What one widget may do while the program takes in one change: a
    // layout sizes and places a widget a few times at most, and an
    // animation the change starts moves one a few dozen times.
    static constexpr int changesPerWidget = 80;
    // Rounds of the event loop that may still change something: a loop that
    // makes its widgets anew each time (a list rebuilding its rows) is
    // caught here, as each widget of it changes only once.
    static constexpr int busyRounds = 80;

    ComingToRest() { QCoreApplication::instance()->installEventFilter(this); }
    ~ComingToRest() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Takes in what happened since the last call, a round of the event
    // loop at a time (each round runs the events queued before it, the
    // events it queues wait for the next), until two rounds in a row leave
    // every widget as it was. Empty then; otherwise what went on changing,
    // as soon as it passes its bound. A round waits for nothing: work of
    // other threads still on its way (pages being drawn) changes no widget.
    QString settle()
    {
        m_changes.clear();
        m_runaway.clear();
        int quietRounds = 0;
        for (int round = 0; round < busyRounds && quietRounds < 2; ++round) {
            m_changesThisRound = 0;
            QCoreApplication::processEvents();
            if (!m_runaway.isEmpty())
                return m_runaway;
            quietRounds = m_changesThisRound == 0 ? quietRounds + 1 : 0;
        }
        if (quietRounds < 2)
            return QStringLiteral("the widgets still changed after %1 rounds of the event loop").arg(busyRounds);
        return {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        ++m_changesThisRound;
        if (++m_changes[watched] > changesPerWidget && m_runaway.isEmpty()) {
            m_runaway = QStringLiteral("%1 changed more than %2 times (last: %3) without coming to rest")
                            .arg(describe(static_cast<QWidget *>(watched)))
                            .arg(changesPerWidget)
                            .arg(event->type() == QEvent::Resize ? QStringLiteral("resized")
                                 : event->type() == QEvent::Move ? QStringLiteral("moved")
                                 : event->type() == QEvent::Show ? QStringLiteral("shown")
                                                                 : QStringLiteral("hidden"));
        }
        return false;
    }

private:
    static QString describe(const QWidget *widget)
    {
        QString line;
        for (const QWidget *within = widget; within; within = within->parentWidget()) {
            line += QString::fromLatin1(within->metaObject()->className());
            if (!within->objectName().isEmpty())
                line += QLatin1Char('#') + within->objectName();
            if (within->isWindow())
                break;
            line += QStringLiteral(" in ");
        }
        return line;
    }

    QHash<QObject *, int> m_changes;
    int m_changesThisRound = 0;
    QString m_runaway;
};
