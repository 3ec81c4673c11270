/*
 * Stacks each column's bars and main widget in a box layout, while the editor column's two
 * overlays stay outside that layout and are placed by hand. A resize of the column, or a show,
 * layout request or content change of an overlay, leads to placeOverlays, which works out both
 * positions afresh from the current sizes.
 */
#include "window/PaneColumns.h"

#include "window/SlotHost.h"

#include <QEvent>
#include <QVBoxLayout>

EditorColumn::EditorColumn(QWidget *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_paneBar(new SlotHost(this))
    , m_findBar(new SlotHost(this))
    , m_streamingBar(new SlotHost(this))
    , m_undoPill(new SlotHost(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_paneBar);
    layout->addWidget(m_findBar);
    layout->addWidget(editor, 1);
    for (SlotHost *overlay : {m_streamingBar, m_undoPill}) {
        overlay->installEventFilter(this);
        connect(overlay, &SlotHost::contentChanged, this, &EditorColumn::placeOverlays);
    }
}

void EditorColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool EditorColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void EditorColumn::placeOverlays()
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar 34 high at the
    // top edge gives 33 + 1 = 34.
    const int barTop = m_paneBar->isVisible() ? m_paneBar->geometry().bottom() + 1 : 0;
    // The bar keeps at least 2 pixels of height even when its slot hints at none.
    const int barHeight = qMax(2, m_streamingBar->sizeHint().height());
    m_streamingBar->setGeometry(0, barTop, width(), barHeight);
    m_streamingBar->raise();

    const QSize pill = m_undoPill->sizeHint().boundedTo(size());
    m_undoPill->setGeometry((width() - pill.width()) / 2, height() - pill.height() - 16, pill.width(), pill.height());
    m_undoPill->raise();
}

PreviewColumn::PreviewColumn(QWidget *preview, QWidget *parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_paneBar(new SlotHost(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_paneBar);
    layout->addWidget(preview, 1);
}

void PreviewColumn::replacePreview(QWidget *preview)
{
    // Without this check, the widget passed in would itself be deleted below.
    if (preview == m_preview)
        return;
    auto *box = static_cast<QVBoxLayout *>(layout());
    // replaceWidget only takes the old preview out of the layout and leaves it a child of the
    // column, so it has to be deleted separately.
    box->replaceWidget(m_preview, preview);
    delete m_preview;
    m_preview = preview;
    box->setStretchFactor(preview, 1);
}
