/*
 * Joins a search field, a result list and an empty label into one panel over a dimmed backdrop.
 * Typed text goes to the model; the model's reset comes back to refreshList, which swaps list and
 * label, sizes the list and places the panel again, while a changed selection only scrolls. Return
 * and a click both end in chooseRow. The panel and its shadow plate are siblings placed by hand,
 * outside any layout, so a change to the height of the contents has to be followed by placePanel.
 */
#include "vault/switcher/QuickSwitcherView.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/switcher/QuickSwitcherModel.h"
#include "vault/switcher/QuickSwitcherRow.h"
#include "vault/switcher/QuickSwitcherTextField.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr qreal CornerRadius = 10;
constexpr int HeaderSymbolSize = 14;

// The rounded, shadowed plate under the panel. The shadow is drawn from this
// plate alone, so typing and scrolling in the panel never re-render the
// panel's contents through the effect.
class ShadowPlate : public QWidget
{
public:
    explicit ShadowPlate(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 10);
        shadow->setColor(QColor(0, 0, 0, 128));
        setGraphicsEffect(shadow);
    }

protected:
    // The effect takes the shadow's outline from the pixels painted here, so the corner radius has
    // to match the panel's.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StyleKit::styleSurface());
        painter.drawRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    }
};

// The panel: its background and 1-point border drawn round, its contents
// (transparent) above them.
class Panel : public QWidget
{
public:
    explicit Panel(QWidget *parent)
        : QWidget(parent)
    {
        // A press that no child takes stops at the panel instead of travelling up to the view,
        // whose handler decides about closing.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = StyleKit::styleBorder();
        border.setAlphaF(0.3);
        painter.setPen(QPen(border, 1));
        painter.setBrush(StyleKit::styleSurface());
        // A pen 1 wide is centred on its path. At a width of 480 the path runs from 0.5 to 479.5
        // and the stroke fills 0 to 480; without the inset its outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius, CornerRadius);
    }
};

} // namespace

// Members are built in the order the header declares them, and two things rest on it: the plate
// comes before the panel and so lies below it, and the panel exists before the list and the label
// that take it as parent.
QuickSwitcherView::QuickSwitcherView(VaultManager &vault, QWidget *parent)
    : QWidget(parent)
    , m_model(new QuickSwitcherModel(vault, this))
    , m_rowDelegate(new QuickSwitcherRow(this))
    , m_shadow(new ShadowPlate(this))
    , m_panel(new Panel(this))
    , m_list(new QListView(m_panel))
    , m_empty(new QLabel(m_panel))
{
    setObjectName(QStringLiteral("quickSwitcher"));

    auto *divider = new QWidget(m_panel);
    divider->setFixedHeight(1);
    // A plain child widget fills no background by itself; without this the palette colour set
    // below would not show.
    divider->setAutoFillBackground(true);
    QColor dividerColour = StyleKit::styleBorder();
    dividerColour.setAlphaF(0.2);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, dividerColour);
    divider->setPalette(dividerPalette);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_rowDelegate);
    StyleKit::setUpRowList(*m_list, listPadding);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(StyleKit::styleFontSmall());
    m_empty->setContentsMargins(0, 18, 0, 18);
    QColor emptyColour = StyleKit::styleTextSecondary();
    emptyColour.setAlphaF(0.5);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, emptyColour);
    m_empty->setPalette(emptyPalette);

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildHeader also sets m_field, so it has to run before the connections below use the field.
    column->addWidget(buildHeader());
    column->addWidget(divider);
    column->addWidget(m_list);
    column->addWidget(m_empty);

    connect(m_field, &QuickSwitcherTextField::textChanged, m_model, &QuickSwitcherModel::setSearchText);
    connect(m_field, &QuickSwitcherTextField::submitted, this, &QuickSwitcherView::submit);
    connect(m_field, &QuickSwitcherTextField::escapePressed, this, &QuickSwitcherView::closeRequested);
    // The selection is kept in the model: the arrows change it there, and the list follows through
    // selectedIndexChanged.
    connect(m_field, &QuickSwitcherTextField::arrowUpPressed, m_model, &QuickSwitcherModel::moveSelectionUp);
    connect(m_field, &QuickSwitcherTextField::arrowDownPressed, m_model, &QuickSwitcherModel::moveSelectionDown);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(m_model, &QuickSwitcherModel::modelReset, this, &QuickSwitcherView::refreshList);
    connect(m_model, &QuickSwitcherModel::selectedIndexChanged, this, &QuickSwitcherView::scrollToSelection);
    // The model was built before modelReset was connected, so the first state is fetched by hand.
    refreshList();
}

QWidget *QuickSwitcherView::buildHeader()
{
    auto *header = new QWidget(m_panel);
    auto *symbol = new QLabel(header);
    symbol->setFixedSize(HeaderSymbolSize, HeaderSymbolSize);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("magnifyingglass"), HeaderSymbolSize, StyleKit::styleTextSecondary(),
                                    devicePixelRatioF()));
    m_field = new QuickSwitcherTextField(header);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addWidget(symbol);
    // The stretch gives the field all the width left over: 480 less 32 for the margins, 14 for the
    // symbol and 8 for the spacing makes 426.
    row->addWidget(m_field, 1);
    return header;
}

void QuickSwitcherView::submit()
{
    // Without a result the switcher stays open.
    chooseRow(m_model->selectedIndex());
}

// Both ways of choosing meet here. A row for which the model has no file does nothing, and the
// switcher stays open.
void QuickSwitcherView::chooseRow(int row)
{
    const std::optional<VaultFile> file = m_model->fileAt(row);
    if (!file)
        return;
    // The file is a local copy, so a receiver may change the model meanwhile. It is announced
    // before closeRequested because the host removes the view on that signal.
    Q_EMIT fileChosen(*file);
    Q_EMIT closeRequested();
}

// The order matters: visibility and list height are settled first because placePanel measures
// them, and scrolling comes last, when the list has its new height.
void QuickSwitcherView::refreshList()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setText(m_model->emptyText());
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    if (!empty)
        m_list->setFixedHeight(listHeight());
    placePanel();
    scrollToSelection();
}

int QuickSwitcherView::listHeight() const
{
    // As tall as the rows, up to the cap; only the rows that fit are asked.
    int height = 2 * listPadding;
    const int rows = m_model->rowCount();
    // Each row is asked for its folder because the delegate's height depends on it. Were all rows
    // 40 high, three would give 8 + 120 = 128; with many, the sum passes the cap at the ninth (8 +
    // 360 = 368), the loop stops and 350 is returned.
    for (int row = 0; row < rows && height < listMaximumHeight; ++row) {
        const bool withFolder = !m_model->index(row).data(QuickSwitcherModel::folderRole).toString().isEmpty();
        height += m_rowDelegate->rowHeight(withFolder);
    }
    return qMin(height, listMaximumHeight);
}

void QuickSwitcherView::scrollToSelection()
{
    const QModelIndex selected = m_model->index(m_model->selectedIndex());
    // With nothing selected the list keeps its position. Centring keeps neighbours on both sides
    // in sight while the arrows move through a long list.
    if (selected.isValid())
        m_list->scrollTo(selected, QAbstractItemView::PositionAtCenter);
}

void QuickSwitcherView::placePanel()
{
    // Drops the cached size, so that the hint counts what was just shown, hidden or resized.
    m_panel->layout()->invalidate();
    const int height = m_panel->layout()->sizeHint().height();
    // In a view 1000 wide the left edge is (1000 - 480) / 2 = 260. In one narrower than the panel
    // it turns negative: at 400 it is -40, and 40 is cut off on either side.
    const QRect panel((width() - panelWidth) / 2, panelTop, panelWidth, height);
    m_panel->setGeometry(panel);
    m_shadow->setGeometry(panel);
}

void QuickSwitcherView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor placed the panel for the width the view had then; each new width needs a new
    // left edge.
    placePanel();
}

void QuickSwitcherView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 102 out of 255 is 40 percent black; the child widgets are painted above it.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void QuickSwitcherView::mousePressEvent(QMouseEvent *event)
{
    // Accepted wherever it falls, so the press does not go on to the parent widget under the
    // backdrop. The button is not looked at: any of them closes when pressed outside the panel's
    // rectangle.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        Q_EMIT closeRequested();
}
