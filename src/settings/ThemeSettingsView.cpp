/*
 * Lays out the themes page: the grid of cards, a slot for the editor, the live preview and the tag
 * colour switch. Clicks and menu entries only call the model; its signals then lead back to
 * rebuildGrid, showLivePreview and showEditor, which read the model's state afresh. Cards are
 * thrown away and made again rather than updated, since their selected state is fixed when they
 * are built. Cards and editors are released with deleteLater, because the signal being handled may
 * have come from one of them.
 */
#include "settings/ThemeSettingsView.h"

#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "settings/CustomThemeEditor.h"
#include "settings/ThemeCards.h"
#include "settings/ThemeSettingsModel.h"
#include "style/StyleKit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The dashed "Custom" card at the end of the grid: it starts a new theme.
class NewThemeCard : public QAbstractButton
{
public:
    explicit NewThemeCard(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(tr("Custom"));
        // Screen readers get this fuller name, as the caption alone does not say that a theme is
        // created.
        setAccessibleName(tr("New Custom Theme"));
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // As high as the smallest theme card, so the two line up in a row.
    QSize sizeHint() const override { return {180, 52}; }
    QSize minimumSizeHint() const override { return {100, 52}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(path, StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.03));
        // Keyboard focus shows as a stronger outline: 0.8 opacity instead of 0.3.
        QPen dashed(StyleKit::withAlpha(StyleKit::styleAccent(), hasFocus() ? 0.8 : 0.3), 1);
        dashed.setDashPattern({4, 4});
        // Dashes are measured in pen widths, here 4 pixels on and 4 off. The default square cap
        // would lengthen each dash at both ends and narrow the gaps.
        dashed.setCapStyle(Qt::FlatCap);
        painter.setPen(dashed);
        painter.drawPath(path);
        const QPixmap plus = Icons::pixmap(QStringLiteral("plus.circle.fill"), 16, StyleKit::styleAccent(),
                                           devicePixelRatioF());
        const QRectF icon(10, (height() - 16) / 2.0, 16, 16);
        painter.drawPixmap(icon, plus, QRectF(plus.rect()));
        painter.setPen(StyleKit::styleTextSecondary());
        painter.setFont(StyleKit::pixelFont(12, QFont::Medium));
        // The icon ends at 26, so the text starts at 34 and stops 10 before the right edge: on a
        // card 180 wide it gets 136.
        painter.drawText(QRectF(icon.right() + 8, 0, width() - icon.right() - 18, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

TagColorToggle::TagColorToggle(UserDefaults &defaults, QWidget *parent)
    : SettingsRow(QStringLiteral("paintpalette.fill"), tr("Color Tags by Category"),
                  tr("Give each tag a hue based on its name"), settingsSwitch(tr("Color Tags by Category")), parent)
{
    // The accessory is the switch passed to SettingsRow above; the cast relies on settingsSwitch
    // making a QCheckBox.
    auto *toggle = static_cast<QCheckBox *>(accessory());
    // Set before toggled is connected, so showing the stored value does not write it back.
    toggle->setChecked(defaults.boolValue(key, false));
    connect(toggle, &QCheckBox::toggled, this, [&defaults](bool on) { defaults.setValue(key, on); });
    connect(&defaults, &UserDefaults::valueChanged, toggle, [&defaults, toggle](const QString &changed) {
        if (changed == key) {
            // Without the block, setChecked would emit toggled and write the value that has just
            // been read.
            const QSignalBlocker block(toggle);
            toggle->setChecked(defaults.boolValue(key, false));
        }
    });
}

ThemeSettingsView::ThemeSettingsView(ThemeSettingsModel &model, UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    const QColor iconColour = StyleKit::styleIconMuted();

    auto *gridHolder = new QWidget;
    m_grid = new QGridLayout(gridHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(12);
    // An equal stretch for the three columns keeps the cards the same width, even in a row that is
    // not full.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 1);

    // The editor's slot has a holder of its own so that showEditor can hide it as a whole.
    m_editorHolder = new QWidget;
    m_editorSlot = new QVBoxLayout(m_editorHolder);
    m_editorSlot->setContentsMargins(0, 0, 0, 0);

    auto *previewHolder = new QWidget;
    m_previewSlot = new QVBoxLayout(previewHolder);
    m_previewSlot->setContentsMargins(0, 0, 0, 0);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addWidget(new SettingsSection(tr("Preview Theme"), QStringLiteral("doc.richtext"), iconColour, gridHolder));
    page->addWidget(m_editorHolder);
    page->addWidget(new SettingsSection(tr("Live Preview"), QStringLiteral("eye"), iconColour, previewHolder));
    page->addWidget(new SettingsSection(tr("Sidebar Appearance"), QStringLiteral("sidebar.left"), iconColour,
                                        new TagColorToggle(defaults)));
    page->addStretch(1);

    // The first fill uses the same functions as the later signals, once the grid and both slots
    // exist.
    rebuildGrid();
    showLivePreview();
    showEditor();
    // Covers store changes that leave the selected id as it is, such as new colours for the theme
    // in use.
    connect(&m_model, &ThemeSettingsModel::refresh, this, [this] {
        rebuildGrid();
        showLivePreview();
    });
    connect(&m_model, &ThemeSettingsModel::selectionChanged, this, [this] {
        rebuildGrid();
        showLivePreview();
    });
    connect(&m_model, &ThemeSettingsModel::editorChanged, this, &ThemeSettingsView::showEditor);
}

QList<ThemeSelectionCard *> ThemeSettingsView::cards() const
{
    QList<ThemeSelectionCard *> found;
    for (int i = 0; i < m_grid->count(); ++i) {
        // The cast passes over the new-theme card, which sits in the same grid but is no
        // ThemeSelectionCard.
        if (auto *card = qobject_cast<ThemeSelectionCard *>(m_grid->itemAt(i)->widget()))
            found.append(card);
    }
    return found;
}

void ThemeSettingsView::rebuildGrid()
{
    // takeAt hands over the layout item, and deleting that does not delete its widget. The widget
    // goes later because a card's own click can lead here through selectTheme, with the card still
    // sending its signal.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    int cell = 0;
    for (const DocumentTheme &theme : m_model.gridThemes()) {
        // The action keeps its own copy of the id, since the loop's list is gone by the time a
        // card is clicked.
        const QString id = theme.id;
        auto *card = new ThemeSelectionCard(theme, m_model.isThemeSelected(theme), [this, id] { m_model.selectTheme(id); });
        card->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(card, &QWidget::customContextMenuRequested, this,
                [this, card](const QPoint &position) { showCardMenu(card, position); });
        // Cells fill row by row, three to a row: cell 7 is row 2, column 1. The new-theme card
        // takes the cell after the last theme.
        m_grid->addWidget(card, cell / 3, cell % 3);
        ++cell;
    }
    auto *newCard = new NewThemeCard;
    connect(newCard, &QAbstractButton::clicked, &m_model, &ThemeSettingsModel::createCustomTheme);
    m_grid->addWidget(newCard, cell / 3, cell % 3);
    m_newThemeCard = newCard;
}

// Lists the titles showCardMenu uses, with an empty string for the separator. The two are written
// separately, so a change to one has to be made in the other.
QStringList ThemeSettingsView::contextMenuTitles(const ThemeSelectionCard *card) const
{
    if (ThemeSettingsModel::isCustom(card->theme()))
        return {tr("Edit..."), tr("Duplicate"), QString(), tr("Delete")};
    return {tr("Duplicate as Custom...")};
}

void ThemeSettingsView::showCardMenu(ThemeSelectionCard *card, const QPoint &position)
{
    // A copy, because the chosen action can rebuild the grid and release the card while the theme
    // is still needed.
    const DocumentTheme theme = card->theme();
    QMenu menu;
    if (ThemeSettingsModel::isCustom(theme)) {
        menu.addAction(tr("Edit..."), this, [this, theme] { m_model.openThemeEditor(theme); });
        menu.addAction(tr("Duplicate"), this, [this, theme] { m_model.duplicateAsCustom(theme); });
        menu.addSeparator();
        menu.addAction(tr("Delete"), this, [this, theme] { m_model.deleteCustomTheme(theme.id); });
    } else {
        menu.addAction(tr("Duplicate as Custom..."), this, [this, theme] { m_model.duplicateAsCustom(theme); });
    }
    menu.exec(card->mapToGlobal(position));
}

// An open editor is replaced, not updated: each editorChanged removes it, and a new one is built
// if the model still has a theme to edit.
void ThemeSettingsView::showEditor()
{
    if (m_editor) {
        // The editor may be the one whose button asked for this.
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    // An empty slot would still take its share of the page's spacing.
    m_editorHolder->setVisible(m_model.showCustomEditor() && m_model.editingTheme());
    if (!m_model.showCustomEditor() || !m_model.editingTheme())
        return;
    m_editor = new CustomThemeEditor(
        *m_model.editingTheme(),
        [this](const DocumentTheme &theme) {
            // A refused save leaves the editor open to show the reason. After a successful one
            // editorChanged has already run showEditor, which cleared m_editor.
            const QString error = m_model.saveEditedTheme(theme);
            if (!error.isEmpty() && m_editor)
                m_editor->showSaveError(error);
        },
        [this] { m_model.cancelThemeEditing(); });
    m_editorSlot->addWidget(m_editor);
}

void ThemeSettingsView::showLivePreview()
{
    const std::optional<DocumentTheme> selected = m_model.selectedTheme();
    if (!selected) {
        // When the selected id names no theme there is nothing to preview. Deleting the card also
        // takes it out of its layout, and clearing the pointer lets a later selection make a new
        // one.
        delete m_livePreview;
        m_livePreview = nullptr;
        return;
    }
    if (!m_livePreview) {
        m_livePreview = new ThemePreviewCard(*selected);
        m_previewSlot->addWidget(m_livePreview);
    } else {
        m_livePreview->setTheme(*selected);
    }
}
