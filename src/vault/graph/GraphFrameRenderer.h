#pragma once

#include "platform/NewestOnlyJobQueue.h"
#include "vault/graph/GraphPainter.h"

#include <QImage>
#include <QObject>

class QFutureWatcherBase;

// Paints large graphs on a worker. A frame of ten thousand notes costs tens
// of milliseconds of painting, and the layout asks for sixty a second: on the
// main thread that would leave typing nothing. The view hands over a copy of
// what it shows, draws the newest finished frame, and asks again; a frame
// asked for while one is painted replaces any older waiting ask.
class GraphFrameRenderer : public QObject
{
    Q_OBJECT

public:
    // From this many nodes on a view paints through the worker.
    static constexpr qsizetype workerNodeThreshold = 1500;

    struct Request
    {
        GraphSimulation simulation;
        GraphScene scene;       // its simulation pointer is set on the worker
        double devicePixelRatio = 1;
        double cornerRadius = 0;
    };

    explicit GraphFrameRenderer(QObject *parent = nullptr);
    ~GraphFrameRenderer() override;

    void render(Request request);
    const QImage &frame() const { return m_frame; }

    // What the worker paints: the request's scene on a transparent image of
    // its size, clipped to its corners. Also used by tests to compare.
    static QImage paintFrame(const Request &request);

Q_SIGNALS:
    // A newer frame is ready in frame().
    void frameReady();

private:
    NewestOnlyJobQueue m_queue;
    QImage m_frame;
    // Outstanding work is waited for before the object goes: the worker
    // reports into this object.
    QFutureWatcherBase *m_watcher = nullptr;
};
