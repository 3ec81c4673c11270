/*
 * Draws the command palette as a panel with an optional search field, a scrolling list grouped by
 * section and a footer, while the palette model holds the filter, the selection and the hovered
 * row. Typing, arrow keys and mouse hovering change only the model; its signals then come back
 * here to rebuild the rows, repaint their highlights or scroll to the selection. Choosing and
 * dismissing are handed to the two callbacks, and the view does not hide itself afterwards.
 */
#include "editor/SlashCommandMenuView.h"

#include "editor/SlashCommandPaletteModel.h"
#include "editor/SlashCommandRow.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace SlashPaletteStyle;

namespace {

const char *const panelBackground = "#262a31";
// The style sheets below repeat this colour in decimal (hex 45, 47, 4b is 69, 71, 75) with an
// alpha of 38 out of 255, about 15 percent, so a change here has to be made there too.
const char *const outline = "#45474b";
const char *const accent = "#a9c7ff";
// The scroll bar handle repeats this one as 196, 198, 208.
const char *const secondaryText = "#c4c6d0";
const char *const primaryText = "#e3e2e6";

QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color(outline, 0.1));
    line->setPalette(palette);
    return line;
}

QLabel *symbolLabel(const char *name, int pixelSize, const QColor &tint)
{
    auto *label = new QLabel;
    label->setPixmap(symbol(QString::fromLatin1(name), pixelSize, tint));
    return label;
}

QLabel *sectionHeader(SlashCommandCategory category)
{
    QLabel *header = label(SlashCommandCategories::toRaw(category).toUpper(), 10, color(secondaryText, 0.4),
                           QFont::DemiBold);
    // Starts from the font that label() has set, so only the letter spacing changes.
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    header->setFont(font);
    header->setContentsMargins(16, 12, 16, 4);
    return header;
}

// The caller creates the field; adding it to this layout makes the header its parent and owner, so
// the view keeps a plain pointer.
QWidget *searchHeader(QLineEdit *field)
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(symbolLabel("slash.circle", 14, color(accent)));

    field->setPlaceholderText(QStringLiteral("Search commands..."));
    field->setFrame(false);
    QFont font(QStringLiteral("Space Grotesk"));
    font.setPixelSize(14);
    field->setFont(font);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                             .arg(QLatin1String(primaryText)));
    // The stretch gives the field all spare width and pushes the ESC badge to the right edge.
    layout->addWidget(field, 1);

    QLabel *escape = label(QStringLiteral("ESC"), 9, color(secondaryText, 0.5), QFont::DemiBold);
    escape->setContentsMargins(5, 2, 5, 2);
    escape->setStyleSheet(QStringLiteral("QLabel { background: rgba(69, 71, 75, 38); border-radius: 3px; }"));
    layout->addWidget(escape);
    return header;
}

// Takes over the count label as a child; rebuildRows keeps changing its text through the view's
// own pointer.
QWidget *footer(QLabel *countLabel)
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(countLabel);
    layout->addStretch(1);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(4);
    const QColor hintColor = color(secondaryText, 0.3);
    keys->addWidget(symbolLabel("arrow.up.arrow.down", 9, hintColor));
    keys->addWidget(label(QStringLiteral("navigate"), 9, hintColor));
    keys->addWidget(symbolLabel("return", 9, hintColor));
    keys->addWidget(label(QStringLiteral("select"), 9, hintColor));
    layout->addLayout(keys);
    return bar;
}

} // namespace

// Members are initialised in the order the class declares them, so m_listContent must be declared
// before m_listLayout, which is built on it.
SlashCommandMenuView::SlashCommandMenuView(QList<SlashCommand> commands,
                                           std::function<void(const SlashCommand &)> onExecute,
                                           std::function<void()> onDismiss, const QString &externalFilter,
                                           bool hasOwnSearchField, QWidget *parent)
    : QFrame(parent)
    , m_model(new SlashCommandPaletteModel(std::move(commands), hasOwnSearchField, this))
    , m_onExecute(std::move(onExecute))
    , m_onDismiss(std::move(onDismiss))
    , m_scrollArea(new QScrollArea)
    , m_listContent(new QWidget)
    , m_listLayout(new QVBoxLayout(m_listContent))
    , m_countLabel(label({}, 10, color(secondaryText, 0.4)))
{
    // Set before the model's signals are connected, so it cannot trigger a rebuild of a half-built
    // view; the rebuildRows call at the end picks up the result.
    m_model->setExternalFilter(externalFilter);
    setFixedWidth(paletteWidth);
    setFocusPolicy(Qt::StrongFocus);
    // The style sheet selects the panel by this name, which keeps its background and border off
    // the child frames and labels.
    setObjectName(QStringLiteral("slashCommandPalette"));
    setStyleSheet(QStringLiteral("#slashCommandPalette { background: %1; border: 1px solid rgba(69, 71, 75, 38);"
                                 " border-radius: 10px; }"
                                 " QLabel { background: transparent; }"
                                 " QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
                                 " QScrollBar::handle:vertical { background: rgba(196, 198, 208, 60);"
                                 " border-radius: 3px; min-height: 24px; }"
                                 " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                 " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                      .arg(QLatin1String(panelBackground)));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(color("#000000", 0.4));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (hasOwnSearchField) {
        m_searchField = new QLineEdit;
        layout->addWidget(searchHeader(m_searchField));
        layout->addWidget(divider());
        // The filter sees key presses before the field does, so arrows, Return and Escape drive
        // the list while other keys still edit the text.
        m_searchField->installEventFilter(this);
        connect(m_searchField, &QLineEdit::textChanged, m_model, &SlashCommandPaletteModel::setSearchText);
    }

    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(0);
    // The scroll area takes ownership of the content widget.
    m_scrollArea->setWidget(m_listContent);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Covers the viewport and the content widget inside it, so the panel colour shows through
    // both.
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(m_scrollArea);
    layout->addWidget(divider());
    layout->addWidget(footer(m_countLabel));

    m_scrollAnimation = new QPropertyAnimation(m_scrollArea->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(100);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_model, &SlashCommandPaletteModel::rowsChanged, this, &SlashCommandMenuView::rebuildRows);
    connect(m_model, &SlashCommandPaletteModel::selectedIndexChanged, this, [this](int index) {
        updateRowStates();
        scrollToSelection(index);
    });
    connect(m_model, &SlashCommandPaletteModel::hoveredIDChanged, this, &SlashCommandMenuView::updateRowStates);
    rebuildRows();
}

SlashCommandMenuView::~SlashCommandMenuView() = default;

void SlashCommandMenuView::setExternalFilter(const QString &filter)
{
    m_model->setExternalFilter(filter);
}

void SlashCommandMenuView::rebuildRows()
{
    // Empties the layout of headers, rows and the final stretch. The stretch has no widget, and
    // deleting the null pointer does nothing.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers now refer to deleted rows, so they go before anything reads them.
    m_rows.clear();
    // Shown at once: the list's height is taken from its rows right below.
    const auto addToList = [this](QWidget *widget) {
        m_listLayout->addWidget(widget);
        widget->show();
    };

    if (m_model->rows().isEmpty()) {
        QLabel *empty = label(QStringLiteral("No commands found"), 12, color(secondaryText, 0.5));
        empty->setContentsMargins(16, 18, 16, 18);
        addToList(empty);
    }
    // Only rows enter m_rows, not headers, so its indexes match the model's as long as groups and
    // rows share one order. With groups of 3 and 2 commands, the first row of the second group is
    // index 3 here but item 5 in the layout, counting from 0.
    for (const SlashCommandSearch::Group &group : m_model->groups()) {
        addToList(sectionHeader(group.category));
        for (const SlashCommand &command : group.commands) {
            auto *row = new SlashCommandRow(command);
            connect(row, &SlashCommandRow::hovered, m_model, [this](const QString &id) { m_model->setHoveredID(id); });
            connect(row, &SlashCommandRow::unhovered, m_model, [this] { m_model->setHoveredID(std::nullopt); });
            // A click runs the command directly and leaves the keyboard selection where it was.
            connect(row, &SlashCommandRow::clicked, this, [this](const SlashCommand &chosen) {
                if (m_onExecute)
                    m_onExecute(chosen);
            });
            addToList(row);
            m_rows.append(row);
        }
    }
    m_listLayout->addStretch(1);
    // Forces the layout to be computed now instead of on the next event loop pass, so the size
    // hint below counts the new rows.
    m_listLayout->activate();
    // The list is as tall as its rows, up to the limit, then scrolls.
    m_scrollArea->setFixedHeight(std::min(m_listContent->sizeHint().height(), listMaximumHeight));
    m_countLabel->setText(m_model->footerText());
    // New rows need their highlight even when the selected index has not changed and no signal
    // announces it.
    updateRowStates();
    // A running animation would overwrite the jump to the top on its next tick.
    m_scrollAnimation->stop();
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void SlashCommandMenuView::updateRowStates()
{
    const auto hovered = m_model->hoveredID();
    for (SlashCommandRow *row : std::as_const(m_rows)) {
        // Both checks go by id, so ids must be unique: two rows with the same id would light up
        // together.
        const bool selected = m_model->rowIndexOf(row->command().id) == m_model->selectedIndex();
        row->setHighlight(selected, hovered && *hovered == row->command().id);
    }
}

void SlashCommandMenuView::scrollToSelection(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Row positions are read from the finished layout of the current rows.
    m_listLayout->activate();
    QWidget *row = m_rows.at(index);
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    // Puts the middle of the row at the middle of the viewport. A row at y 400 and 40 high in a
    // viewport of 300 gives 400 + 20 - 150 = 270; a row near the top gives a negative number,
    // which the clamp raises to the bar's minimum.
    const int centred = row->y() + row->height() / 2 - m_scrollArea->viewport()->height() / 2;
    // Starting an animation that is already running does nothing, hence the stop. With no start
    // value set, it sets off from the bar's current position, so quick key presses continue
    // smoothly.
    m_scrollAnimation->stop();
    m_scrollAnimation->setEndValue(std::clamp(centred, bar->minimum(), bar->maximum()));
    m_scrollAnimation->start();
}

// Tells the caller whether the key is used up. Palette keys count as used even when there is no
// selection or no callback, so Return never reaches the search field.
bool SlashCommandMenuView::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        m_model->moveSelectionDown();
        return true;
    case Qt::Key_Up:
        m_model->moveSelectionUp();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto command = m_model->selectedCommand(); command && m_onExecute)
            m_onExecute(*command);
        return true;
    case Qt::Key_Escape:
        if (m_onDismiss)
            m_onDismiss();
        return true;
    default:
        return false;
    }
}

bool SlashCommandMenuView::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, since only key events may be treated as QKeyEvent.
    if (watched == m_searchField && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QFrame::eventFilter(watched, event);
}

void SlashCommandMenuView::keyPressEvent(QKeyEvent *event)
{
    // Reached when the panel itself has the focus; keys it does not use get the default handling.
    if (!handleKey(event->key()))
        QFrame::keyPressEvent(event);
}

void SlashCommandMenuView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Takes the keyboard each time the palette appears, so keys work without a click first.
    if (m_searchField)
        m_searchField->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}
