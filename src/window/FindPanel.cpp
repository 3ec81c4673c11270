/*
 * Shows the find bar: a search row, a replace row and a list of matches, all drawn from
 * FindReplace and from the window's replace mode. What the user types or clicks goes to
 * FindReplace; its signals come back to refresh, which sets texts, visibility and enabled states
 * afresh from the model. Refresh in turn fits both rows to the panel's width, narrowing or hiding
 * controls when room is short. The panel also handles Return in the search field and keeps Tab
 * going round its own controls.
 */
#include "window/FindPanel.h"

#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "style/PaneBarFitting.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"
#include "window/FindReplace.h"
#include "window/SearchResultsList.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor &mutedColor()
{
    return StyleKit::styleTextSecondary(); // #c4c6d0
}

QColor systemIndigo()
{
    return QColor(0x5e, 0x5c, 0xe6);
}

// The pixmap is drawn for the device pixel ratio the widget has at the time of the call, and the
// icon holds just that one rendering.
QIcon tintedIcon(const QString &symbol, int size, const QColor &colour, const QWidget *widget)
{
    return QIcon(Icons::pixmap(symbol, size, colour, widget->devicePixelRatioF()));
}

QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(symbol, size, mutedColor(), parent->devicePixelRatioF()));
    return label;
}

QLabel *smallLabel(const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text keeps the label from reading its content as markup, should a text ever contain
    // something like a tag.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(11);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText role, so this role carries the colour.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A bordered button with a symbol, or text, or both.
QToolButton *borderedButton(QWidget *parent, const QString &symbol, int symbolSize, const QString &text,
                            const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(false);
    // Reached by Tab from the fields; a click leaves the keys where they are.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(toolTip);
    if (!symbol.isEmpty()) {
        button->setIcon(tintedIcon(symbol, symbolSize, StyleKit::styleTextPrimary(), parent));
        button->setIconSize(QSize(symbolSize, symbolSize));
    }
    if (!text.isEmpty()) {
        button->setText(text);
        QFont font = button->font();
        font.setPointSizeF(11);
        button->setFont(font);
    }
    // The style follows from what was given: "chevron.up" without text shows the icon only, "All"
    // without a symbol shows the text only, and "Replace" with its symbol shows both side by side.
    button->setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly
                               : text.isEmpty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextBesideIcon);
    return button;
}

QString searchPlaceholder()
{
    return QCoreApplication::translate("FindPanel", "Find in document...");
}

// The placeholder of a field narrowed for a narrow bar.
QString shortSearchPlaceholder()
{
    return QCoreApplication::translate("FindPanel", "Find...");
}

QString replacePlaceholder()
{
    return QCoreApplication::translate("FindPanel", "Replace with...");
}

QString shortReplacePlaceholder()
{
    return QCoreApplication::translate("FindPanel", "Replace...");
}

// What a frameless field needs to show `text` whole: the text and the
// field's own inner margins.
int fieldWidthFor(const QLineEdit *field, const QString &text)
{
    const QMargins margins = field->textMargins();
    // The 12 pixels come on top of the text and margins: a text 100 pixels wide in a field without
    // text margins asks for 112.
    return field->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 12;
}

// A size hint depends on the button's current style, so the style is switched for the measurement
// and then put back. The caller gets the width for either style, whichever one the button shows
// now.
int buttonWidth(QToolButton *button, Qt::ToolButtonStyle style)
{
    const Qt::ToolButtonStyle shown = button->toolButtonStyle();
    button->setToolButtonStyle(style);
    const int width = button->sizeHint().width();
    button->setToolButtonStyle(shown);
    return width;
}

QLineEdit *plainField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    QFont font = field->font();
    font.setPointSizeF(13);
    field->setFont(font);
    QPalette palette = field->palette();
    // A transparent base lets the bar's own background show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

} // namespace

// The two references are set before the body runs, because the row builders connect widgets to
// m_find. The call to refresh must stay last: it touches the widgets of both rows, the list and
// its model, so all of them have to exist by then.
FindPanel::FindPanel(FindReplace &find, WindowState &state, QWidget *parent)
    : QWidget(parent)
    , m_find(find)
    , m_state(state)
{
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // surface colour set below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurfaceLow()); // #181c22
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFindRow());
    m_replaceRow = buildReplaceRow();
    layout->addWidget(m_replaceRow);

    m_results = new QListView(this);
    m_model = new SearchResultsModel(find, m_results);
    m_results->setModel(m_model);
    m_results->setItemDelegate(new SearchResultsDelegate(m_results));
    // The view may take one row's size for all of them, which agrees with refresh computing the
    // list's height from row 0 alone.
    m_results->setUniformItemSizes(true);
    m_results->setFrameShape(QFrame::NoFrame);
    // A click on a match leaves the keyboard focus where it was, and the list stays out of the Tab
    // round in focusNextPrevChild.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setMaximumHeight(maxResultsListHeight);
    QPalette listPalette = m_results->palette();
    listPalette.setColor(QPalette::Base, StyleKit::styleSurface()); // #1c2026
    m_results->setPalette(listPalette);
    // The row number is passed on as the index of the match, the same correspondence refresh
    // relies on when it scrolls to the current match.
    connect(m_results, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The list stays open; the match becomes current.
        m_find.selectSearchResult(index.row());
    });
    layout->addWidget(m_results);

    // While the user types, the text comes back here from the model unchanged. Setting it again
    // would move the caret to the end and clear the field's undo history, so the field is written
    // only when the texts differ, as when the search text was set from elsewhere.
    connect(&find, &FindReplace::searchTextChanged, this, [this] {
        if (m_searchField->text() != m_find.searchText())
            m_searchField->setText(m_find.searchText());
    });
    connect(&find, &FindReplace::replaceTextChanged, this, [this] {
        if (m_replaceField->text() != m_find.replaceText())
            m_replaceField->setText(m_find.replaceText());
    });
    // Each of these changes leads to the same full refresh, so it does not matter in which order
    // the signals arrive when one action causes several of them.
    connect(&find, &FindReplace::searchResultsChanged, this, &FindPanel::refresh);
    connect(&find, &FindReplace::currentSearchIndexChanged, this, &FindPanel::refresh);
    connect(&find, &FindReplace::showResultsListChanged, this, &FindPanel::refresh);
    connect(&find, &FindReplace::replaceConfirmationChanged, this, &FindPanel::refresh);
    connect(&state, &WindowState::showReplaceModeChanged, this, &FindPanel::refresh);
    connect(&find, &FindReplace::searchFieldFocusRequested, this, [this] { focusField(m_searchField); });
    connect(&find, &FindReplace::replaceFieldFocusRequested, this, [this] { focusField(m_replaceField); });
    refresh();
}

QWidget *FindPanel::buildFindRow()
{
    auto *row = new QWidget(this);
    m_findRow = row;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(8);

    m_findSymbol = symbolLabel(QStringLiteral("magnifyingglass"), 12, row);
    layout->addWidget(m_findSymbol);
    m_searchField = plainField(searchPlaceholder(), row);
    // Shift+Return goes back, as the previous button's tooltip promises.
    m_searchField->installEventFilter(this);
    // textEdited is emitted for the user's edits but not for setText, so a text copied from the
    // model into the field is not sent back to it.
    connect(m_searchField, &QLineEdit::textEdited, &m_find, &FindReplace::setSearchText);
    layout->addWidget(m_searchField, 1);

    m_counter = smallLabel(mutedColor(), row);
    // Room for the widest count, so the buttons beside it keep their place
    // while the numbers change.
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("000/500+")));
    layout->addWidget(m_counter);

    m_previous = borderedButton(row, QStringLiteral("chevron.up"), 11, {}, tr("Previous match (Shift+Enter)"));
    connect(m_previous, &QToolButton::clicked, &m_find, &FindReplace::selectPreviousMatch);
    layout->addWidget(m_previous);
    m_next = borderedButton(row, QStringLiteral("chevron.down"), 11, {}, tr("Next match (Enter)"));
    connect(m_next, &QToolButton::clicked, &m_find, &FindReplace::selectNextMatch);
    layout->addWidget(m_next);
    m_listToggle = new PaneToolbarButton(QStringLiteral("list.bullet.rectangle"), false, StyleKit::styleAccent(),
                                         systemIndigo(), tr("Show results list"),
                                         [this] { m_find.toggleResultsList(); }, row);
    layout->addWidget(m_listToggle);

    m_noResults = smallLabel(mutedColor(), row);
    m_noResults->setText(tr("No results"));
    layout->addWidget(m_noResults);

    m_replaceToggle = borderedButton(row, QStringLiteral("arrow.2.squarepath"), 10, tr("Replace"),
                                     CommandShortcuts::withHint(tr("Show replace"), ShortcutCommand::findReplace));
    connect(m_replaceToggle, &QToolButton::clicked, &m_find, &FindReplace::openReplaceRow);
    layout->addWidget(m_replaceToggle);

    // The field and this stretch have the same stretch factor and share the spare width; the
    // stretch also keeps the close button at the right end. It adds one more gap to the layout,
    // which fitRow allows for.
    layout->addStretch(1);
    m_close = borderedButton(row, QStringLiteral("xmark"), 10, {}, tr("Close search (Escape)"));
    connect(m_close, &QToolButton::clicked, &m_find, &FindReplace::closeSearch);
    layout->addWidget(m_close);
    return row;
}

QWidget *FindPanel::buildReplaceRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 5);
    layout->setSpacing(8);

    auto *collapse = new QToolButton(row);
    collapse->setAutoRaise(true);
    collapse->setFocusPolicy(Qt::TabFocus);
    collapse->setIcon(tintedIcon(QStringLiteral("chevron.up"), 10, mutedColor(), row));
    collapse->setIconSize(QSize(10, 10));
    collapse->setToolTip(CommandShortcuts::withHint(tr("Hide replace"), ShortcutCommand::findReplace));
    connect(collapse, &QToolButton::clicked, &m_find, &FindReplace::hideReplaceRow);
    layout->addWidget(collapse);
    m_collapse = collapse;

    m_replaceSymbol = symbolLabel(QStringLiteral("arrow.2.squarepath"), 12, row);
    layout->addWidget(m_replaceSymbol);
    m_replaceField = plainField(replacePlaceholder(), row);
    connect(m_replaceField, &QLineEdit::textEdited, &m_find, &FindReplace::setReplaceText);
    // Return in this field replaces the current match, while Return in the search field moves
    // between matches through eventFilter.
    connect(m_replaceField, &QLineEdit::returnPressed, &m_find, &FindReplace::replaceCurrentMatch);
    layout->addWidget(m_replaceField, 1);

    m_replaceButton = borderedButton(row, {}, 0, tr("Replace"), tr("Replace current match"));
    connect(m_replaceButton, &QToolButton::clicked, &m_find, &FindReplace::replaceCurrentMatch);
    layout->addWidget(m_replaceButton);
    m_replaceAllButton = borderedButton(row, {}, 0, tr("All"), tr("Replace all matches"));
    connect(m_replaceAllButton, &QToolButton::clicked, &m_find, &FindReplace::replaceAllMatches);
    layout->addWidget(m_replaceAllButton);

    m_confirmation = smallLabel(QColor(0x30, 0xd1, 0x58), row); // system green
    layout->addWidget(m_confirmation);
    layout->addStretch(1);
    return row;
}

// Sees the search field's events before the field does, and takes just the two Return keys from
// it. Everything else, typing included, goes on to the field.
bool FindPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The modifier is tested as a bit, not for equality, since Enter on the keypad also
            // carries the keypad modifier and may come together with Shift.
            if (key->modifiers() & Qt::ShiftModifier)
                m_find.selectPreviousMatch();
            else
                m_find.selectNextMatch();
            // Marks the key as handled, so the field does not process it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FindPanel::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the bar's own controls. The keys stay in the
    // bar until it closes, and go back to the text as it hides; let out by
    // Tab, they would stay on some widget of the window when Escape closes
    // the bar, and what the user types next would be lost.
    QList<QWidget *> controls;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the panel. It collects the panel's controls in Tab order and skips what cannot take the
    // focus now: controls hidden by fitRow, those of a hidden replace row, and the replace buttons
    // while they are disabled.
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            controls << widget;
    }
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    // The focus is on none of the collected controls, so there is no place to go on from and Qt's
    // usual handling applies. This also covers an empty list, which would otherwise make the
    // remainder below divide by zero.
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = controls.size();
    // Going back adds count - 1 rather than subtracting 1, so the index cannot become negative.
    // With 5 controls, Shift+Tab from index 0 gives (0 + 4) % 5 = 4, and Tab from index 4 gives (4
    // + 1) % 5 = 0.
    controls[(at + (next ? 1 : count - 1)) % count]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Decides which controls the row wants before width is considered. With matches it wants the
// counter, the arrows and the list toggle; with a search text but no match, "No results" instead;
// with an empty search text, neither. The replace toggle is wanted only while the replace row is
// closed, as that row has its own button to close it.
void FindPanel::fitFindRow()
{
    using PaneBarFitting::Fit;
    const bool hasResults = !m_find.searchResults().isEmpty();
    fitRow(*m_findRow,
           {
               {m_findSymbol, true},
               {m_searchField, true},
               {m_counter, hasResults},
               {m_previous, hasResults},
               {m_next, hasResults},
               {m_listToggle, hasResults},
               {m_noResults, !hasResults && !m_find.searchText().isEmpty()},
               {m_replaceToggle, !m_state.showReplaceMode()},
               {m_close, true},
           },
           [this](PaneBarFitting::GiveWayOrder &order) {
               // The steps narrow first and hide afterwards. The counter and the close button
               // appear in no step, and the search field is narrowed but not hidden.
               order.add({m_replaceToggle, m_searchField}, Fit::iconOnly);
               order.add({m_findSymbol, m_listToggle, m_replaceToggle, m_noResults}, Fit::hidden);
               // Enter and Shift+Enter still go from match to match.
               order.add({m_previous, m_next}, Fit::hidden);
           });
}

void FindPanel::fitReplaceRow()
{
    using PaneBarFitting::Fit;
    // The field and its buttons stay: they are what the row is for.
    fitRow(*m_replaceRow,
           {
               {m_collapse, true},
               {m_replaceSymbol, true},
               {m_replaceField, true},
               {m_replaceButton, true},
               {m_replaceAllButton, true},
               {m_confirmation, !m_find.replaceConfirmation().isEmpty()},
           },
           [this](PaneBarFitting::GiveWayOrder &order) {
               order.add(m_replaceSymbol, Fit::hidden);
               // For a field, iconOnly means the short placeholder and the smaller minimum width
               // that fitRow gives it, not an icon.
               order.add(m_replaceField, Fit::iconOnly);
               order.add(m_confirmation, Fit::hidden);
           });
}

// Fits one row in three passes: hide the controls not wanted and measure the others, ask
// PaneBarFitting what each may keep, then apply the answer. Each `wanted` pair is a control and
// whether it should show if there is room. The lists `controls`, `bar.controls` and `fits` run in
// parallel, so a control and its widths must be appended together.
void FindPanel::fitRow(QWidget &row, const QList<std::pair<QWidget *, bool>> &wanted,
                       const std::function<void(PaneBarFitting::GiveWayOrder &)> &giveWay)
{
    using PaneBarFitting::Fit;
    // A field shows its whole placeholder; narrowed, a short one.
    const auto placeholders = [this](QWidget *control) -> std::pair<QString, QString> {
        if (control == m_searchField)
            return {searchPlaceholder(), shortSearchPlaceholder()};
        if (control == m_replaceField)
            return {replacePlaceholder(), shortReplacePlaceholder()};
        return {};
    };
    PaneBarFitting::Bar bar = PaneBarFitting::barFor(*row.layout());
    // The stretch takes a gap of its own.
    bar.fixedWidth += bar.spacing;
    QList<QWidget *> controls;
    for (const auto &[control, shows] : wanted) {
        // An unwanted control is hidden at once and left out of the measurement, so it claims no
        // width.
        if (!shows) {
            control->hide();
            continue;
        }
        // The second width, 0 here, is the narrowed one. It matters only to controls with an
        // iconOnly step, and those are the two fields and the replace toggle, which get real
        // values below.
        PaneBarFitting::Control widths{PaneBarFitting::preferredWidth(*control), 0};
        if (auto *field = qobject_cast<QLineEdit *>(control)) {
            const auto [whole, narrowed] = placeholders(field);
            // A narrowed field keeps at least 60 pixels: without text margins, a short placeholder
            // 40 wide needs 52 and gets 60, while one 55 wide gets the 67 it needs.
            widths = {fieldWidthFor(field, whole), qMax(fieldWidthFor(field, narrowed), 60)};
        } else if (control == m_replaceToggle) {
            // Both styles are measured explicitly because an earlier fit may have left the button
            // icon-only; its present size hint would then pass for the full width.
            widths = {buttonWidth(m_replaceToggle, Qt::ToolButtonTextBesideIcon),
                      buttonWidth(m_replaceToggle, Qt::ToolButtonIconOnly)};
        }
        controls << control;
        bar.controls << widths;
    }

    // Built only once `controls` is complete, since it is given the list of controls that take
    // part.
    PaneBarFitting::GiveWayOrder order(controls);
    giveWay(order);
    // The panel's own width is the measure: its layout has no margins, so each row spans it fully.
    const QList<Fit> fits = PaneBarFitting::fit(bar, order.steps(), width());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget *control = controls[i];
        const bool narrowed = fits[i] == Fit::iconOnly;
        if (auto *field = qobject_cast<QLineEdit *>(control)) {
            const auto [whole, shortened] = placeholders(field);
            field->setPlaceholderText(narrowed ? shortened : whole);
            // A minimum rather than a fixed width: the layout cannot squeeze the field below what
            // was computed, yet the field still grows into spare room.
            field->setMinimumWidth(narrowed ? bar.controls[i].iconOnlyWidth : bar.controls[i].fullWidth);
        } else if (control == m_replaceToggle) {
            m_replaceToggle->setToolButtonStyle(narrowed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        }
        // Also brings back a control that an earlier, narrower fit or an earlier state had hidden.
        control->setVisible(fits[i] != Fit::hidden);
    }
}

// The field is the timer's context object, so the delayed call is dropped if the field is
// destroyed first.
void FindPanel::focusField(QLineEdit *field)
{
    // The slot shows the bar in the same turn; focus once it is visible.
    QTimer::singleShot(0, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, the next key typed replaces it.
        field->selectAll();
    });
}

// Rebuilds everything shown from FindReplace and WindowState and changes neither, so it can be
// called at any time once the widgets exist. Texts must be set before the row that holds them is
// fitted, because the fit measures the labels as they are: the counter comes before fitFindRow and
// the confirmation before fitReplaceRow.
void FindPanel::refresh()
{
    const bool hasResults = !m_find.searchResults().isEmpty();
    m_counter->setText(m_find.counterText());
    m_listToggle->setActive(m_find.showResultsList());
    m_listToggle->setToolTip(m_find.showResultsList() ? tr("Hide results list") : tr("Show results list"));

    const bool replaceMode = m_state.showReplaceMode();
    m_replaceRow->setVisible(replaceMode);
    fitFindRow();
    // With no match there is nothing to replace; disabled, the two buttons also drop out of the
    // Tab round.
    m_replaceButton->setEnabled(hasResults);
    m_replaceAllButton->setEnabled(hasResults);
    m_confirmation->setText(m_find.replaceConfirmation());
    fitReplaceRow();

    // The list needs both a match and the user's choice to show it, so an empty result hides it
    // without changing that choice.
    m_results->setVisible(hasResults && m_find.showResultsList());
    if (hasResults) {
        const int rows = int(m_find.searchResults().size());
        // The view gives no positive height when it cannot measure row 0; 26 pixels then stand in
        // for it.
        const int rowHeight = m_results->sizeHintForRow(0) > 0 ? m_results->sizeHintForRow(0) : 26;
        // The list is as tall as its rows up to the limit, and scrolls beyond that: 4 rows of 26
        // pixels make 104, if the limit is not lower.
        m_results->setFixedHeight(qMin(maxResultsListHeight, rows * rowHeight));
        // Keeps the current match in view as the user steps through matches with the keys or the
        // arrows.
        m_results->scrollTo(m_model->index(m_find.currentSearchIndex()));
    }
}
