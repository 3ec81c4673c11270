#include "preview/LinkSightCheck.h"

#include "preview/LinkPixelJudge.h"
#include "preview/MarkColour.h"
#include "preview/PreviewPageScripts.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// How often the view's pixels are looked at while a frame is awaited.
constexpr int PollIntervalMs = 4;
// The marks of the two frames a check of Enter takes; colours a page shows
// rarely, told apart from each other.
const QColor PlainMark(3, 250, 7);
const QColor HiddenMark(250, 5, 247);

QRect rectOf(const QVariant &value, double zoom)
{
    const QVariantList box = value.toList();
    if (box.size() != 4)
        return {};
    const QRectF area(box.at(0).toDouble() * zoom, box.at(1).toDouble() * zoom, box.at(2).toDouble() * zoom,
                      box.at(3).toDouble() * zoom);
    return area.isValid() ? area.toAlignedRect() : QRect();
}

} // namespace

LinkSightCheck::LinkSightCheck(QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_poll(new QTimer(this))
    , m_frames(new SeenFrames(view, this))
{
    m_poll->setInterval(PollIntervalMs);
    m_poll->setTimerType(Qt::PreciseTimer);
    connect(m_poll, &QTimer::timeout, this, &LinkSightCheck::poll);
}

void LinkSightCheck::find(QWebEnginePage *page, QPointF point, bool focused, quint64 press, qint64 at,
                          Answer answer, std::function<void()> answered)
{
    if (focused) {
        // As the view shows it now, and showed it over the moment before.
        ask({page, point, true, std::move(answer), std::move(answered), m_frames->lastMoment(at)});
        return;
    }
    Pressed pressed;
    for (qsizetype i = 0; i < m_pressed.size(); ++i) {
        if (m_pressed.at(i).first == press) {
            pressed = m_pressed.takeAt(i).second;
            break;
        }
    }
    checkRelease(page, point, std::move(pressed), std::move(answer), std::move(answered));
}

LinkSightCheck::Target LinkSightCheck::pressedTarget(quint64 press) const
{
    for (const auto &[judged, pressed] : m_pressed) {
        if (judged == press)
            return pressed.target;
    }
    return {};
}

void LinkSightCheck::pressed(QWebEnginePage *page, QPointF point, quint64 press, qint64 at,
                             std::function<void()> judged)
{
    // The presses whose clicks never asked (a double click's) are forgotten
    // in time.
    constexpr qsizetype KeptVerdicts = 16;
    while (m_pressed.size() >= KeptVerdicts)
        m_pressed.removeFirst();
    QPointer<LinkSightCheck> self(this);
    QPointer<QWebEnginePage> pressedPage(page);
    const Answer verdict = [self, pressedPage, press, judged = std::move(judged)](const Target &target) {
        if (self)
            self->m_pressed.append({press, {pressedPage, target, self->m_pressesHeard}});
        if (judged)
            judged();
    };
    // What the view shows now, and showed over the moment before, is what
    // the user saw on pressing.
    Ask question{page, point, false, verdict, {}, m_frames->lastMoment(at)};
    question.atPress = true;
    question.press = press;
    ask(std::move(question));
}

void LinkSightCheck::ask(Ask ask)
{
    if (m_phase == Phase::idle) {
        start(std::move(ask));
        return;
    }
    if (m_next && m_next->answer)
        m_next->answer({});
    m_next = std::move(ask);
}

void LinkSightCheck::checkRelease(QWebEnginePage *page, QPointF point, Pressed pressed, Answer answer,
                                  std::function<void()> answered)
{
    const bool nothingPressed = pressed.target.url.isEmpty() && pressed.target.note.isEmpty();
    if (nothingPressed || !page || pressed.page != page || !m_view || QWebEngineView::forPage(page) != m_view) {
        if (answered)
            answered();
        Target none;
        none.unanswered = pressed.target.unanswered;
        answer(none);
        return;
    }
    auto release = std::make_shared<Release>();
    release->page = page;
    release->point = point;
    release->pressed = std::move(pressed);
    release->answer = std::move(answer);
    release->answered = std::move(answered);
    askRelease(release);
    // A page that does not answer has its click given up.
    QTimer::singleShot(m_giveUpAfterMs, this, [release] {
        Target given;
        given.unanswered = true;
        release->settle(given);
    });
}

void LinkSightCheck::Release::settle(const Target &target)
{
    if (std::exchange(settled, true))
        return;
    if (answered)
        answered();
    answer(target);
}

void LinkSightCheck::askRelease(const std::shared_ptr<Release> &release)
{
    if (release->settled)
        return;
    if (!release->page || !m_view || QWebEngineView::forPage(release->page) != m_view) {
        release->settle({});
        return;
    }
    // The link under the release, asked in a world of the program's own once
    // the page has heard of the press (not yet of the release): a link the
    // press moved there is not the one pressed.
    const double z = release->page->zoomFactor() > 0 ? release->page->zoomFactor() : 1.0;
    QPointer<LinkSightCheck> self(this);
    release->page->runJavaScript(
        PreviewPageScripts::releasedOnPressedLinkScript(release->point.x() / z, release->point.y() / z,
                                                        release->pressed.pressesHeard),
        QWebEngineScript::ApplicationWorld, [self, release](const QVariant &result) {
            const QVariantMap answer = result.toMap();
            if (answer.contains(QStringLiteral("same"))) {
                release->settle(answer.value(QStringLiteral("same")).toBool() ? release->pressed.target : Target{});
                return;
            }
            if (self && !release->settled)
                QTimer::singleShot(PollIntervalMs, self, [self, release] { self->askRelease(release); });
        });
}

QString LinkSightCheck::stepName(Step step)
{
    switch (step) {
    case Step::plain:
        return QStringLiteral("plain");
    case Step::hide:
        return QStringLiteral("hide");
    case Step::restore:
        break;
    }
    return QStringLiteral("restore");
}

double LinkSightCheck::zoom() const
{
    const double factor = m_page ? m_page->zoomFactor() : 1.0;
    return factor > 0 ? factor : 1.0;
}

bool LinkSightCheck::pageIsTheSame() const
{
    return m_view && m_page && QWebEngineView::forPage(m_page) == m_view;
}

QImage LinkSightCheck::grab(const QRect &area) const
{
    if (!m_view || area.isEmpty())
        return {};
    return m_view->grab(area).toImage();
}

void LinkSightCheck::start(Ask ask)
{
    m_phase = Phase::judging;
    ++m_serial;
    m_ask = std::move(ask);
    m_target = {};
    m_area = {};
    m_mark = {};
    m_markColour = {};
    m_changedPage = false;
    m_shown = {};
    m_hidden = {};
    m_pressesHeard = -1;
    m_page = m_ask.page;
    if (!pageIsTheSame()) {
        finish({});
        return;
    }
    // The page is asked in a world of the program's own, where the page's
    // scripts cannot change what the question means.
    const double z = zoom();
    const quint64 serial = m_serial;
    QPointer<LinkSightCheck> self(this);
    waitForAnswer();
    m_page->runJavaScript(
        PreviewPageScripts::clickTargetScript(m_ask.point.x() / z, m_ask.point.y() / z, m_ask.focused),
        QWebEngineScript::ApplicationWorld, [self, serial](const QVariant &result) {
            if (self && self->m_serial == serial) {
                self->stopWaiting();
                self->targetFound(result);
            }
        });
}

void LinkSightCheck::targetFound(const QVariant &result)
{
    if (auto answered = std::exchange(m_ask.answered, nullptr))
        answered();
    const QVariantMap found = result.toMap();
    m_target = {QUrl(found.value(QStringLiteral("url")).toString()), found.value(QStringLiteral("note")).toString()};
    m_pressesHeard = found.value(QStringLiteral("pressesHeard"), -1).toInt();
    if ((m_target.url.isEmpty() && m_target.note.isEmpty()) || !pageIsTheSame()) {
        finish({});
        return;
    }
    const QRect view = m_view->rect();
    const double z = zoom();
    m_shapes.clear();
    QRectF around;
    for (const QVariant &shape : found.value(QStringLiteral("shapes")).toList()) {
        const QVariantList box = shape.toList();
        if (box.size() != 4)
            continue;
        const QRectF rect(box.at(0).toDouble() * z, box.at(1).toDouble() * z, box.at(2).toDouble() * z,
                          box.at(3).toDouble() * z);
        if (!rect.isValid() || !rect.intersects(QRectF(view)))
            continue;
        m_shapes.append(rect);
        around |= rect;
    }
    // The link's shapes and what lies beside them, as far as the view shows
    // them: a big picture's edge may be far from the pointer.
    m_area = around.toAlignedRect().adjusted(-BesideMargin, -BesideMargin, BesideMargin, BesideMargin) & view;
    if (!m_ask.focused) {
        const QPoint at = m_ask.point.toPoint();
        const int pointerReach = int(std::ceil(LinkPixelJudge::Radius)) + 1;
        if (!m_area.contains(at))
            m_area = {};
        else
            m_area |= QRect(at - QPoint(pointerReach, pointerReach), at + QPoint(pointerReach, pointerReach)) & view;
    }
    if (m_area.isEmpty() || m_shapes.isEmpty()) {
        finish({});
        return;
    }
    // First the link as it looks without the focus ring, once the page shows
    // the program's mark: what the user saw. Then the link hidden.
    runStep(Step::plain, [this](QRect mark) {
        waitForMark(mark, PlainMark, true, [this] {
            m_shown = grab(m_area);
            runStep(Step::hide, [this](QRect mark) { waitForMark(mark, HiddenMark, true, [this] { judge(); }); });
        });
    });
}

void LinkSightCheck::runStep(Step step, std::function<void(QRect)> then)
{
    if (!pageIsTheSame()) {
        finish({});
        return;
    }
    const double z = zoom();
    const QPointF centre = m_ask.focused ? QPointF(m_area.center()) : m_ask.point;
    const QColor colour = step == Step::plain ? PlainMark : HiddenMark;
    const quint64 serial = m_serial;
    m_changedPage = true;
    QPointer<LinkSightCheck> self(this);
    waitForAnswer();
    m_page->runJavaScript(
        PreviewPageScripts::linkSightScript(stepName(step), centre.x() / z, centre.y() / z, colour.name()),
        QWebEngineScript::ApplicationWorld, [self, serial, z, colour, then = std::move(then)](const QVariant &result) {
            if (!self || self->m_serial != serial)
                return;
            self->stopWaiting();
            const QRect mark = rectOf(result, z) & (self->m_view ? self->m_view->rect() : QRect());
            if (mark.isEmpty()) {
                self->finish({});
                return;
            }
            self->m_mark = mark;
            self->m_markColour = colour;
            then(mark);
        });
}

void LinkSightCheck::waitForMark(QRect mark, QColor colour, bool shown, std::function<void()> then)
{
    const QRect probe(mark.center(), QSize(1, 1));
    waitUntil(
        [this, probe, colour, shown] {
            const QImage pixel = grab(probe).convertToFormat(QImage::Format_RGB32);
            if (pixel.isNull())
                return false;
            return showsMarkColour(pixel.pixel(pixel.width() / 2, pixel.height() / 2), colour) == shown;
        },
        std::move(then));
}

void LinkSightCheck::waitForAnswer()
{
    // Only the deadline: the page's answer replaces this wait.
    waitUntil([] { return false; }, nullptr);
}

void LinkSightCheck::waitUntil(std::function<bool()> ready, std::function<void()> then)
{
    m_markReady = std::move(ready);
    m_afterMark = std::move(then);
    m_waited.start();
    m_poll->start();
    poll();
}

void LinkSightCheck::stopWaiting()
{
    m_poll->stop();
    m_markReady = nullptr;
    m_afterMark = nullptr;
}

void LinkSightCheck::poll()
{
    if (!m_markReady)
        return;
    const bool ready = pageIsTheSame() && m_markReady();
    if (!ready && pageIsTheSame() && m_waited.elapsed() < m_giveUpAfterMs)
        return;
    auto then = std::move(m_afterMark);
    stopWaiting();
    if (ready) {
        if (then)
            then();
    } else if (m_phase == Phase::judging) {
        // The page went, or shows no frames: nothing of it can be seen.
        if (pageIsTheSame())
            giveUp();
        else
            finish({});
    } else {
        m_phase = Phase::idle;
        goOn();
    }
}

QImage LinkSightCheck::withoutMark(QImage image) const
{
    // The mark is the check's own, not the link's: what the first picture
    // shows there stands for it.
    const QRect mark = m_mark & m_area;
    if (mark.isEmpty() || image.isNull() || image.size() != m_shown.size())
        return image;
    const double ratio = image.devicePixelRatio();
    const QRect inPicture = mark.translated(-m_area.topLeft());
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(inPicture), m_shown,
                      QRectF(QPointF(inPicture.topLeft()) * ratio, QSizeF(inPicture.size()) * ratio));
    return image;
}

bool LinkSightCheck::seenBetween(const QImage &shown, const QImage &hidden) const
{
    if (shown.isNull() || shown.size() != hidden.size())
        return false;
    QList<QRectF> shapes;
    shapes.reserve(m_shapes.size());
    for (const QRectF &shape : m_shapes)
        shapes.append(shape.translated(-QPointF(m_area.topLeft())));
    const QImage mask = LinkPixelJudge::shapesMask(shown.size(), shown.devicePixelRatio(), shapes);
    const std::optional<QPointF> pointer =
        m_ask.focused ? std::nullopt : std::optional<QPointF>(m_ask.point - QPointF(m_area.topLeft()));
    return LinkPixelJudge::seen(shown, hidden, mask, pointer);
}

bool LinkSightCheck::seenThroughTheMoment() const
{
    if (m_ask.seen.isEmpty() || m_hidden.isNull() || m_shown.isNull() || !m_view)
        return false;
    // A click is judged within the pointer's reach, Enter over the link's box.
    QRect area = m_area;
    if (!m_ask.focused) {
        const QPoint at = m_ask.point.toPoint();
        const int reach = int(std::ceil(LinkPixelJudge::Radius)) + 1;
        area &= QRect(at - QPoint(reach, reach), at + QPoint(reach, reach));
    }
    if (area.isEmpty())
        return false;
    const auto part = [](const QImage &image, const QPoint &origin, const QRect &of) {
        const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
        const QRect inImage =
            QRectF(QPointF(of.topLeft() - origin) * ratio, QSizeF(of.size()) * ratio).toAlignedRect();
        if (!image.rect().contains(inImage))
            return QImage();
        QImage cut = image.copy(inImage).convertToFormat(QImage::Format_RGB32);
        cut.setDevicePixelRatio(ratio);
        return cut;
    };
    const QImage hidden = part(m_hidden, m_area.topLeft(), area);
    const QImage shownWhole = m_shown.convertToFormat(QImage::Format_RGB32);
    const QImage hiddenWhole = m_hidden.convertToFormat(QImage::Format_RGB32);
    if (hidden.isNull() || shownWhole.size() != hiddenWhole.size())
        return false;
    QList<QRectF> shapes;
    shapes.reserve(m_shapes.size());
    for (const QRectF &shape : m_shapes)
        shapes.append(shape.translated(-QPointF(area.topLeft())));
    const QImage mask = LinkPixelJudge::shapesMask(hidden.size(), hidden.devicePixelRatio(), shapes);
    const std::optional<QPointF> pointer =
        m_ask.focused ? std::nullopt : std::optional<QPointF>(m_ask.point - QPointF(area.topLeft()));
    // Whether a frame showed the link's own pixels as they are now: most of
    // them (and enough), near the pointer, where hiding the link changes the
    // view visibly, looked the same then.
    const QImage shown = part(m_shown, m_area.topLeft(), area);
    const double ratio = hidden.devicePixelRatio() > 0 ? hidden.devicePixelRatio() : 1.0;
    const auto sameLinkThen = [&](const QImage &then) {
        if (shown.size() != hidden.size() || then.size() != hidden.size())
            return false;
        const double reach = LinkPixelJudge::Radius * ratio;
        int own = 0, same = 0;
        for (int y = 0; y < then.height(); ++y) {
            for (int x = 0; x < then.width(); ++x) {
                if (pointer && std::hypot(x - pointer->x() * ratio, y - pointer->y() * ratio) > reach)
                    continue;
                if (qGray(mask.pixel(x, y)) == 0 || !LinkPixelJudge::differVisibly(shown.pixel(x, y), hidden.pixel(x, y)))
                    continue;
                ++own;
                if (!LinkPixelJudge::differVisibly(then.pixel(x, y), shown.pixel(x, y)))
                    ++same;
            }
        }
        return same >= LinkPixelJudge::MinChangedPixels * ratio * ratio && 2 * same >= own;
    };
    for (const SeenFrames::Frame &frame : m_ask.seen) {
        // A view of another size since: not the same place.
        if (frame.image.deviceIndependentSize().toSize() != m_view->size())
            return false;
        const QImage before = part(frame.image, QPoint(0, 0), area);
        const QImage beforeWhole = part(frame.image, QPoint(0, 0), m_area);
        if (before.size() != hidden.size() || beforeWhole.size() != shownWhole.size())
            return false;
        // What lay around and behind the link then, as that frame shows it:
        // its most common colour where the link draws nothing now. A press
        // or a focus that recoloured what lies around the link since shows
        // no link in the frame before it.
        QHash<QRgb, int> counts;
        for (int y = 0; y < beforeWhole.height(); ++y) {
            for (int x = 0; x < beforeWhole.width(); ++x) {
                if (!LinkPixelJudge::differVisibly(shownWhole.pixel(x, y), hiddenWhole.pixel(x, y)))
                    ++counts[beforeWhole.pixel(x, y)];
            }
        }
        QRgb behind = beforeWhole.pixel(0, 0);
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                behind = it.key();
            }
        }
        if (!sameLinkThen(before) && !LinkPixelJudge::ownPixelsSeen(before, hidden, mask, behind, pointer))
            return false;
    }
    return true;
}

void LinkSightCheck::giveUp()
{
    Target target;
    target.unanswered = true;
    finish(target);
}

void LinkSightCheck::judge()
{
    m_hidden = withoutMark(grab(m_area));
    // The link comes back, and is judged once the view shows it back: it is
    // seen only if hiding it changed the view against both the frame before
    // and the frame after, so that the page changing on its own meanwhile (a
    // font arriving, a picture decoded) is not taken for the link.
    m_changedPage = false;
    const QRect mark = m_mark;
    const QColor colour = m_markColour;
    const quint64 serial = m_serial;
    QPointer<LinkSightCheck> self(this);
    waitForAnswer();
    m_page->runJavaScript(PreviewPageScripts::linkSightScript(stepName(Step::restore), 0, 0, QString()),
                          QWebEngineScript::ApplicationWorld, [self, serial, mark, colour](const QVariant &) {
                              if (!self || self->m_serial != serial)
                                  return;
                              self->stopWaiting();
                              self->waitForMark(mark, colour, false, [self] {
                                  const QImage again = self->withoutMark(self->grab(self->m_area));
                                  const bool seen = self->seenBetween(self->m_shown, self->m_hidden)
                                      && self->seenBetween(again, self->m_hidden)
                                      && self->seenThroughTheMoment();
                                  self->finish(seen ? self->m_target : Target{});
                              });
                          });
}

void LinkSightCheck::finish(const Target &target)
{
    stopWaiting();
    Answer answer = std::exchange(m_ask.answer, nullptr);
    const bool restore = m_changedPage && m_page;
    const QRect mark = m_mark;
    const QColor colour = m_markColour;
    QPointer<QWebEnginePage> page = m_page;
    const quint64 serial = ++m_serial;
    m_phase = restore ? Phase::restoring : Phase::idle;
    if (answer)
        answer(target);
    if (!restore) {
        goOn();
        return;
    }
    // The link comes back; the next question looks at the view only once
    // the view shows it back.
    QPointer<LinkSightCheck> self(this);
    waitForAnswer();
    page->runJavaScript(PreviewPageScripts::linkSightScript(stepName(Step::restore), 0, 0, QString()),
                        QWebEngineScript::ApplicationWorld, [self, serial, mark, colour](const QVariant &) {
                            if (!self || self->m_serial != serial)
                                return;
                            self->stopWaiting();
                            if (mark.isEmpty() || !self->pageIsTheSame()) {
                                self->m_phase = Phase::idle;
                                self->goOn();
                                return;
                            }
                            self->waitForMark(mark, colour, false, [self] {
                                self->m_phase = Phase::idle;
                                self->goOn();
                            });
                        });
}

void LinkSightCheck::goOn()
{
    if (m_phase != Phase::idle || !m_next)
        return;
    Ask next = std::move(*m_next);
    m_next.reset();
    start(std::move(next));
}
