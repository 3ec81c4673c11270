/*
 * Lets a main window take files dragged over it, and shows a frame while it would. An
 * application-wide tap passes drag events to dragSeen, which sorts them by the area their receiver
 * lies in and claims those meant for the window. The drag-targeted flag in WindowState links the
 * steps: enter and move events set it, its change signal shows or hides the frame, and a drop over
 * the editor relies on the value the last of them left. A claimed drop clears the flag and then
 * requests each accepted file as a document.
 */
#include "window/WindowDropTarget.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/ApplicationEventTap.h"
#include "style/StyleKit.h"
#include "window/DroppedFiles.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/WindowState.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int frameInset = 4;
constexpr qreal frameRadius = 12;
constexpr qreal frameWidth = 3;

// The rounded accent frame over the whole window; it never takes a click.
class DropHighlight : public QWidget
{
public:
    explicit DropHighlight(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child that was not hidden explicitly would appear together with its parent.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(frameInset, frameInset, -frameInset, -frameInset);
        painter.fillRect(frame, StyleKit::withAlpha(StyleKit::styleAccent(), 0.1));
        painter.setPen(QPen(StyleKit::styleAccent(), frameWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen draws centred on its path. Moving the path in by half the width, 3 / 2 = 1.5, puts
        // the line's outer edge on the edge of the fill, 4 pixels inside the widget.
        const qreal half = frameWidth / 2;
        painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), frameRadius, frameRadius);
    }
};

bool carriesFiles(const QMimeData *data)
{
    // True for URLs of any kind, remote ones included; DroppedFiles::accepted does the narrowing
    // later.
    return data && data->hasUrls();
}

} // namespace

WindowDropTarget::WindowDropTarget(MainWindowView &window)
    : QObject(&window)
    , m_window(window)
    , m_highlight(new DropHighlight(&window))
{
    window.setAcceptDrops(true);
    // Drags reach the widget under the pointer first; the application's
    // tap lets the window look before it.
    ApplicationEventTap::watch(this, {QEvent::DragEnter, QEvent::DragMove, QEvent::DragLeave, QEvent::Drop},
                               [this](QObject *watched, QEvent *event) { return dragSeen(watched, event); });
    // Separate from the tap: this filter serves only to keep the frame as large as the window.
    window.installEventFilter(this);
    connect(window.state(), &WindowState::isDragTargetedChanged, this, [this] {
        if (!m_window.state()->isDragTargeted()) {
            m_highlight->hide();
            return;
        }
        // Sized and raised at each showing, since widgets added after the frame would otherwise
        // lie above it.
        m_highlight->setGeometry(m_window.rect());
        m_highlight->show();
        m_highlight->raise();
    });
}

QWidget *WindowDropTarget::highlight() const
{
    // Also null while the window itself is hidden, as isVisible depends on the ancestors too.
    return m_highlight->isVisible() ? m_highlight : nullptr;
}

void WindowDropTarget::setTargeted(bool targeted)
{
    m_window.state()->setIsDragTargeted(targeted);
}

// The checks run from the narrowest claim to the widest: what is outside this window or in the
// side column is left alone, then the editor is set apart, and the rest is the window's. A missing
// column or editor just skips its check.
WindowDropTarget::Area WindowDropTarget::areaOf(QObject *receiver) const
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    // Receivers that are no widgets end here as well. isAncestorOf holds only within one window,
    // so a dialog opened over this one is elsewhere.
    if (!widget || (widget != &m_window && !m_window.isAncestorOf(widget)))
        return Area::elsewhere;
    const QWidget *column = m_window.sideColumnView();
    if (column && (column == widget || column->isAncestorOf(widget)))
        return Area::elsewhere;
    const MarkdownEditorCoordinator *coordinator = m_window.editorCoordinator();
    const QWidget *editor = coordinator ? coordinator->textView() : nullptr;
    if (editor && (editor == widget || editor->isAncestorOf(widget)))
        return Area::editor;
    return Area::window;
}

bool WindowDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == &m_window)
        m_highlight->setGeometry(m_window.rect());
    // The resize is only observed and must still reach the window.
    return false;
}

bool WindowDropTarget::dragSeen(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const Area area = areaOf(watched);
    if (area == Area::elsewhere)
        return false;

    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Outside the editor any URL is claimed, even one that will open nothing, which keeps it
        // from the widget below. An image file is thus taken over the preview and ignored when
        // dropped, but over the editor it is left to the text.
        const bool ours = carriesFiles(drag->mimeData())
                          && (area != Area::editor || !DroppedFiles::accepted(drag->mimeData()->urls()).isEmpty());
        // Set before the early return, so that the frame also goes when the drag moves to a place
        // where it isn't claimed.
        setTargeted(ours);
        if (!ours)
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        // The widget under the pointer still gets the leave event, to end its own drag state.
        return false;
    default: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Over the editor the flag repeats the verdict of the last enter or move, so it has to be
        // read before it is cleared below.
        const bool ours = carriesFiles(drop->mimeData()) && (area != Area::editor || m_window.state()->isDragTargeted());
        if (!ours)
            return false;
        setTargeted(false);
        drop->acceptProposedAction();
        openDropped(*drop);
        return true;
    }
    }
}

// Must run while the drop is being handled, because the MIME data belongs to the drag. An empty
// accepted list does nothing.
void WindowDropTarget::openDropped(const QDropEvent &event)
{
    // Everything else dropped (an image, a folder, a remote address) is left
    // without a word.
    for (const QString &path : DroppedFiles::accepted(event.mimeData()->urls())) {
        // The window that shows the file takes this window's side column.
        m_window.sideColumn()->captureSidebarState();
        // One request per file: three accepted files ask for three documents, in the order of the
        // list.
        Q_EMIT m_window.openDocumentRequested(path, QString());
    }
}
