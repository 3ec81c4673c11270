/*
 * Builds the General page and keeps its controls in step with the model. A user's action goes from
 * the control straight to a model setter; the way back is the model's changed signal, which calls
 * refresh with a key, and refresh rereads that one value. Programmatic updates must not count as
 * user actions, so refresh blocks the signals of the switches and combo boxes while it sets them.
 * The constructor creates the controls first, places them in rows and cards, and then runs refresh
 * over the model's keys to fill them in.
 */
#include "settings/GeneralSettingsView.h"

#include "editor/EditorSettings.h"
#include "editor/EditorTheme.h"
#include "editor/EditorThemeMenu.h"
#include "platform/Icons.h"
#include "settings/EditorFontCombo.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsComboBox.h"
#include "settings/SettingsContainers.h"
#include "style/StyleKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These two must match the texts the model uses for the same settings. refresh compares the key it
// is given with them, and a key that matches no branch is silently ignored.
const QString defaultViewModeKey = QStringLiteral("defaultViewMode");
const QString showWelcomeKey = QStringLiteral("showWelcomeOnLaunch");

// The parent must not be null: its pixel ratio is read so that the icon is drawn for the right
// screen density.
QToolButton *stepButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Icons::pixmap(symbol, 18, StyleKit::styleTextSecondary(), parent->devicePixelRatioF()));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(name);
    button->setAccessibleName(name);
    // Reached with Tab but not focused by a click, so clicking a step leaves the keyboard focus
    // where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// "System", a divider, then the dark and the light themes under their headings,
// which cannot be chosen; each theme stores its raw value.
QComboBox *editorThemeCombo(QWidget *parent)
{
    auto *combo = new SettingsComboBox(parent);
    for (const EditorThemeMenuEntry &entry : EditorThemeMenu::entries(EditorTheme::system)) {
        switch (entry.kind) {
        case EditorThemeMenuEntry::Kind::separator:
            // Inserting at the current count puts the divider at the end, in the order the entries
            // arrive.
            combo->insertSeparator(combo->count());
            break;
        case EditorThemeMenuEntry::Kind::section: {
            combo->addItem(entry.title);
            // A combo box has no call of its own to disable an item, so this goes through its
            // standard item model. The heading was just added, so it sits at count() - 1; the cast
            // guards against another kind of model.
            if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
                model->item(combo->count() - 1)->setEnabled(false);
            break;
        }
        case EditorThemeMenuEntry::Kind::system:
        case EditorThemeMenuEntry::Kind::theme:
            // The raw value travels as the item's data: the activated handler reads it to store
            // the choice, and refresh searches for it to select the item. Headings and dividers
            // carry none.
            combo->addItem(entry.title, EditorThemes::rawValue(entry.theme));
            break;
        }
    }
    return combo;
}

// "ALWAYS ON" in the success green on a faint capsule of it: text only,
// nothing to click, nothing stored.
QLabel *makeAutoSaveBadge()
{
    // A free function has no tr of its own, so the text is looked up in the view's translation
    // context. The capitals are made after translation, and translators see the normal spelling.
    auto *badge = new QLabel(GeneralSettingsView::tr("Always on").toUpper());
    badge->setObjectName(QStringLiteral("autoSaveBadge"));
    badge->setTextFormat(Qt::PlainText);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    badge->setFont(font);
    badge->setContentsMargins(8, 3, 8, 3);
    const QColor &green = StyleKit::styleSuccess();
    // Measured after the font and margins are set, since both enter the size hint. Half this
    // height as the corner radius gives round ends: a height of 20 would give a radius of 10. The
    // fixed size keeps the two in proportion when a layout has room to spare.
    const int height = badge->sizeHint().height();
    badge->setFixedSize(badge->sizeHint());
    badge->setStyleSheet(QStringLiteral("QLabel#autoSaveBadge { color: %1; background: rgba(%2, %3, %4, 0.15);"
                                        " border-radius: %5px; }")
                             .arg(green.name())
                             .arg(green.red())
                             .arg(green.green())
                             .arg(green.blue())
                             .arg(height / 2));
    return badge;
}

QVBoxLayout *column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Setting the layout also makes the widget the parent of the widgets already in it, so the caller
// can pass the result on as a single piece of content.
QWidget *holder(QLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

} // namespace

GeneralSettingsView::GeneralSettingsView(GeneralSettingsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    const QColor iconColour = StyleKit::styleIconMuted();

    m_lineNumbers = settingsSwitch(tr("Line Numbers"));
    // Connected before the switch has its stored value. That is harmless because refresh, which
    // sets it at the end of the constructor, blocks the signal.
    connect(m_lineNumbers, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setShowLineNumbers);

    auto *stepper = new QWidget;
    auto *stepperRow = new QHBoxLayout(stepper);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    stepperRow->setSpacing(8);
    auto *decrease = stepButton(QStringLiteral("minus.circle.fill"), tr("Decrease Font Size"), stepper);
    m_fontSizeNumber = settingsLabel(QString(), 13, QFont::Normal, StyleKit::styleTextPrimary(), stepper);
    // The fixed width keeps the plus button from moving when the number changes length, as from 9
    // to 10.
    m_fontSizeNumber->setFixedWidth(30);
    m_fontSizeNumber->setAlignment(Qt::AlignCenter);
    auto *increase = stepButton(QStringLiteral("plus.circle.fill"), tr("Increase Font Size"), stepper);
    stepperRow->addWidget(decrease);
    stepperRow->addWidget(m_fontSizeNumber);
    stepperRow->addWidget(increase);
    m_decrease = decrease;
    m_increase = increase;
    // Connected through the local pointers, because the members are plain QWidget pointers and
    // have no clicked signal. The label is not touched here; the new number arrives through
    // refresh.
    connect(decrease, &QToolButton::clicked, &m_model, &GeneralSettingsModel::decreaseFontSize);
    connect(increase, &QToolButton::clicked, &m_model, &GeneralSettingsModel::increaseFontSize);

    // The current family is given at creation, and a pick comes back through the callback, which
    // writes it to the model. The lambda holds this, so the combo box must not outlive the view;
    // as a descendant of the page it does not.
    m_fontPicker = EditorFontCombo::make(m_model.editorFontFamily(),
                                         [this](const QString &family) { m_model.setEditorFontFamily(family); });
    m_fontPicker->setFixedWidth(160);
    m_fontPicker->setAccessibleName(tr("Editor Font"));

    // Created without a parent; the SettingsRow it is handed to below takes it over.
    m_themePicker = editorThemeCombo(nullptr);
    m_themePicker->setFixedWidth(140);
    m_themePicker->setAccessibleName(tr("Color Theme"));
    // activated is sent only for a choice made by the user, unlike currentIndexChanged, which also
    // follows changes from code.
    connect(m_themePicker, &QComboBox::activated, this, [this](int index) {
        const QString raw = m_themePicker->itemData(index).toString();
        // An item without a raw value reads as an empty text, and nothing is stored for it.
        if (!raw.isEmpty())
            m_model.setEditorThemeRawValue(raw);
    });

    m_spellCheck = settingsSwitch(tr("Spell Check"));
    connect(m_spellCheck, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setSpellCheckEnabled);
    m_collapseHex = settingsSwitch(tr("Collapse Hex Colors"));
    connect(m_collapseHex, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setCollapseHexColors);

    // These three rows are kept as members and start with an empty subtitle, because theirs shows
    // the current value and is filled by refresh. The other rows have fixed subtitles.
    m_fontSizeRow = new SettingsRow(QStringLiteral("textformat.size"), tr("Font Size"), QString(), stepper);
    m_fontRow = new SettingsRow(QStringLiteral("textformat"), tr("Editor Font"), QString(), m_fontPicker);
    m_themeRow = new SettingsRow(QStringLiteral("paintbrush"), tr("Color Theme"), QString(), m_themePicker);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(new SettingsRow(QStringLiteral("number"), tr("Line Numbers"), tr("Show in editor"), m_lineNumbers),
                    0, 0);
    grid->addWidget(m_fontSizeRow, 0, 1);
    grid->addWidget(m_fontRow, 1, 0);
    grid->addWidget(m_themeRow, 1, 1);
    grid->addWidget(
        new SettingsRow(QStringLiteral("spellcheck"), tr("Spell Check"), tr("Check as you type"), m_spellCheck), 2, 0);
    grid->addWidget(new SettingsRow(QStringLiteral("paintpalette"), tr("Collapse Hex Colors"),
                                    tr("Show as color blocks"), m_collapseHex),
                    2, 1);
    // Equal stretch on both columns shares spare width evenly between them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto *editorSection = new SettingsSection(tr("Editor"), QStringLiteral("text.cursor"), iconColour, holder(grid));

    // The order of the titles is part of the stored format: the segment's index is written as the
    // view mode. Moving Split away from position 1 would change what existing settings, and the
    // model's fallback of 1, select.
    m_viewModes = new SegmentedPicker({tr("Editor"), tr("Split"), tr("Preview")});
    m_viewModes->setAccessibleName(tr("Default View"));
    connect(m_viewModes, &SegmentedPicker::activated, &m_model, &GeneralSettingsModel::setDefaultViewMode);
    m_scrollSync = settingsSwitch(tr("Scroll Sync"));
    connect(m_scrollSync, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setScrollSyncEnabled);
    m_scrollPastEnd = settingsSwitch(tr("Scroll Past End"));
    connect(m_scrollPastEnd, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setScrollPastEnd);

    auto *viewColumn = column(12);
    auto *defaultView = column(6);
    defaultView->addWidget(settingsLabel(tr("Default View"), 13, QFont::Medium, StyleKit::styleTextPrimary()));
    defaultView->addWidget(m_viewModes, 0, Qt::AlignLeft);
    viewColumn->addLayout(defaultView);
    viewColumn->addWidget(new SettingsRow(QStringLiteral("arrow.up.arrow.down"), tr("Scroll Sync"),
                                          tr("Sync editor & preview"), m_scrollSync));
    viewColumn->addWidget(new SettingsRow(QStringLiteral("arrow.down.to.line"), tr("Scroll Past End"),
                                          tr("Extra space at bottom"), m_scrollPastEnd));
    auto *viewSection =
        new SettingsSection(tr("View"), QStringLiteral("rectangle.split.3x1"), iconColour, holder(viewColumn));

    m_welcome = settingsSwitch(tr("Welcome Screen"));
    connect(m_welcome, &QCheckBox::toggled, &m_model, &GeneralSettingsModel::setShowWelcomeOnLaunch);
    auto *startupColumn = column(12);
    startupColumn->addWidget(
        new SettingsRow(QStringLiteral("hand.wave"), tr("Welcome Screen"), tr("Show on launch"), m_welcome));
    m_autoSaveBadge = makeAutoSaveBadge();
    startupColumn->addWidget(
        new SettingsRow(QStringLiteral("doc.badge.clock"), tr("Auto-Save"), tr("Always enabled"), m_autoSaveBadge));
    startupColumn->addStretch(1);
    auto *startupSection = new SettingsSection(tr("Startup"), QStringLiteral("power"), iconColour, holder(startupColumn));

    auto *lower = new QHBoxLayout;
    lower->setSpacing(16);
    // Aligned to the top, each card keeps its own height rather than stretching to match its
    // neighbour.
    lower->addWidget(viewSection, 1, Qt::AlignTop);
    lower->addWidget(startupSection, 1, Qt::AlignTop);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addWidget(editorSection);
    page->addLayout(lower);
    page->addStretch(1);

    // The first fill uses the same path as later changes, so a new setting needs its key in keys()
    // and a branch in refresh, and nothing more here.
    for (const QString &key : GeneralSettingsModel::keys())
        refresh(key);
    connect(&m_model, &GeneralSettingsModel::changed, this, &GeneralSettingsView::refresh);
}

// Updates the controls of one key from the model rather than from a value in the signal. It also
// runs after the page's own writes, when the control usually shows the new value already and
// setting it again changes nothing.
void GeneralSettingsView::refresh(const QString &key)
{
    // Without the blocker, setChecked would emit toggled, and a value just read would be written
    // back to the store. The blocker ends with the lambda, so the next click is heard again.
    const auto setSwitch = [](QCheckBox *toggle, bool on) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(on);
    };
    if (key == EditorSettingKeys::showLineNumbers) {
        setSwitch(m_lineNumbers, m_model.showLineNumbers());
    } else if (key == EditorSettingKeys::editorFontSize) {
        // Number and subtitle come from the same size, both cut to whole points: a stored 14.9
        // shows 14 and "14 pt".
        m_fontSizeNumber->setText(m_model.fontSizeNumber());
        m_fontSizeRow->setSubtitle(m_model.fontSizeSubtitle());
    } else if (key == EditorSettingKeys::editorFontFamily) {
        const QSignalBlocker block(m_fontPicker);
        // findData gives -1 for a family that is not in the list, which leaves the combo box with
        // no selection; the subtitle still names the stored family.
        m_fontPicker->setCurrentIndex(m_fontPicker->findData(m_model.editorFontFamily()));
        m_fontRow->setSubtitle(m_model.editorFontSubtitle());
    } else if (key == EditorSettingKeys::editorThemeRawValue) {
        const QSignalBlocker block(m_themePicker);
        m_themePicker->setCurrentIndex(m_themePicker->findData(m_model.editorThemeRawValue()));
        m_themeRow->setSubtitle(m_model.colorThemeSubtitle());
    } else if (key == EditorSettingKeys::spellCheckEnabled) {
        setSwitch(m_spellCheck, m_model.spellCheckEnabled());
    } else if (key == EditorSettingKeys::collapseHexColors) {
        setSwitch(m_collapseHex, m_model.collapseHexColors());
    } else if (key == EditorSettingKeys::scrollSyncEnabled) {
        setSwitch(m_scrollSync, m_model.scrollSyncEnabled());
    } else if (key == EditorSettingKeys::scrollPastEnd) {
        setSwitch(m_scrollPastEnd, m_model.scrollPastEnd());
    } else if (key == defaultViewModeKey) {
        // No blocker is needed: the picker emits activated only for clicks, not for
        // setCurrentIndex. A stored mode outside 0 to 2 shows no segment.
        m_viewModes->setCurrentIndex(m_model.defaultViewMode());
    } else if (key == showWelcomeKey) {
        setSwitch(m_welcome, m_model.showWelcomeOnLaunch());
    }
}
