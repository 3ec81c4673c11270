#include "window/ContentRow.h"

#include "platform/PaintedTransition.h"
#include "style/StyleKit.h"
#include "window/EditorPane.h"
#include "window/PreviewPane.h"
#include "window/SharedWindowSettings.h"
#include "window/SlotHost.h"
#include "window/WindowPaneLayout.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

ContentRow::ContentRow(WindowState &state, SharedWindowSettings &settings, EditorPane *editor,
                       PreviewPane *preview, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_editor(editor)
    , m_preview(preview)
    , m_sideColumn(new SlotHost(this))
    , m_outline(new SlotHost(this))
    , m_divider(new SlotHost(this))
{
    editor->setParent(this);
    preview->setParent(this);
    setMinimumWidth(int(PaneLayout::minimumRowWidth));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, StyleKit::styleBackground());
    setPalette(background);

    // Maximising or restoring a pane takes the side column along at the
    // pace of the pane's own change.
    for (auto signal : {&WindowState::isEditorMaximizedChanged, &WindowState::isPreviewMaximizedChanged})
        connect(&state, signal, this, [this] { relayout(paneMaximiseTransitionMs); });
    for (auto signal : {&WindowState::viewModeRawValueChanged, &WindowState::showOutlineSidebarChanged,
                        &WindowState::showSidebarChanged, &WindowState::isAIPanelVisibleChanged,
                        &WindowState::sidebarWidthChanged, &WindowState::splitRatioChanged})
        connect(&state, signal, this, [this] { relayout(); });
    connect(&state, &WindowState::sidebarLiveDragWidthChanged, this, [this] { relayout(); });
    connect(&settings, &SharedWindowSettings::aiPanelOnLeftChanged, this, [this] { relayout(); });
    for (SlotHost *host : {m_sideColumn, m_outline, m_divider})
        connect(host, &SlotHost::contentChanged, this, [this] { relayout(); });
}

PaneLayout ContentRow::currentLayout() const
{
    return windowPaneLayout(m_state, m_settings, width(), m_sideAlone);
}

void ContentRow::followSideColumnRequest()
{
    // Asked for just now in a row too narrow for it beside a pane, the side
    // column takes the row; once the row has room for both again, a later
    // narrowing lets it give way, so the editor the user types in stays.
    const bool asked = m_state.isSideColumnVisible();
    const PaneLayout beside = windowPaneLayout(m_state, m_settings, width());
    const bool fits = beside.hasLeadingSideColumn() || beside.hasTrailingSideColumn();
    if (!asked || fits)
        m_sideAlone = false;
    else if (!m_sideAsked && m_sideTransitions && isVisible())
        m_sideAlone = true;
    m_sideAsked = asked;
}

void ContentRow::sideColumnAskedFor()
{
    if (!m_state.isSideColumnVisible() || !m_sideColumn->content())
        return;
    const PaneLayout beside = windowPaneLayout(m_state, m_settings, width());
    if (beside.hasLeadingSideColumn() || beside.hasTrailingSideColumn() || beside.isPaneMaximized())
        return;
    m_sideAsked = true;
    m_sideAlone = true;
    relayout();
}

void ContentRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_state.setContentRowWidth(width());
    relayout();
}

void ContentRow::relayout(int transitionMs)
{
    // Columns coming back as the window widens, or as a maximised pane is
    // restored, leave the keys where they are.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    followSideColumnRequest();
    placeColumns(transitionMs);
    if (focusBefore && QApplication::focusWidget() != focusBefore && focusBefore->isVisible()
        && focusBefore->window() == window())
        focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT columnsPlaced();
}

void ContentRow::placeColumns(int transitionMs)
{
    const PaneLayout layout = currentLayout();
    const int top = int(PaneLayout::rowInsetTop);
    const int h = qMax(0, height() - top - int(PaneLayout::rowInsetBottom));
    // Panes start where the row's insets and padding end; the widths already
    // leave that room (the layout's arithmetic counts 16 of edges in W).
    int x = 8;
    const int rightEdge = width() - 8;

    const auto place = [&](QWidget *column, bool present, std::optional<double> width, int gapAfter) {
        if (!present) {
            column->hide();
            return;
        }
        // A column without a fixed width takes the free width.
        const int w = width ? int(std::lround(*width)) : qMax(0, rightEdge - x);
        column->setGeometry(x, top, w, h);
        column->show();
        x += w + gapAfter;
    };

    const bool sideShown = layout.hasLeadingSideColumn() || layout.hasTrailingSideColumn();
    // The column's way in or out is drawn over the row; the panes take their
    // new widths at once.
    const bool wasShown = !m_sideColumn->isHidden();
    const bool wasOnLeft = m_sideOnLeft;
    const QRect oldSideRect = m_sideColumn->geometry();
    const bool nowShown = sideShown && m_sideColumn->content();
    const bool nowOnLeft = layout.hasLeadingSideColumn();
    const bool animate = m_sideTransitions && isVisible();
    const bool leaves = wasShown && (!nowShown || nowOnLeft != wasOnLeft);
    const bool enters = nowShown && (!wasShown || nowOnLeft != wasOnLeft);
    QPixmap leaving;
    if (animate && leaves) {
        if (m_sideIn)
            m_sideIn->finish();
        leaving = PaintedTransition::capture(m_sideColumn);
    }
    m_sideColumn->setAllowed(sideShown);
    const int sideWidth = int(std::lround(layout.sideColumnWidth() + 6));
    if (layout.hasLeadingSideColumn() && m_sideColumn->content())
        place(m_sideColumn, true, sideWidth, 8);
    m_outline->setAllowed(layout.hasOutline());
    place(m_outline, layout.hasOutline() && m_outline->content(), PaneLayout::outlineSidebarWidth, 8);
    place(m_editor, layout.hasEditor(), layout.editorFrameWidth(), 4);
    m_divider->setAllowed(layout.hasDivider());
    if (layout.hasDivider()) {
        // The divider keeps its 9 and overlaps no pane; it is raised so a drag
        // starting on its edge reaches it first.
        place(m_divider, m_divider->content(), PaneLayout::dividerHitWidth, 4);
        if (!m_divider->content())
            x += int(PaneLayout::dividerHitWidth) + 4;
        m_divider->raise();
    } else {
        m_divider->hide();
    }
    const bool trailing = layout.hasTrailingSideColumn() && m_sideColumn->content();
    std::optional<double> previewWidth = layout.previewFrameWidth();
    if (!previewWidth && trailing) // a maximised preview never has a side column
        previewWidth = qMax(0, rightEdge - x - sideWidth - 8);
    place(m_preview, layout.hasPreview(), previewWidth, 8);
    if (trailing)
        place(m_sideColumn, true, sideWidth, 0);
    else if (!layout.hasLeadingSideColumn())
        m_sideColumn->hide();

    if (nowShown)
        m_sideOnLeft = nowOnLeft;
    m_state.setSideColumnGivesWay(m_state.isSideColumnVisible() && !layout.isPaneMaximized() && !sideShown);
    if (!animate)
        return;
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    if (leaves) {
        if (m_sideOut)
            m_sideOut->finish();
        const QPoint towardsEdge(wasOnLeft ? -oldSideRect.width() : oldSideRect.width(), 0);
        m_sideOut = PaintedTransition::fadeOut(this, oldSideRect, leaving, transitionMs, curve, towardsEdge);
    }
    if (enters && !m_sideColumn->isHidden()) {
        if (m_sideIn)
            m_sideIn->finish();
        const QRect rect = m_sideColumn->geometry();
        const QPoint fromEdge(nowOnLeft ? -rect.width() : rect.width(), 0);
        m_sideIn = PaintedTransition::slideIn(this, rect, m_sideColumn, StyleKit::styleBackground(),
                                              transitionMs, curve, fromEdge);
    }
}
