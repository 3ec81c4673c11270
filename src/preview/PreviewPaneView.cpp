#include "preview/PreviewPaneView.h"

#include "preview/PreviewPaneCoordinator.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {
constexpr int CoordinatorHandOverDelayMs = 100;
}

PreviewPaneView::PreviewPaneView(const Inputs &inputs, VaultManager *vault,
                                 std::function<void(PreviewPaneCoordinator *)> onCoordinatorReady, QWidget *parent)
    : QWidget(parent)
    , m_webView(new QWebEngineView(this))
    , m_coordinator(new PreviewPaneCoordinator(m_webView, vault, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    m_coordinator->setDocumentURL(inputs.documentURL);
    m_coordinator->setScrollPastEnd(inputs.scrollPastEnd);
    m_coordinator->setZoomLevel(inputs.zoomLevel);
    m_coordinator->setShowsProgramPage(inputs.isProgramPage);
    if (!inputs.html.isEmpty())
        m_coordinator->loadHTML(inputs.html);

    if (onCoordinatorReady) {
        QPointer<PreviewPaneCoordinator> coordinator(m_coordinator);
        QTimer::singleShot(CoordinatorHandOverDelayMs, this, [coordinator, onCoordinatorReady] {
            if (coordinator)
                onCoordinatorReady(coordinator);
        });
    }
}

PreviewPaneView::~PreviewPaneView()
{
    delete m_coordinator;
}

void PreviewPaneView::update(const Inputs &inputs)
{
    m_coordinator->setDocumentURL(inputs.documentURL);
    m_coordinator->setScrollPastEnd(inputs.scrollPastEnd);
    m_coordinator->setZoomLevel(inputs.zoomLevel);
    m_coordinator->setShowsProgramPage(inputs.isProgramPage);
    if (inputs.html == m_coordinator->lastHTML())
        return;
    if (!m_coordinator->hasLoadedInitialContent() && !inputs.html.isEmpty())
        m_coordinator->loadHTML(inputs.html);
    else
        m_coordinator->updateHTML(inputs.html);
}
