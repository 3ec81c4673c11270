#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

// Folder of a test area's fixtures (tests/<area>/data). Defined in one small source the build
// generates for each test binary, so the rest of its units do not name this clone's folder.
QString testDataRoot();

inline QString testDataPath(const QString &relative = {})
{
    const QString base = testDataRoot();
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

// Runs the event loop until condition holds or timeoutMs passes; returns the condition.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
