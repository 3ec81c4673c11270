/*
 * Paints graph frames on a pool thread and keeps the last finished image for the view. render()
 * submits a job to the queue; the job runs paintFrame() through QtConcurrent, and the watcher's
 * handler, back on this object's thread, stores the image, reports the job finished to the queue
 * and then announces the frame.
 */
#include "vault/graph/GraphFrameRenderer.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>

GraphFrameRenderer::GraphFrameRenderer(QObject *parent)
    : QObject(parent)
{
}

GraphFrameRenderer::~GraphFrameRenderer()
{
    // Waiting jobs are dropped first, so none starts during teardown; disconnecting keeps the
    // handler off an object that is going away.
    m_queue.dropWaiting();
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
    }
}

QImage GraphFrameRenderer::paintFrame(const Request &request)
{
    const QSize pixels = (request.scene.size * request.devicePixelRatio).toSize();
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(request.devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (request.cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), request.scene.size), request.cornerRadius, request.cornerRadius);
        painter.setClipPath(clip);
    }
    GraphScene scene = request.scene;
    // The request's own copy, which lives as long as the painting does.
    scene.simulation = &request.simulation;
    GraphPainter::paint(painter, scene);
    painter.end();
    return image;
}

void GraphFrameRenderer::render(Request request)
{
    m_queue.submit([this, request = std::move(request)]() mutable {
        auto *watcher = new QFutureWatcher<QImage>(this);
        m_watcher = watcher;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            m_watcher = nullptr;
            watcher->deleteLater();
            // Frames finish in the order they were asked for: one at a time.
            m_frame = watcher->result();
            m_queue.finished();
            Q_EMIT frameReady();
        });
        watcher->setFuture(QtConcurrent::run([request = std::move(request)] { return paintFrame(request); }));
    });
}
