#include "vault/graph/GraphFrameRenderer.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>

namespace {

struct Painted
{
    QImage image;
    quint64 version = 0;
};

} // namespace

GraphFrameRenderer::GraphFrameRenderer(QObject *parent)
    : QObject(parent)
{
}

GraphFrameRenderer::~GraphFrameRenderer()
{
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
    scene.simulation = &request.simulation;
    GraphPainter::paint(painter, scene);
    painter.end();
    return image;
}

void GraphFrameRenderer::render(Request request)
{
    m_queue.submit([this, request = std::move(request)]() mutable {
        auto *watcher = new QFutureWatcher<Painted>(this);
        m_watcher = watcher;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            m_watcher = nullptr;
            watcher->deleteLater();
            Painted painted = watcher->result();
            // Frames finish in the order they were asked for: one at a time.
            m_frame = std::move(painted.image);
            m_frameVersion = painted.version;
            m_queue.finished();
            Q_EMIT frameReady();
        });
        watcher->setFuture(QtConcurrent::run([request = std::move(request)] {
            return Painted{paintFrame(request), request.version};
        }));
    });
}
