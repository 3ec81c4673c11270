#include "app/DocumentWindowFrame.h"

#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <climits>

namespace DocumentWindowFrame {

namespace {

QJsonObject rectObject(const QRect &rect)
{
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()}};
}

// None unless all four are whole numbers and the size is not empty.
std::optional<QRect> rectFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    int numbers[4] = {};
    int *field = numbers;
    for (const char *name : {"x", "y", "width", "height"}) {
        const QJsonValue number = object.value(QLatin1String(name));
        // toInt answers its default for a fraction or a number out of range.
        if (!number.isDouble() || number.toInt(INT_MIN) == INT_MIN)
            return std::nullopt;
        *field++ = number.toInt();
    }
    // A rectangle whose far edge is past what a coordinate can hold is none.
    if (numbers[2] <= 0 || numbers[3] <= 0 || qint64(numbers[0]) + numbers[2] > INT_MAX
        || qint64(numbers[1]) + numbers[3] > INT_MAX)
        return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

std::optional<Recorded> read(const UserDefaults &store)
{
    const std::optional<QJsonDocument> stored = store.json(storeKey);
    if (!stored || !stored->isObject())
        return std::nullopt;
    const QJsonObject object = stored->object();
    const std::optional<QRect> client = rectFrom(object.value(QStringLiteral("client")));
    if (!client)
        return std::nullopt;
    Recorded recorded;
    recorded.place.client = *client;
    recorded.place.frame = rectFrom(object.value(QStringLiteral("frame"))).value_or(QRect());
    // A window manager's frame is a title bar and borders: one that stands
    // further out from its client than that was not drawn by one, and the
    // client it would keep on a screen comes out a sliver.
    if (recorded.place.frame.contains(recorded.place.client)) {
        const QRect &frame = recorded.place.frame;
        const QRect &inner = recorded.place.client;
        for (const int margin : {inner.left() - frame.left(), inner.top() - frame.top(),
                                 frame.right() - inner.right(), frame.bottom() - inner.bottom()})
            if (margin > largestFrameMargin)
                return std::nullopt;
    }
    recorded.maximized = object.value(QStringLiteral("maximized")).toBool(false);
    return recorded;
}

void record(UserDefaults &store, const QWidget &window)
{
    if (!window.isVisible() || window.isFullScreen() || window.isMinimized())
        return;
    Recorded recorded;
    if (window.isMaximized()) {
        // Un-maximising goes back to the place from before, so that is what
        // stays recorded; without one the window's default size serves.
        const std::optional<Recorded> before = read(store);
        if (!before)
            return;
        recorded.place = before->place;
        recorded.maximized = true;
    } else {
        recorded.place = {window.frameGeometry(), window.geometry()};
    }
    QJsonObject object{{QStringLiteral("frame"), rectObject(recorded.place.frame)},
                       {QStringLiteral("client"), rectObject(recorded.place.client)},
                       {QStringLiteral("maximized"), recorded.maximized}};
    store.setJSON(storeKey, QJsonDocument(object));
}

bool restore(const UserDefaults &store, QWidget &window)
{
    const std::optional<Recorded> recorded = read(store);
    if (!recorded)
        return false;
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    if (areas.isEmpty())
        return false;
    WindowPlacement::Frame place = recorded->place;
    // A frame not kept, or not round its client: a title bar is above the
    // client all the same, and must stay on the screen.
    if (!place.frame.contains(place.client)) {
        const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        place.frame = place.client.marginsAdded(QMargins(0, titleBar, 0, 0));
    }
    const WindowPlacement::Frame kept =
        WindowPlacement::keptOnScreen(place, areas, window.minimumSizeHint().expandedTo(window.minimumSize()));
    // The client, as Qt takes it: the window manager's frame goes round it,
    // so the window stands where it stood, whatever the frame's size.
    window.setGeometry(kept.client);
    if (recorded->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace DocumentWindowFrame
