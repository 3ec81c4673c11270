#include "preview/SeenFrames.h"

#include "platform/WidgetTreeFilter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QPixmap>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// What was on screen before the clock was replaced counts as shown from here.
constexpr qint64 LongAgo = std::numeric_limits<qint64>::min() / 4;

} // namespace

SeenFrames::SeenFrames(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    m_painted = now();
    if (view)
        filterWidgetTree(view, this);
}

qint64 SeenFrames::now()
{
    const qint64 time = m_clock();
    if (time < m_latest) {
        // Another clock: the frame on screen has been there all along.
        if (!m_frames.isEmpty()) {
            m_frames = {m_frames.constLast()};
            m_frames.first().since = LongAgo;
        }
        m_painted = LongAgo;
    }
    m_latest = time;
    return time;
}

bool SeenFrames::eventFilter(QObject *watched, QEvent *event)
{
    followChildWidgets(event, this);
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
        // Taking a frame paints the view into the picture: that paint shows
        // nothing new, and taking it again would never end.
        if (m_taking)
            break;
        // The frame read next shows what this paint or a later one drew.
        m_painted = now();
        m_changed = true;
        // The frame is read once the paint is through.
        if (!std::exchange(m_takeQueued, true))
            QMetaObject::invokeMethod(this, [this] {
                m_takeQueued = false;
                take();
            }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SeenFrames::take()
{
    if (!m_changed || !m_view || !m_view->isVisible())
        return;
    m_changed = false;
    const qint64 time = now();
    m_taking = true;
    Frame frame{m_painted, m_view->grab().toImage()};
    m_taking = false;
    if (frame.image.isNull())
        return;
    if (!m_frames.isEmpty() && m_frames.constLast().image == frame.image)
        return;
    m_frames.append(std::move(frame));
    forgetOlderThan(time - MomentMs - LateInputMs);
    while (m_frames.size() > MostFrames)
        m_frames.removeFirst();
}

void SeenFrames::forgetOlderThan(qint64 start)
{
    // The frame on screen at `start` stays; those before it go.
    while (m_frames.size() > 1 && m_frames.at(1).since <= start)
        m_frames.removeFirst();
}

QList<SeenFrames::Frame> SeenFrames::lastMoment(qint64 at)
{
    // What the view shows at this very moment: one that differs from the
    // last frame taken with no paint seen counts as come at the input, as
    // the user saw it then.
    if (!m_changed)
        m_painted = std::min(now(), at);
    m_changed = true;
    take();
    const qint64 start = at - MomentMs;
    QList<Frame> seen;
    for (const Frame &frame : std::as_const(m_frames)) {
        // What came on screen after the input was not there to see.
        if (frame.since > at)
            break;
        if (frame.since <= start)
            seen.clear();
        seen.append(frame);
    }
    if (seen.isEmpty() || seen.constFirst().since > start)
        return {};
    return seen;
}
