/*
 * Builds the page setup part of the export panel: a paper picker, a block for custom sizes, the
 * orientation buttons and a hint that offers landscape. The handlers change the settings through
 * write(), and refresh() sets the widgets from the model's settings and content analysis. The
 * display unit belongs to the section and not to the settings: lengths are converted when entered
 * and again when shown. The constructor must have created the widgets before its closing
 * refresh(), which uses them.
 */
#include "export_dialog/ExportPanelSections.h"

#include "export/settings/PaperSize.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ExportPanelWidgets;
using ExportPanelRules::LengthUnit;

namespace {

// Shared by the landscape hint's background and its icon, so the two match.
const QColor orange(0xff, 0x95, 0x00);

// Two or more mutually exclusive buttons in a row, like a segmented control.
QWidget *segments(const QStringList &labels, QButtonGroup *group, int width, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setFixedWidth(width);
    row->setStyleSheet(QStringLiteral(
        "QToolButton { background: #262a31; color: #c4c6d0; border: 1px solid #45474b; padding: 2px 0; }"
        "QToolButton:checked { background: #a9c7ff; color: #003063; border-color: #a9c7ff; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Checking one button releases the others, and a click on the checked one leaves it checked,
    // so a choice once made is never empty.
    group->setExclusive(true);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(row);
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is the label's position, which the click handlers and refresh() rely on: 1 means
        // Millimeters in one group and Landscape in the other. Without an explicit id the group
        // would hand out negative numbers.
        group->addButton(button, int(i));
        layout->addWidget(button);
    }
    return row;
}

// A rounded block tinted with `tint` at `opacity`.
QWidget *tintedBlock(const QColor &tint, double opacity, int radius, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setAttribute(Qt::WA_StyledBackground);
    // The style rule below selects by this name, which keeps the tint off the child widgets. A
    // block given another name would lose its background.
    block->setObjectName(QStringLiteral("tintedBlock"));
    // The alpha is cut to a whole number from 0 to 255: an opacity of 0.1 gives 25.5 and so 25.
    block->setStyleSheet(QStringLiteral("#tintedBlock { background: rgba(%1, %2, %3, %4); border-radius: %5px; }")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(int(opacity * 255))
                             .arg(radius));
    return block;
}

} // namespace

PageSetupSection::PageSetupSection(PDFPreviewViewModel &model, QWidget *parent)
    : PanelSection(model, parent)
{
    QVBoxLayout *column = sectionColumn(16);
    column->addWidget(sectionTitle(QStringLiteral("Page Setup"), this));

    // The paper picker: titled groups as disabled entries above their sizes.
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("paperSizePicker"));
    m_paper->setFixedWidth(200);
    // A combo box comes with a QStandardItemModel by default; the cast gives access to the flags
    // and font of single entries.
    auto *items = qobject_cast<QStandardItemModel *>(m_paper->model());
    for (const ExportPanelRules::PaperGroup &group : ExportPanelRules::paperGroups()) {
        m_paper->addItem(group.title);
        QStandardItem *title = items->item(m_paper->count() - 1);
        title->setFlags(title->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont bold = m_paper->font();
        bold.setBold(true);
        title->setFont(bold);
        // The number stored with each size is what refresh() looks up to select the entry; the
        // spaces indent it under its title.
        for (PaperSize size : group.sizes)
            m_paper->addItem(QStringLiteral("    ") + displayName(size), int(size));
    }
    // activated is emitted for the user's choices only, so the selection made by refresh() does
    // not come back as a write.
    connect(m_paper, &QComboBox::activated, this, [this](int index) {
        // Group titles were added without data, so they give an invalid QVariant and change
        // nothing.
        const QVariant size = m_paper->itemData(index);
        if (size.isValid())
            write([&](ExportSettings &s) { s.paperSize = static_cast<PaperSize>(size.toInt()); });
    });
    column->addWidget(labelledRow(QStringLiteral("Paper Size"), m_paper, this));
    m_paperCaption = secondaryLabel(QString(), this, 0.85);
    m_paperCaption->setObjectName(QStringLiteral("paperCaption"));
    column->addWidget(m_paperCaption);

    // The custom size block.
    m_customBlock = tintedBlock(QColor(0xc4, 0xc6, 0xd0), 0.1, 8, this);
    m_customBlock->setObjectName(QStringLiteral("tintedBlock"));
    auto *custom = new QVBoxLayout(m_customBlock);
    custom->setContentsMargins(10, 10, 10, 10);
    custom->setSpacing(10);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(secondaryLabel(QStringLiteral("Units:"), m_customBlock, 0.85));
    m_units = new QButtonGroup(this);
    unitRow->addWidget(segments({QStringLiteral("Inches"), QStringLiteral("Millimeters")}, m_units, 160, m_customBlock));
    unitRow->addStretch(1);
    custom->addLayout(unitRow);
    // idClicked answers clicks and not setChecked, so refresh() can set the buttons without
    // triggering this handler.
    connect(m_units, &QButtonGroup::idClicked, this,
            [this](int id) { setUnit(id == 1 ? LengthUnit::millimeters : LengthUnit::inches); });
    // Builds one row of the custom size block and returns its edit field through `field`, which
    // sets m_width or m_height.
    const auto lengthRow = [&](const QString &label, QLineEdit *&field, bool isWidth) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel *name = secondaryLabel(label, m_customBlock);
        name->setFixedWidth(50);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field = new QLineEdit(m_customBlock);
        field->setFixedWidth(80);
        field->setAccessibleName(isWidth ? QStringLiteral("Width") : QStringLiteral("Height"));
        QLabel *unitLabel = secondaryLabel(QStringLiteral("in"), m_customBlock);
        unitLabel->setObjectName(QStringLiteral("lengthUnit"));
        row->addWidget(name);
        row->addWidget(field);
        row->addWidget(unitLabel);
        row->addStretch(1);
        custom->addLayout(row);
        QLineEdit *edit = field;
        // Waits for Return or the loss of focus, so a half-typed number such as the 1 of 11 is not
        // stored as a length.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, isWidth] { enterLength(edit, isWidth); });
    };
    lengthRow(QStringLiteral("Width:"), m_width, true);
    lengthRow(QStringLiteral("Height:"), m_height, false);
    m_sizeCaption = secondaryLabel(QString(), m_customBlock, 0.85);
    m_sizeCaption->setObjectName(QStringLiteral("customSizeCaption"));
    custom->addWidget(m_sizeCaption);
    column->addWidget(m_customBlock);

    m_orientation = new QButtonGroup(this);
    QWidget *orientation = segments({QStringLiteral("Portrait"), QStringLiteral("Landscape")}, m_orientation, 200, this);
    orientation->setObjectName(QStringLiteral("orientationPicker"));
    connect(m_orientation, &QButtonGroup::idClicked, this, [this](int id) {
        write([id](ExportSettings &s) { s.orientation = id == 1 ? PageOrientation::landscape : PageOrientation::portrait; });
    });
    column->addWidget(labelledRow(QStringLiteral("Orientation"), orientation, this));

    // The landscape hint.
    m_hint = tintedBlock(orange, 0.1, 6, this);
    m_hint->setObjectName(QStringLiteral("tintedBlock"));
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(8, 8, 8, 8);
    hint->setSpacing(8);
    auto *symbol = new QLabel(m_hint);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16, orange, devicePixelRatioF()));
    hint->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_hintText = secondaryLabel(QString(), m_hint, 0.85);
    m_hintText->setObjectName(QStringLiteral("landscapeHintText"));
    auto *toLandscape = new QPushButton(QStringLiteral("Switch to Landscape"), m_hint);
    toLandscape->setObjectName(QStringLiteral("switchToLandscape"));
    toLandscape->setFlat(true);
    // Push buttons in a dialog are auto-default otherwise, and Return pressed in a length field
    // could then switch the orientation.
    toLandscape->setAutoDefault(false);
    toLandscape->setCursor(Qt::PointingHandCursor);
    toLandscape->setStyleSheet(QStringLiteral("QPushButton { color: #a9c7ff; border: none; padding: 0; text-align: left; }"));
    connect(toLandscape, &QPushButton::clicked, this,
            [this] { write([](ExportSettings &s) { s.orientation = PageOrientation::landscape; }); });
    texts->addWidget(m_hintText);
    texts->addWidget(toLandscape, 0, Qt::AlignLeft);
    hint->addLayout(texts, 1);
    column->addWidget(m_hint);

    refresh();
}

// Changes only how lengths are shown and read from now on; the stored size stays as it is.
void PageSetupSection::setUnit(LengthUnit unit)
{
    m_unit = unit;
    refresh();
}

void PageSetupSection::syncCustomSize()
{
    // The custom size starts as Letter the first time it is shown; one write
    // per side.
    const ExportSettings &settings = m_model.settings();
    // Both sides must be present to be kept. If either is missing, both are set to 612 by 792
    // points, which at 72 points per inch is 8.5 by 11 inches.
    if (settings.customPaperWidth && settings.customPaperHeight)
        return;
    write([](ExportSettings &s) { s.customPaperWidth = 612.0; });
    write([](ExportSettings &s) { s.customPaperHeight = 792.0; });
}

void PageSetupSection::enterLength(QLineEdit *field, bool isWidth)
{
    bool ok = false;
    // Reads the number by the user's locale, so a German one takes 8,5 as eight and a half. Empty
    // text fails as well and leaves ok false.
    const double entered = QLocale().toDouble(field->text(), &ok);
    if (!ok) {
        // Text that does not read as a number changes nothing.
        refresh();
        return;
    }
    const double points = ExportPanelRules::storedLength(entered, m_unit);
    // The conditional picks the member itself and not a copy, so the assignment lands in the
    // settings.
    write([&](ExportSettings &s) { (isWidth ? s.customPaperWidth : s.customPaperHeight) = points; });
    // Puts the stored length back into the field, formatted like the other values, in place of
    // what was typed.
    refresh();
}

// Brings the widgets in line with the model and the unit. It writes to the settings in one case
// only: when the custom size comes into view and a side is missing.
void PageSetupSection::refresh()
{
    const ExportSettings &settings = m_model.settings();
    const bool custom = settings.paperSize == PaperSize::custom;
    if (custom && !m_customShown) {
        // Raised before the writes, so that if one of them leads back into refresh(), the nested
        // call does not start the same sync again.
        m_customShown = true;
        syncCustomSize();
    }
    // Falls back to false when another size is chosen, so the next change to custom checks the two
    // sides again.
    m_customShown = custom;

    {
        const QSignalBlocker blocker(m_paper);
        // findData gives -1 for a size that is not in the list, and the picker then shows no
        // selection.
        m_paper->setCurrentIndex(m_paper->findData(int(settings.paperSize)));
    }
    m_paperCaption->setVisible(!custom);
    m_paperCaption->setText(fullDisplayName(settings.paperSize));
    m_customBlock->setVisible(custom);

    m_units->button(m_unit == LengthUnit::millimeters ? 1 : 0)->setChecked(true);
    const QString unitName = m_unit == LengthUnit::millimeters ? QStringLiteral("mm") : QStringLiteral("in");
    // Finds the unit labels of both length rows by their shared object name, so the section needs
    // no field for them.
    for (QLabel *label : m_customBlock->findChildren<QLabel *>(QStringLiteral("lengthUnit")))
        label->setText(unitName);
    // Sets the text only when it differs, because setText moves the cursor to the end and drops
    // the selection even for equal text.
    const auto showLength = [&](QLineEdit *field, std::optional<double> points, bool isWidth) {
        const QString text =
            ExportPanelRules::lengthText(ExportPanelRules::displayedLength(points, m_unit, isWidth), m_unit);
        if (field->text() != text)
            field->setText(text);
    };
    showLength(m_width, settings.customPaperWidth, true);
    showLength(m_height, settings.customPaperHeight, false);
    // The caption needs both sides; this check also guards the two dereferences below.
    const bool sized = settings.customPaperWidth && settings.customPaperHeight;
    m_sizeCaption->setVisible(sized);
    if (sized)
        m_sizeCaption->setText(ExportPanelRules::customSizeCaption(*settings.customPaperWidth, *settings.customPaperHeight));

    m_orientation->button(settings.orientation == PageOrientation::landscape ? 1 : 0)->setChecked(true);
    // No value means there is nothing to suggest, and the whole block with its button is hidden.
    const std::optional<QString> hint = ExportPanelRules::landscapeHint(m_model.contentAnalysis(), settings.orientation);
    m_hint->setVisible(hint.has_value());
    if (hint)
        m_hintText->setText(*hint);
}
