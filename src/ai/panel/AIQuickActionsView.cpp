/*
 * Draws the quick-actions card and feeds its input to the model. Clicks, hover and typed text call
 * the model directly, while keys arrive through one event filter installed on the card and its
 * focusable children. The model answers with its changed signal, on which the view either rebuilds
 * the rows, when another list is showing, or only updates the highlight. The id of the list on
 * screen is kept as a property of the rows' container and compared with the model's to tell these
 * cases apart.
 */
#include "ai/panel/AIQuickActionsView.h"

#include "ai/panel/AIQuickActionsModel.h"
#include "ai/panel/QuickActionWidgets.h"
#include "platform/Icons.h"
#include "platform/PaintedTransition.h"
#include "platform/PlainTextEdit.h"
#include "style/StyleKit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

constexpr int cardWidth = 420;

QColor hexAlpha(const char *hex, qreal alpha)
{
    return StyleKit::withAlpha(QColor(QString::fromLatin1(hex)), alpha);
}

// Plain text format keeps a title containing markup characters from being rendered as rich text.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The pixmap is rendered once at the parent's pixel ratio, while the label keeps the logical size.
QLabel *symbol(const QString &name, int size, const QBrush &fill, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(name, size, fill, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints no background of its own; without this the palette colour below
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, hexAlpha("#45474b", 0.10));
    line->setPalette(palette);
    return line;
}

// Ctrl+1 to Ctrl+3 as a number; 0 for any other key.
int shortcutNumber(const QKeyEvent *key)
{
    // The modifiers must be exactly Ctrl: Ctrl+Shift+1 gives 0, and so does Ctrl with a keypad
    // digit, which carries the keypad modifier too.
    if (key->modifiers() != Qt::ControlModifier)
        return 0;
    // The digit key codes are consecutive, so Key_2 minus Key_0 is 2.
    if (key->key() >= Qt::Key_1 && key->key() <= Qt::Key_3)
        return key->key() - Qt::Key_0;
    return 0;
}

// Lists the keys the card claims ahead of shortcuts. Return is not among them; it is handled as an
// ordinary key press.
bool isCardKey(const QKeyEvent *key)
{
    const int k = key->key();
    return k == Qt::Key_Escape || k == Qt::Key_Up || k == Qt::Key_Down || shortcutNumber(key) != 0;
}

} // namespace

// Builds the card from top to bottom, then connects the model and fills the rows last. That order
// is needed: rebuildRows uses the rows' container, the prompt field and the editor segment, and
// the footer reads its count from the model. The store is passed on by reference and has to
// outlive the card.
AIQuickActionsView::AIQuickActionsView(UserDefaults &store, const QString &selectedText, bool isFullDocument,
                                       Execute onExecute, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIQuickActionsModel(store, selectedText, isFullDocument, std::move(onExecute),
                                      std::move(onDismiss), this))
{
    setObjectName(QStringLiteral("aiQuickActionsView"));
    setAccessibleName(tr("AI Quick Actions"));
    setFixedWidth(cardWidth);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 102));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Keeps the card at its layout's size hint, so it grows and shrinks by itself when the rows
    // change or the field gets taller.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Where answers go.
    auto *modes = new QHBoxLayout;
    modes->setContentsMargins(12, 12, 12, 8);
    modes->setSpacing(8);
    m_chatSegment = new QuickActionSegment(QStringLiteral("bubble.left.and.text.bubble.right"), tr("Send to Chat"),
                                           tr("Response in AI panel"), false, this);
    m_editorSegment = new QuickActionSegment(QStringLiteral("text.cursor"), tr("Insert into Editor"),
                                             tr("Streams into document"), true, this);
    modes->addWidget(m_chatSegment, 1);
    modes->addWidget(m_editorSegment, 1);
    column->addLayout(modes);
    // Stores the choice first, then reads it back to set both segments, so the pair shows what is
    // stored whatever the click did to the button's own state.
    connect(m_chatSegment, &QAbstractButton::clicked, this, [this] {
        m_model->setStreamIntoEditor(false);
        refreshSegments();
    });
    connect(m_editorSegment, &QAbstractButton::clicked, this, [this] {
        m_model->setStreamIntoEditor(true);
        refreshSegments();
    });
    refreshSegments();
    column->addWidget(divider(this));

    // The typed instruction.
    auto *promptRow = new QHBoxLayout;
    promptRow->setContentsMargins(16, 8, 16, 8);
    promptRow->setSpacing(8);
    promptRow->setAlignment(Qt::AlignTop);
    // The gradient runs corner to corner over the 16 by 16 icon, so both end colours appear in it.
    QLinearGradient accent(0, 0, 16, 16);
    accent.setColorAt(0, QColor("#a9c7ff"));
    accent.setColorAt(1, QColor("#ffaaf7"));
    auto *sparkles = symbol(QStringLiteral("sparkles"), 16, accent, this);
    sparkles->setContentsMargins(0, 0, 0, 0);
    promptRow->addWidget(sparkles, 0, Qt::AlignTop);
    m_field = new PlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("aiQuickActionsPrompt"));
    m_field->setAccessibleName(tr("Custom instruction"));
    m_field->setPlaceholderText(tr("Custom instruction for AI..."));
    m_field->setFont(StyleKit::pixelFont(14));
    // Tab has to leave the field for the tab order set below to be reachable; otherwise it would
    // insert a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(16,20,26,153); color: #e3e2e6;"
                                          " border: 1px solid rgba(69,71,75,38); border-radius: 8px; padding: 2px 6px; }"
                                          "QPlainTextEdit:focus { border-color: rgba(69,71,75,102); }"));
    // The model composes from its own copy of the instruction, so each edit must reach it before
    // Return is pressed.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_model->setCustomPrompt(m_field->toPlainText());
        fitField();
    });
    promptRow->addWidget(m_field, 1);
    auto *esc = label(QStringLiteral("ESC"), StyleKit::pixelFont(9, QFont::DemiBold), hexAlpha("#c4c6d0", 0.5), this);
    esc->setContentsMargins(5, 2, 5, 2);
    esc->setStyleSheet(QStringLiteral("background: rgba(69,71,75,38); border-radius: 3px;"));
    promptRow->addWidget(esc, 0, Qt::AlignTop);
    column->addLayout(promptRow);
    // No text has changed yet, so the first height has to be set by hand.
    fitField();
    column->addWidget(divider(this));

    auto *section = label(tr("QUICK ACTIONS"), StyleKit::pixelFont(10, QFont::DemiBold), hexAlpha("#c4c6d0", 0.5), this);
    QFont sectionFont = section->font();
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    section->setFont(sectionFont);
    section->setContentsMargins(16, 12, 16, 4);
    column->addWidget(section);

    // The rows get a container of their own so that a rebuild can empty its layout without
    // touching the rest of the card, and so that the fade has one rectangle to cover.
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rowsBox);
    column->addSpacing(4);
    column->addWidget(divider(this));

    // Which text goes with the instruction.
    const bool full = m_model->isFullDocument();
    auto *footer = new QWidget(this);
    // Without a selection the whole document goes along, so the footer gets a tint, a warning
    // symbol and a second line with advice.
    if (full) {
        footer->setAutoFillBackground(true);
        QPalette palette = footer->palette();
        palette.setColor(QPalette::Window, StyleKit::withAlpha(StyleKit::systemYellow(), 0.04));
        footer->setPalette(palette);
    }
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, full ? 12 : 8, 16, full ? 12 : 8);
    footerRow->setSpacing(6);
    const QColor tone = full ? hexAlpha("#e3e2e6", 0.8) : hexAlpha("#ffaaf7", 0.6);
    footerRow->addWidget(full ? symbol(QStringLiteral("exclamationmark.triangle"), 13,
                                       StyleKit::withAlpha(StyleKit::systemYellow(), 0.8), footer)
                              : symbol(QStringLiteral("text.badge.checkmark"), 11, hexAlpha("#ffaaf7", 0.6), footer));
    auto *scope = new QVBoxLayout;
    scope->setSpacing(1);
    scope->addWidget(full ? label(tr("Entire document as context"), StyleKit::pixelFont(11, QFont::Medium), tone, footer)
                          : label(tr("Selected text as context"), StyleKit::pixelFont(10), tone, footer));
    if (full)
        scope->addWidget(label(tr("Select specific text first to narrow the scope"), StyleKit::pixelFont(12),
                               hexAlpha("#c4c6d0", 0.5), footer));
    footerRow->addLayout(scope);
    footerRow->addStretch(1);
    QFont mono = StyleKit::pixelFont(10, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    // Counted once: the model's source text doesn't change during the card's life.
    auto *count = label(m_model->characterCountText(), mono, hexAlpha("#c4c6d0", 0.5), footer);
    count->setObjectName(QStringLiteral("aiQuickActionsCount"));
    footerRow->addWidget(count);
    footerRow->addWidget(label(tr("chars"), StyleKit::pixelFont(9), hexAlpha("#c4c6d0", 0.4), footer));
    column->addWidget(footer);

    // The window focuses the card as it opens: the caret goes to the field.
    setFocusProxy(m_field);
    // Starts the tab chain of field, chat segment, editor segment; rebuildRows continues it from
    // the editor segment through the rows.
    setTabOrder(m_field, m_chatSegment);
    setTabOrder(m_chatSegment, m_editorSegment);
    // Key presses go to the widget with the focus, so each one that can hold it needs the filter.
    // Rows and the back button get theirs when they are created.
    watchKeys(this);
    watchKeys(m_field);
    watchKeys(m_chatSegment);
    watchKeys(m_editorSegment);
    // Rebuilds only when the opened action differs from the one on screen, with a null id standing
    // for the main list. Hovering and arrow keys emit the same signal, and rebuilding for them
    // would replace the row under the pointer each time.
    connect(m_model, &AIQuickActionsModel::changed, this, [this] {
        if (m_rowsBox->property("showing").toUuid()
            != (m_model->showingSubActions() ? m_model->showingSubActions()->id : QUuid()))
            switchRows();
        refreshHighlight();
    });
    // Comes when Up is pressed on the first row, which returns the card to typing.
    connect(m_model, &AIQuickActionsModel::promptFocusRequested, this,
            [this] { m_field->setFocus(Qt::OtherFocusReason); });
    rebuildRows();
}

void AIQuickActionsView::watchKeys(QWidget *widget)
{
    widget->installEventFilter(this);
}

// Swaps the row list with a short fade. A fade still running is finished first, so that two quick
// switches don't overlap.
void AIQuickActionsView::switchRows()
{
    // Opening or leaving the sub-actions: the old list fades out over the new.
    // It keeps to the list as that takes its new height: a shorter list must
    // not show old rows over the footer or below the card's new edge.
    if (m_rowsFade)
        m_rowsFade->finish();
    // Area and picture must be taken before the rebuild, while the old rows are still there. A
    // card that isn't visible passes an empty picture.
    const QRect area = m_rowsBox->geometry();
    const QPixmap before = isVisible() ? PaintedTransition::capture(this, area) : QPixmap();
    rebuildRows();
    m_rowsFade = PaintedTransition::fadeOut(this, area, before, rowsTransitionMs, QEasingCurve(QEasingCurve::OutQuad));
    if (m_rowsFade)
        m_rowsFade->follow(m_rowsBox);
}

// Replaces all rows with those of the list the model now shows, recreating their connections, key
// filter and tab order, and records which list that is.
void AIQuickActionsView::rebuildRows()
{
    // Asked before the old rows are hidden, because hiding a focused widget moves the focus away.
    const bool hadFocus = m_rowsBox->isAncestorOf(focusWidget());
    // Taking an item from the layout doesn't delete its widget, so both are disposed of. The
    // widget is deleted later because a rebuild can start inside the click of the very row or back
    // button being removed; it is hidden now so it doesn't linger until then.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared at once, since the pointers in it are about to dangle and refreshHighlight walks
    // this list.
    m_rows.clear();
    const auto &showing = m_model->showingSubActions();
    // The changed handler compares this id with the model's; if it were not updated, every later
    // signal would rebuild the rows again.
    m_rowsBox->setProperty("showing", showing ? showing->id : QUuid());
    if (showing) {
        auto *header = new QWidget(m_rowsBox);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 0, 16, 4);
        headerRow->setSpacing(4);
        auto *back = new QToolButton(header);
        back->setObjectName(QStringLiteral("aiQuickActionsBack"));
        back->setAccessibleName(tr("Back"));
        back->setAutoRaise(true);
        back->setIcon(QIcon(Icons::pixmap(QStringLiteral("chevron.left"), 12, QColor("#c4c6d0"), devicePixelRatioF())));
        back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        connect(back, &QToolButton::clicked, m_model, &AIQuickActionsModel::goBack);
        watchKeys(back);
        headerRow->addWidget(back);
        headerRow->addWidget(label(showing->title, StyleKit::pixelFont(11, QFont::Medium), QColor("#c4c6d0"), header));
        headerRow->addStretch(1);
        m_rowsLayout->addWidget(header);
    }
    const auto &actions = m_model->displayedActions();
    QWidget *previous = m_editorSegment;
    for (int i = 0; i < actions.size(); ++i) {
        // Hints go only where the shortcut works, on the first three rows of the main list: index
        // 0 shows Ctrl+1, index 2 Ctrl+3.
        const QString hint = !showing && i < 3 ? QStringLiteral("Ctrl+%1").arg(i + 1) : QString();
        auto *row = new QuickActionRow(actions[i], hint, m_rowsBox);
        // The click handler keeps its own copy, as the list this row came from may be replaced
        // while the action is being opened.
        const AIQuickAction action = actions[i];
        connect(row, &QAbstractButton::clicked, m_model, [this, action] { m_model->runOrOpen(action); });
        // Leaving a row clears the hover; entering sets it by id, not by position.
        connect(row, &QuickActionRow::hoverChanged, m_model, [this, id = action.id](bool inside) {
            m_model->setHovered(inside ? std::optional(id) : std::nullopt);
        });
        watchKeys(row);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
        setTabOrder(previous, row);
        previous = row;
    }
    // The field takes the focus back if a removed row or back button held it, and whenever
    // sub-actions open. As opening selects the first sub-action, Return in the field can run it
    // right away.
    if (hadFocus || (showing && !m_field->hasFocus()))
        m_field->setFocus(Qt::OtherFocusReason);
    // New rows don't know the selection yet; the model set it before signalling the change.
    refreshHighlight();
}

// Relies on the rows being stored in the order of the displayed actions. The cast holds because
// rebuildRows appends nothing but QuickActionRow objects.
void AIQuickActionsView::refreshHighlight()
{
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<QuickActionRow *>(m_rows[i])->setHighlighted(m_model->isHighlighted(i));
}

void AIQuickActionsView::refreshSegments()
{
    const bool intoEditor = m_model->streamIntoEditor();
    m_chatSegment->setChecked(!intoEditor);
    m_editorSegment->setChecked(intoEditor);
}

void AIQuickActionsView::fitField()
{
    // One line tall when empty, growing with the text up to 80, then it scrolls.
    const int lines = std::max(1, int(m_field->document()->size().height()));
    // With a line spacing of 17, one line gives 31 and three give 65; four give 82, which is cut
    // to 80 and turns the scroll bar on.
    const int height = lines * m_field->fontMetrics().lineSpacing() + 14;
    m_field->setFixedHeight(std::clamp(height, 20, 80));
    m_field->setVerticalScrollBarPolicy(height > 80 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Handles each card key in two passes. Accepting the ShortcutOverride makes Qt deliver the key as
// a normal press instead of triggering a shortcut, and that press then comes back here to be acted
// on. Returning true stops the key; returning false lets the watched widget have it.
bool AIQuickActionsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // While the card shows, its keys win over the window's shortcuts
        // (Escape closing everything, Ctrl+1 to Ctrl+3 switching the view).
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCardKey(key)) {
            event->accept();
            return true;
        }
        // Other keys stay undecided here, so the text field can still claim its own editing keys.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // In a sub-action list runShortcut refuses the number and the key goes on to the focused
    // widget.
    if (const int number = shortcutNumber(key))
        return m_model->runShortcut(number);
    switch (key->key()) {
    case Qt::Key_Down:
        m_model->moveSelection(+1);
        return true;
    case Qt::Key_Up:
        m_model->moveSelection(-1);
        return true;
    case Qt::Key_Escape:
        m_model->handleEscape();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Return must not send the message again and again. In the field repeats are
        // swallowed, which also limits a held Shift+Return to one line break.
        if (key->isAutoRepeat())
            return watched == m_field;
        // Only the field can submit typed text; Shift+Return comes back false and becomes a line
        // break there. From other widgets Return runs the selected row, or passes on when none is
        // selected.
        if (watched == m_field)
            return m_model->submitCustomPrompt(key->modifiers());
        return m_model->activateSelection();
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void AIQuickActionsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps its straight
    // edges sharp and inside the card.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, QColor("#262a31"));
    painter.setPen(QPen(hexAlpha("#45474b", 0.15), 1));
    painter.drawPath(path);
}

// Runs on every show, so a card that is hidden and shown again also starts with the caret in the
// field.
void AIQuickActionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::PopupFocusReason);
}
