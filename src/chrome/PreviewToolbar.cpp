/*
 * Builds the preview pane's bar and keeps it in step with the inputs it is given. A control calls
 * one of the actions, and the new state is expected back through setInputs(); export settings
 * differ, since an edit is stored in the inputs before it is reported. refresh() updates labels,
 * icons and menus in place, but hands over to rebuild() when the set of controls has changed.
 * rebuild() makes the controls anew and ends in refresh(), which also fits them to the width. The
 * PDF toggle paints itself, including a spinner while a PDF is generated.
 */
#include "chrome/PreviewToolbar.h"

#include "chrome/ChipMenuButton.h"
#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "preview/DocumentTypeRules.h"
#include "style/PaneBarFitting.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using PreviewToolbarRules::Child;

namespace {

QColor faint(qreal opacity)
{
    return ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), opacity);
}

QIcon symbolIcon(const QString &symbol, const QColor &colour, int size, const QWidget *widget)
{
    return QIcon(Icons::pixmap(symbol, size, colour, widget->devicePixelRatioF()));
}

// The current choice of a menu carries a check mark at the trailing edge.
QString checkedText(const QString &text, bool checked)
{
    // QMenu draws what follows a tab in its shortcut column, so the marks line up whatever the
    // length of the names.
    return checked ? mnemonicSafe(text) + QStringLiteral("\t✓") : mnemonicSafe(text);
}

// A small borderless button of the zoom and font-scale groups.
QToolButton *plainButton(const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // name() yields "#rrggbb", a form the style sheet takes, without any alpha. The colours are
    // fixed when the button is made.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px 2px; background: transparent; color: %1; }"
                                         "QToolButton:disabled { color: %2; }")
                              .arg(StyleKit::styleTextPrimary().name(), StyleKit::styleIconMuted().name()));
    return button;
}

// A row of controls on a faint rounded fill (zoom, font scale).
class FilledGroup : public QWidget
{
public:
    FilledGroup(QWidget *parent, int horizontal, int vertical)
        : QWidget(parent)
        , row(new QHBoxLayout(this))
    {
        row->setContentsMargins(horizontal, vertical, horizontal, vertical);
        row->setSpacing(2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Public so that rebuild() can add the group's controls straight to it.
    QHBoxLayout *row;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, faint(0.05));
    }
};

// The sparkles button that applies the suggested type; it pulses while shown.
class SuggestionButton : public QToolButton
{
public:
    explicit SuggestionButton(QWidget *parent)
        : QToolButton(parent)
        , m_pulse(new QVariantAnimation(this))
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(18, 18);
        // The opacity goes from 0.35 to 1.0 and back within 1.2 seconds; at 300 ms it is 0.675.
        // Start and end are equal, so the endless loop repeats without a jump.
        m_pulse->setStartValue(0.35);
        m_pulse->setKeyValueAt(0.5, 1.0);
        m_pulse->setEndValue(0.35);
        m_pulse->setDuration(1200);
        m_pulse->setLoopCount(-1);
        // The empty qOverload picks the update() that takes no arguments. The signal's value is
        // not passed on; paintEvent() reads it from the animation.
        connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // The pulse ticks sixty times a second: a hidden button (no type to
    // suggest, or the preview's bar not shown) keeps the program quiet.
    void showEvent(QShowEvent *) override { m_pulse->start(); }
    void hideEvent(QHideEvent *) override { m_pulse->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_pulse->currentValue().toDouble());
        // A 10 pixel symbol at offset 4 sits in the middle of the fixed 18 by 18 button.
        painter.drawPixmap(QPointF(4, 4), Icons::pixmap(QStringLiteral("sparkles"), 10, StyleKit::styleAccentSecondary(),
                                                        devicePixelRatioF()));
    }

private:
    QVariantAnimation *m_pulse;
};

} // namespace

PreviewToolbar::PreviewToolbar(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_row(new QHBoxLayout(this))
{
    ChromeStyle::setUpPaneBar(*this, *m_row, barHeight, 6);
    // The inputs still have their defaults here, so the first row follows from those and from the
    // actions.
    rebuild();
}

PreviewToolbar::~PreviewToolbar() = default;

void PreviewToolbar::setInputs(const Inputs &inputs)
{
    // Equal inputs end here, which spares the menus and labels a refill. writeSettings() counts on
    // this and refreshes by itself.
    if (m_inputs == inputs)
        return;
    m_inputs = inputs;
    refresh();
}

void PreviewToolbar::setActions(Actions actions)
{
    m_actions = std::move(actions);
    // Whether the reload and maximize actions are set helps decide which controls exist, so a
    // refresh of the present ones would not be enough.
    rebuild();
}

// Gathers what decides the set of controls. refresh() compares the children derived from this with
// those shown, so an input that adds or removes a control has to be listed here; otherwise a
// change to it would leave the old row standing.
PreviewToolbarRules::Presence PreviewToolbar::presence() const
{
    PreviewToolbarRules::Presence p;
    p.hasReload = bool(m_actions.onReloadPreview);
    p.hasToggleMaximize = bool(m_actions.onToggleMaximize);
    p.showPDFPreview = m_inputs.showPDFPreview;
    p.documentType = m_inputs.documentType;
    return p;
}

// ---- actions ----------------------------------------------------------------

void PreviewToolbar::selectDocumentType(DocumentType type)
{
    // Each action is optional and skipped when unset. A call may bring new inputs, and with them a
    // rebuild, before this method ends, so it works from `type`, held by value, and touches no
    // control.
    if (m_actions.overrideDocumentType)
        m_actions.overrideDocumentType(type);
    // Without this and the next step the pane could go on showing a PDF made for the former type.
    if (m_actions.setShowPDFPreview)
        m_actions.setShowPDFPreview(false);
    if (m_actions.clearPreviewPDFData)
        m_actions.clearPreviewPDFData();
}

void PreviewToolbar::autoDetectDocumentType()
{
    // The override goes before detection is asked for, so detection starts with no earlier choice
    // in force. Then the PDF preview is left, as after choosing a type by hand.
    if (m_actions.clearDocumentTypeOverride)
        m_actions.clearDocumentTypeOverride();
    if (m_actions.detectDocumentType)
        m_actions.detectDocumentType();
    if (m_actions.setShowPDFPreview)
        m_actions.setShowPDFPreview(false);
    if (m_actions.clearPreviewPDFData)
        m_actions.clearPreviewPDFData();
}

void PreviewToolbar::applySuggestedDocumentType()
{
    // The suggestion can have gone since the button was drawn.
    if (m_inputs.suggestedDocumentType)
        selectDocumentType(*m_inputs.suggestedDocumentType);
}

void PreviewToolbar::zoomOut()
{
    // The new level is worked out from the last inputs and only reported. The percentage and the
    // enabled state of the buttons follow once setInputs() brings the level back.
    if (m_actions.setPreviewZoomLevel)
        m_actions.setPreviewZoomLevel(PreviewToolbarRules::zoomedOut(m_inputs.previewZoomLevel));
}

void PreviewToolbar::zoomIn()
{
    if (m_actions.setPreviewZoomLevel)
        m_actions.setPreviewZoomLevel(PreviewToolbarRules::zoomedIn(m_inputs.previewZoomLevel));
}

void PreviewToolbar::resetZoom()
{
    // Levels are factors, so 1.0 is the 100% named in the button's tooltip.
    if (m_actions.setPreviewZoomLevel)
        m_actions.setPreviewZoomLevel(1.0);
}

void PreviewToolbar::toggleGridLayout()
{
    // Asks for the opposite of the last layout received; m_inputs stays unchanged until the answer
    // arrives.
    if (m_actions.setUseGridLayout)
        m_actions.setUseGridLayout(!m_inputs.useGridLayout);
}

// The single path for edits of the export settings: copy, change, store, report, refresh. `change`
// works on the copy, so it needs to set only the fields it is about.
void PreviewToolbar::writeSettings(const std::function<void(ExportSettings &)> &change)
{
    // Each write starts from the settings as they are now, so a write made
    // by the previous one (through the window) is kept.
    ExportSettings settings = m_inputs.exportSettings;
    change(settings);
    // Stored before it is reported, so a following edit builds on this one even if the action
    // sends no inputs back at once.
    m_inputs.exportSettings = settings;
    if (m_actions.setExportSettings)
        m_actions.setExportSettings(settings);
    // Needed even when the action has already sent the same settings back: they equal the stored
    // ones, so setInputs() returns early and the labels would keep their old text.
    refresh();
}

void PreviewToolbar::setPaperSize(PaperSize paper)
{
    writeSettings([paper](ExportSettings &s) { s.paperSize = paper; });
}

void PreviewToolbar::toggleOrientation()
{
    writeSettings([](ExportSettings &s) {
        // The new orientation is derived from the copy being edited, so two toggles in a row
        // return to the start.
        s.orientation = s.orientation == PageOrientation::portrait ? PageOrientation::landscape : PageOrientation::portrait;
    });
}

void PreviewToolbar::applyMarginPreset(int points)
{
    // Four assignments, as four edits of the settings.
    writeSettings([points](ExportSettings &s) { s.marginTop = points; });
    // Each edit is reported with one more margin changed. Going from 72 to 36, the action receives
    // 36, 72, 72, 72 for top, bottom, left and right, then 36, 36, 72, 72, and so on until all
    // four are 36.
    writeSettings([points](ExportSettings &s) { s.marginBottom = points; });
    writeSettings([points](ExportSettings &s) { s.marginLeft = points; });
    writeSettings([points](ExportSettings &s) { s.marginRight = points; });
}

void PreviewToolbar::decreaseFontScale()
{
    writeSettings([](ExportSettings &s) {
        // Unlike the zoom buttons, the font-scale buttons are never disabled by refresh(), so what
        // a click does at either end of the range is up to the rule function.
        s.pdfOptions.fontSizeScale = PreviewToolbarRules::fontScaleDecreased(s.pdfOptions.fontSizeScale);
    });
}

void PreviewToolbar::increaseFontScale()
{
    writeSettings([](ExportSettings &s) {
        s.pdfOptions.fontSizeScale = PreviewToolbarRules::fontScaleIncreased(s.pdfOptions.fontSizeScale);
    });
}

void PreviewToolbar::setPreviewFont(const std::optional<ExportFontFamily> &family)
{
    // An empty `family` removes the override, which the menu offers as "Theme Default".
    writeSettings([family](ExportSettings &s) { s.pdfOptions.fontFamilyOverride = family; });
}

// ---- building -----------------------------------------------------------------

void PreviewToolbar::rebuild()
{
    // A rebuild can run inside a click of one of these controls (a type
    // choice turns the PDF preview off): they go later.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // takeAt() gives up the layout item but not its widget, so both need handling. Hiding at
        // once keeps the old control from lying over the new row until the event loop deletes it.
        // A stretch has no widget, and only its item goes.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Null means that the bar does not have the control; refresh(), fitControls() and the menu
    // fillers test for it. A pointer left over from the old row would lead them to a widget
    // awaiting deletion.
    m_reload = m_orientation = m_maximize = m_grid = nullptr;
    m_typeMenu = m_paperMenu = m_marginsMenu = m_fontMenu = m_exportMenu = nullptr;
    m_suggestion = m_fontScaleMinus = m_fontScalePlus = m_zoomOut = m_zoomPercent = m_zoomIn = m_openInBrowser = nullptr;
    m_fontScaleValue = nullptr;
    m_fontScaleGroup = m_zoomGroup = nullptr;
    m_pdfToggle = nullptr;

    // Has to be recorded before the refresh() at the end, which compares its own list with this
    // one and would otherwise call rebuild() again without end.
    m_shown = PreviewToolbarRules::children(presence());
    const QColor accent = StyleKit::styleAccent();
    const QColor idle = StyleKit::styleIconMuted();
    const QColor muted = StyleKit::styleTextSecondary();
    // Makes an icon button and appends it to the row. Controls whose icon and tooltip depend on
    // the inputs pass empty strings here, and refresh() fills them in.
    const auto iconButton = [&](const QString &symbol, const QString &help, std::function<void()> action) {
        auto *b = new PaneToolbarButton(symbol, false, accent, idle, help, std::move(action), this);
        m_row->addWidget(b);
        return b;
    };

    for (Child child : std::as_const(m_shown)) {
        switch (child) {
        case Child::reload:
            m_reload = iconButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Return to preview"), [this] {
                if (m_actions.onReloadPreview)
                    m_actions.onReloadPreview();
            });
            break;
        case Child::documentType: {
            // The chip and the suggestion button share one parent, so the fitting can treat them
            // as a single control. fitControls() finds this group as the parent of m_typeMenu, so
            // the chip has to stay its direct child.
            auto *group = new QWidget(this);
            auto *row = new QHBoxLayout(group);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            m_typeMenu = new ChipMenuButton(PreviewToolbarRules::documentTypeMenuHelp(), group);
            // Refilled each time it opens, so the check mark and the suggested type match the
            // inputs of that moment.
            connect(m_typeMenu->popup(), &QMenu::aboutToShow, this, &PreviewToolbar::fillTypeMenu);
            row->addWidget(m_typeMenu);
            auto *suggestion = new SuggestionButton(group);
            connect(suggestion, &QToolButton::clicked, this, &PreviewToolbar::applySuggestedDocumentType);
            row->addWidget(suggestion);
            m_suggestion = suggestion;
            m_row->addWidget(group);
            break;
        }
        case Child::pageSetup: {
            m_paperMenu = new ChipMenuButton(QStringLiteral("Page size for PDF export"), this);
            connect(m_paperMenu->popup(), &QMenu::aboutToShow, this, &PreviewToolbar::fillPaperMenu);
            m_row->addWidget(m_paperMenu);

            m_orientation = iconButton({}, {}, [this] { toggleOrientation(); });
            m_orientation->setActive(false);

            m_marginsMenu = new ChipMenuButton(QStringLiteral("Page margins"), this);
            // The presets do not depend on the inputs, so this menu is filled once and has no
            // filler of its own.
            for (const auto &preset : PreviewToolbarRules::marginPresets()) {
                // Copied out so that the click handler does not hold on to the loop's reference.
                const int points = preset.points;
                connect(m_marginsMenu->popup()->addAction(preset.title), &QAction::triggered, this,
                        [this, points] { applyMarginPreset(points); });
            }
            m_marginsMenu->popup()->addSeparator();
            // Leads to the same action as "Export with Options..." in the export menu.
            connect(m_marginsMenu->popup()->addAction(QStringLiteral("Custom...")), &QAction::triggered, this, [this] {
                if (m_actions.requestPDFPreview)
                    m_actions.requestPDFPreview();
            });
            m_row->addWidget(m_marginsMenu);

            auto *scale = new FilledGroup(this, 2, 0);
            m_fontScaleGroup = scale;
            scale->setToolTip(QStringLiteral("Font size scale for export"));
            m_fontScaleMinus = plainButton({}, scale);
            m_fontScaleMinus->setIcon(symbolIcon(QStringLiteral("textformat.size.smaller"), muted, 10, this));
            connect(m_fontScaleMinus, &QToolButton::clicked, this, &PreviewToolbar::decreaseFontScale);
            m_fontScaleValue = new QLabel(scale);
            // The fixed width keeps the buttons on either side in place while the number of digits
            // changes.
            m_fontScaleValue->setFixedWidth(32);
            m_fontScaleValue->setAlignment(Qt::AlignCenter);
            QFont digits = ChromeStyle::systemFont(10);
            m_fontScaleValue->setFont(digits);
            m_fontScaleValue->setStyleSheet(QStringLiteral("color: %1;").arg(StyleKit::styleTextPrimary().name()));
            m_fontScalePlus = plainButton({}, scale);
            m_fontScalePlus->setIcon(symbolIcon(QStringLiteral("textformat.size.larger"), muted, 10, this));
            connect(m_fontScalePlus, &QToolButton::clicked, this, &PreviewToolbar::increaseFontScale);
            scale->row->addWidget(m_fontScaleMinus);
            scale->row->addWidget(m_fontScaleValue);
            scale->row->addWidget(m_fontScalePlus);
            m_row->addWidget(scale);

            m_fontMenu = new ChipMenuButton(QStringLiteral("Preview font override"), this);
            connect(m_fontMenu->popup(), &QMenu::aboutToShow, this, &PreviewToolbar::fillFontMenu);
            // The chip's colours belong to its label, so the label is set again whenever the
            // pointer enters or leaves.
            connect(m_fontMenu, &ChipMenuButton::hoveredChanged, this, &PreviewToolbar::refreshFontMenuLabel);
            m_row->addWidget(m_fontMenu);
            break;
        }
        case Child::flexibleSpace:
            // Pushes the controls after it to the trailing edge. It is a layout item without a
            // widget, which fitControls() has to skip.
            m_row->addStretch(1);
            break;
        case Child::zoom: {
            auto *zoom = new FilledGroup(this, 4, 2);
            m_zoomGroup = zoom;
            m_zoomOut = plainButton(QStringLiteral("Zoom out (min 25%)"), zoom);
            m_zoomOut->setIcon(symbolIcon(QStringLiteral("minus.magnifyingglass"), muted, 11, this));
            connect(m_zoomOut, &QToolButton::clicked, this, &PreviewToolbar::zoomOut);
            m_zoomPercent = plainButton(QStringLiteral("Click to reset to 100%"), zoom);
            QFont digits = ChromeStyle::systemFont(10, QFont::Medium);
            m_zoomPercent->setFont(digits);
            // Leaves room for the usual percentages, so the zoom buttons do not shift as long as
            // the text fits into 36 pixels.
            m_zoomPercent->setMinimumWidth(36);
            connect(m_zoomPercent, &QToolButton::clicked, this, &PreviewToolbar::resetZoom);
            m_zoomIn = plainButton(QStringLiteral("Zoom in (max 400%)"), zoom);
            m_zoomIn->setIcon(symbolIcon(QStringLiteral("plus.magnifyingglass"), muted, 11, this));
            connect(m_zoomIn, &QToolButton::clicked, this, &PreviewToolbar::zoomIn);
            zoom->row->addWidget(m_zoomOut);
            zoom->row->addWidget(m_zoomPercent);
            zoom->row->addWidget(m_zoomIn);
            m_row->addWidget(zoom);
            break;
        }
        case Child::exportMenu: {
            m_exportMenu = new ChipMenuButton(QStringLiteral("Quick export using current settings"), this);
            ChipMenuButton::Look look;
            look.foreground = muted;
            look.fill = faint(0.05);
            look.horizontalInset = 8;
            look.verticalInset = 4;
            look.spacing = 4;
            // This label does not depend on the inputs, so it is set once; refresh() only refills
            // the menu.
            m_exportMenu->setLabel({{QStringLiteral("square.and.arrow.up"), {}, 12}, {QStringLiteral("chevron.down"), {}, 8}},
                                   look);
            connect(m_exportMenu->popup(), &QMenu::aboutToShow, this, &PreviewToolbar::fillExportMenu);
            m_row->addWidget(m_exportMenu);
            break;
        }
        case Child::maximize:
            m_maximize = iconButton({}, {}, [this] {
                if (m_actions.onToggleMaximize)
                    m_actions.onToggleMaximize();
            });
            break;
        case Child::gridLayout:
            m_grid = iconButton({}, {}, [this] { toggleGridLayout(); });
            break;
        case Child::openInBrowser:
            m_openInBrowser = new QToolButton(this);
            m_openInBrowser->setToolTip(QStringLiteral("Open in default browser for printing or viewing complex HTML"));
            m_openInBrowser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            m_openInBrowser->setIcon(symbolIcon(QStringLiteral("safari"), muted, 12, this));
            m_openInBrowser->setText(QStringLiteral("Open in Browser"));
            m_openInBrowser->setFont(ChromeStyle::systemFont(11));
            m_openInBrowser->setFocusPolicy(Qt::NoFocus);
            m_openInBrowser->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(muted.name()));
            connect(m_openInBrowser, &QToolButton::clicked, this, [this] {
                if (m_actions.openInBrowser)
                    m_actions.openInBrowser();
            });
            m_row->addWidget(m_openInBrowser);
            break;
        case Child::pdfPreviewToggle:
            m_pdfToggle = new PDFPreviewToggle(this);
            // The click only asks for the opposite state. The toggle's look changes when refresh()
            // passes the received state to setState().
            connect(m_pdfToggle, &QToolButton::clicked, this, [this] {
                if (m_actions.setShowPDFPreview)
                    m_actions.setShowPDFPreview(!m_inputs.showPDFPreview);
            });
            m_row->addWidget(m_pdfToggle);
            break;
        }
    }
    refresh();
    m_fitter.fitOnceLaidOut();
}

void PreviewToolbar::fitControls()
{
    using PaneBarFitting::Fit;
    // In a pane too narrow for the whole bar, the chips and the trailing
    // toggle first keep only their symbols (their words go to the tooltip),
    // then the page setup and the zoom give way, the least needed first; all
    // come back as the pane widens (the export dialog keeps the page setup
    // within reach meanwhile). Nothing is drawn over anything else or cut.
    QWidget *const typeGroup = m_typeMenu ? m_typeMenu->parentWidget() : nullptr;
    QList<QWidget *> controls;
    PaneBarFitting::Bar bar = PaneBarFitting::barFor(*m_row);
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *control = m_row->itemAt(i)->widget();
        if (!control)
            continue;
        // Measured from size hints, so a control hidden by an earlier fit still counts and can
        // come back. The second width is that of the symbol alone and stays 0 for a control
        // without such a form.
        PaneBarFitting::Control widths{control->sizeHint().width(), 0};
        // The document-type group is its chip plus the suggestion button.
        ChipMenuButton *chip = control == typeGroup ? m_typeMenu : qobject_cast<ChipMenuButton *>(control);
        if (chip) {
            // What the group adds to its chip: with a group of 120 and a chip of 100, the 18 of
            // the suggestion button and the spacing of 2. It does not shrink with the chip, so it
            // is added to both widths. For a chip standing alone it is 0.
            const int extra = widths.fullWidth - chip->sizeHint().width();
            widths = {chip->fullWidth() + extra, chip->hasText() ? chip->iconOnlyWidth() + extra : 0};
        } else if (control == m_pdfToggle) {
            widths = {m_pdfToggle->fullWidth(), PDFPreviewToggle::iconOnlyWidth};
        } else if (control == m_openInBrowser) {
            widths = {openInBrowserWidth(Qt::ToolButtonTextBesideIcon), openInBrowserWidth(Qt::ToolButtonIconOnly)};
        }
        // The two lists grow together, as the fits further down are matched to the controls by
        // index.
        controls << control;
        bar.controls << widths;
    }

    PaneBarFitting::GiveWayOrder order(controls);
    // Reload, maximize, grid and the export menu are in neither list, so no step shortens or hides
    // them. The type group, the browser button and the PDF toggle are only in the first, so they
    // have no step that hides them.
    order.add({m_pdfToggle, m_openInBrowser, m_fontMenu, m_marginsMenu, m_paperMenu, typeGroup}, Fit::iconOnly);
    order.add({m_fontMenu, m_fontScaleGroup, m_marginsMenu, m_paperMenu, m_orientation, m_zoomGroup}, Fit::hidden);

    const QList<Fit> fits = PaneBarFitting::fit(bar, order.steps(), width());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget *control = controls[i];
        const bool iconOnly = fits[i] == Fit::iconOnly;
        // Tested first because the group is a plain widget: the cast below would not find the chip
        // inside it.
        if (control == typeGroup)
            m_typeMenu->setIconOnly(iconOnly);
        else if (auto *chip = qobject_cast<ChipMenuButton *>(control))
            chip->setIconOnly(iconOnly);
        else if (control == m_pdfToggle)
            m_pdfToggle->setIconOnly(iconOnly);
        else if (control == m_openInBrowser)
            m_openInBrowser->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // Set for every control on each pass, so one that was hidden shows again as soon as its
        // fit allows.
        control->setVisible(fits[i] != Fit::hidden);
    }
}

int PreviewToolbar::openInBrowserWidth(Qt::ToolButtonStyle style) const
{
    // The button's size hint covers only the style in force, so the style is switched for the
    // measurement and then put back. The button must exist; fitControls() calls this only when it
    // has met it in the row.
    const Qt::ToolButtonStyle shown = m_openInBrowser->toolButtonStyle();
    m_openInBrowser->setToolButtonStyle(style);
    const int width = m_openInBrowser->sizeHint().width();
    m_openInBrowser->setToolButtonStyle(shown);
    return width;
}

void PreviewToolbar::refresh()
{
    // Return at once after the rebuild, which has already run a refresh() of its own against the
    // new set of controls.
    if (PreviewToolbarRules::children(presence()) != m_shown) {
        rebuild();
        return;
    }
    const ExportSettings &settings = m_inputs.exportSettings;
    const QColor muted = StyleKit::styleTextSecondary();
    const QColor primary = StyleKit::styleTextPrimary();

    if (m_typeMenu) {
        const bool suggesting = m_inputs.suggestedDocumentType.has_value();
        const QColor pink = StyleKit::styleAccentSecondary();
        ChipMenuButton::Look look;
        look.foreground = suggesting ? pink : primary;
        look.fill = suggesting ? ChromeStyle::withOpacity(pink, 0.10) : faint(0.05);
        look.outline = suggesting ? ChromeStyle::withOpacity(pink, 0.40) : QColor(Qt::transparent);
        QList<ChipMenuButton::Part> parts{{PreviewToolbarRules::documentTypeSymbol(m_inputs.documentType), {}, 10},
                                          {{}, DocumentTypeRules::displayName(m_inputs.documentType), 10}};
        // The lock marks a type that was set by hand. It carries its own muted colour, apart from
        // the chip's foreground, which turns pink while a type is suggested.
        if (m_inputs.documentTypeOverridden)
            parts.append({QStringLiteral("lock.fill"), {}, 8, QFont::Normal, muted});
        m_typeMenu->setLabel(parts, look);
        // Opening fills the menu too, but a menu that is already open gets no further aboutToShow;
        // this call brings that one up to date.
        fillTypeMenu();
        // Showing and hiding also starts and stops the pulse, through the button's own show and
        // hide events.
        m_suggestion->setVisible(suggesting);
        if (suggesting)
            m_suggestion->setToolTip(PreviewToolbarRules::suggestionButtonHelp(*m_inputs.suggestedDocumentType));
    }
    if (m_paperMenu) {
        ChipMenuButton::Look look;
        look.foreground = muted;
        look.fill = faint(0.05);
        m_paperMenu->setLabel({{QStringLiteral("doc"), {}, 10}, {{}, displayName(settings.paperSize), 10},
                               {QStringLiteral("chevron.down"), {}, 8}},
                              look);
        fillPaperMenu();
    }
    if (m_orientation) {
        const bool portrait = settings.orientation == PageOrientation::portrait;
        m_orientation->setIconName(portrait ? QStringLiteral("rectangle.portrait") : QStringLiteral("rectangle"));
        m_orientation->setToolTip(portrait ? QStringLiteral("Portrait orientation") : QStringLiteral("Landscape orientation"));
    }
    if (m_marginsMenu) {
        ChipMenuButton::Look look;
        look.foreground = primary;
        look.fill = faint(0.05);
        look.spacing = 2;
        // Only the top margin is read for the label. applyMarginPreset() gives all four margins
        // the same value and sets the top one first.
        m_marginsMenu->setLabel({{QStringLiteral("square.dashed"), {}, 10},
                                 {{}, PreviewToolbarRules::marginLabel(settings.marginTop), 10}},
                                look);
    }
    if (m_fontScaleValue)
        m_fontScaleValue->setText(PreviewToolbarRules::fontScalePercent(settings.pdfOptions.fontSizeScale));
    if (m_fontMenu) {
        refreshFontMenuLabel();
        fillFontMenu();
    }
    // One pointer stands for the whole zoom group, since rebuild() creates its three buttons
    // together.
    if (m_zoomPercent) {
        m_zoomPercent->setText(PreviewToolbarRules::zoomPercent(m_inputs.previewZoomLevel));
        m_zoomOut->setEnabled(PreviewToolbarRules::canZoomOut(m_inputs.previewZoomLevel));
        m_zoomIn->setEnabled(PreviewToolbarRules::canZoomIn(m_inputs.previewZoomLevel));
    }
    if (m_exportMenu)
        fillExportMenu();
    if (m_maximize) {
        // Like the grid button below, this one announces what a click will do, not the present
        // state: while maximized, its tooltip is "Exit maximized preview".
        m_maximize->setIconName(m_inputs.isMaximized ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                                     : QStringLiteral("arrow.up.left.and.arrow.down.right"));
        m_maximize->setToolTip(m_inputs.isMaximized ? QStringLiteral("Exit maximized preview")
                                                    : QStringLiteral("Maximize preview"));
    }
    if (m_grid) {
        m_grid->setActive(m_inputs.useGridLayout);
        m_grid->setIconName(m_inputs.useGridLayout ? QStringLiteral("rectangle.grid.1x2")
                                                   : QStringLiteral("square.grid.2x2"));
        m_grid->setToolTip(m_inputs.useGridLayout ? QStringLiteral("Switch to column layout")
                                                  : QStringLiteral("Switch to grid layout"));
    }
    if (m_pdfToggle)
        m_pdfToggle->setState(m_inputs.showPDFPreview, m_inputs.isGeneratingPreviewPDF);
    // A longer paper or font name may no longer fit.
    fitControls();
}

void PreviewToolbar::refreshFontMenuLabel()
{
    // The chip's hover signal leads here directly, so the test in refresh() does not cover every
    // call.
    if (!m_fontMenu)
        return;
    const bool hovered = m_fontMenu->isHovered();
    ChipMenuButton::Look look;
    look.foreground = hovered ? StyleKit::styleTextPrimary() : StyleKit::styleTextSecondary();
    // This chip has a fill only under the pointer, while the other chips carry one at rest as
    // well.
    look.fill = hovered ? faint(0.08) : QColor(Qt::transparent);
    look.verticalInset = 4;
    m_fontMenu->setLabel({{QStringLiteral("textformat"), {}, 10},
                          {{}, PreviewToolbarRules::previewFontLabel(m_inputs.exportSettings.pdfOptions.fontFamilyOverride), 10}},
                         look);
}

void PreviewToolbar::fillTypeMenu()
{
    if (!m_typeMenu)
        return;
    QMenu *menu = m_typeMenu->popup();
    // Clearing deletes the old items along with their connections, so filling the menu again and
    // again leaves one handler for each item.
    menu->clear();
    for (DocumentType type : {DocumentType::markdown, DocumentType::html, DocumentType::code, DocumentType::plainText}) {
        QAction *action = menu->addAction(checkedText(DocumentTypeRules::displayName(type), type == m_inputs.documentType));
        connect(action, &QAction::triggered, this, [this, type] { selectDocumentType(type); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Auto-detect")), &QAction::triggered, this,
            &PreviewToolbar::autoDetectDocumentType);
    if (const std::optional<DocumentType> suggested = m_inputs.suggestedDocumentType) {
        menu->addSeparator();
        const DocumentType type = *suggested; // as it was when the menu was built
        QAction *action = menu->addAction(symbolIcon(QStringLiteral("sparkles"), StyleKit::styleAccentSecondary(), 14, this),
                                          PreviewToolbarRules::suggestionItemText(type));
        // Applies the type named in the item's text even if the suggestion has changed since. The
        // sparkles button instead reads the suggestion at the click.
        connect(action, &QAction::triggered, this, [this, type] { selectDocumentType(type); });
    }
}

void PreviewToolbar::fillPaperMenu()
{
    if (!m_paperMenu)
        return;
    QMenu *menu = m_paperMenu->popup();
    menu->clear();
    for (const auto &group : PreviewToolbarRules::paperSizeGroups()) {
        menu->addSection(group.title);
        for (PaperSize paper : group.sizes) {
            QAction *action = menu->addAction(checkedText(fullDisplayName(paper), paper == m_inputs.exportSettings.paperSize));
            // Choosing a size comes back to this method through writeSettings() and refresh(),
            // which clears the menu while the handler is still running. The handler therefore
            // takes the size by value and uses nothing of the item.
            connect(action, &QAction::triggered, this, [this, paper] { setPaperSize(paper); });
        }
    }
}

void PreviewToolbar::fillFontMenu()
{
    if (!m_fontMenu)
        return;
    QMenu *menu = m_fontMenu->popup();
    menu->clear();
    const std::optional<ExportFontFamily> current = m_inputs.exportSettings.pdfOptions.fontFamilyOverride;
    // An empty optional equals no family, so without an override this is the one item with a check
    // mark.
    connect(menu->addAction(checkedText(QStringLiteral("Theme Default"), !current.has_value())), &QAction::triggered, this,
            [this] { setPreviewFont(std::nullopt); });
    menu->addSeparator();
    for (ExportFontFamily family : allCases<ExportFontFamily>()) {
        QAction *action = menu->addAction(checkedText(displayName(family), current == family));
        connect(action, &QAction::triggered, this, [this, family] { setPreviewFont(family); });
    }
}

void PreviewToolbar::fillExportMenu()
{
    if (!m_exportMenu)
        return;
    QMenu *menu = m_exportMenu->popup();
    menu->clear();
    const QColor muted = StyleKit::styleTextSecondary();
    // Takes the address of a member of m_actions instead of a copy. setActions() assigns into that
    // same member, so a click runs the function that is set at that moment, and an unset one does
    // nothing.
    const auto item = [&](const QString &symbol, const QString &text, std::function<void()> *action) {
        connect(menu->addAction(symbolIcon(symbol, muted, 14, this), text), &QAction::triggered, this, [action] {
            if (*action)
                (*action)();
        });
    };
    // Each click starts its own export; the bar does not wait for it.
    item(QStringLiteral("doc.richtext"), QStringLiteral("Export as PDF"), &m_actions.writePDF);
    item(QStringLiteral("doc.text"), QStringLiteral("Export as Word"), &m_actions.writeDOCX);
    item(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Export as HTML"), &m_actions.writeHTML);
    menu->addSeparator();
    item(QStringLiteral("slider.horizontal.3"), QStringLiteral("Export with Options..."), &m_actions.requestPDFPreview);
    menu->addSeparator();
    item(QStringLiteral("safari"), QStringLiteral("Open in Browser"), &m_actions.openInBrowser);
    menu->addSeparator();
    const bool grid = m_inputs.useGridLayout;
    // Named after the layout a click brings, as on the grid button: "Column Layout" while the grid
    // is in use.
    connect(menu->addAction(symbolIcon(grid ? QStringLiteral("rectangle.grid.1x2") : QStringLiteral("square.grid.2x2"),
                                       muted, 14, this),
                            grid ? QStringLiteral("Column Layout") : QStringLiteral("Grid Layout")),
            &QAction::triggered, this, &PreviewToolbar::toggleGridLayout);
}

// ---- PDF-preview toggle ---------------------------------------------------------

PDFPreviewToggle::PDFPreviewToggle(QWidget *parent)
    : QToolButton(parent)
    , m_spin(new QVariantAnimation(this))
{
    setToolTip(PreviewToolbarRules::pdfPreviewToggleHelp());
    setText(QStringLiteral("PDF Preview"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One full turn in 900 ms. 0 and 360 degrees look the same, so the loop shows no seam.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void PDFPreviewToggle::setState(bool isOn, bool isGenerating)
{
    m_isOn = isOn;
    // The animation is touched only when generating begins or ends, so refreshes that repeat the
    // same state leave the spinner turning. It also stays still, and causes no repaints, while
    // nothing is generated.
    if (m_isGenerating != isGenerating) {
        m_isGenerating = isGenerating;
        if (isGenerating)
            m_spin->start();
        else
            m_spin->stop();
    }
    update();
}

QString PDFPreviewToggle::symbol() const
{
    // While generating there is no symbol; paintEvent() draws the spinner in its place.
    if (m_isGenerating)
        return {};
    return m_isOn ? QStringLiteral("doc.fill") : QStringLiteral("doc");
}

void PDFPreviewToggle::setIconOnly(bool iconOnly)
{
    if (m_iconOnly == iconOnly)
        return;
    m_iconOnly = iconOnly;
    // The size policy is fixed and the size hint depends on this flag, so the layout has to be
    // told before it assigns the new width.
    updateGeometry();
    update();
}

int PDFPreviewToggle::fullWidth() const
{
    // Inset 8, symbol 12, gap 4, text, inset 8, as paintEvent() places them: a text of 60 pixels
    // gives 92. The result does not depend on m_iconOnly, so fitControls() can learn the full
    // width while only the symbol is shown.
    return 8 + 12 + 4 + QFontMetrics(ChromeStyle::systemFont(11)).horizontalAdvance(text()) + 8;
}

QSize PDFPreviewToggle::sizeHint() const
{
    return {m_iconOnly ? iconOnlyWidth : fullWidth(), 22};
}

void PDFPreviewToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    if (m_isOn)
        painter.fillPath(frame, ChromeStyle::withOpacity(StyleKit::styleAccent(), isDown() ? 0.45 : 0.30));
    else
        painter.fillPath(frame, ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), isDown() ? 0.12 : 0.06));
    const QColor foreground = m_isOn ? StyleKit::styleTextPrimary() : StyleKit::styleTextSecondary();
    // At the hinted height of 22 the 12 pixel square starts 5 from the top. Symbol and spinner
    // share it, so the text stays put when one replaces the other.
    const QRectF glyph(8, (height() - 12) / 2.0, 12, 12);
    if (m_isGenerating) {
        // A small spinner at 80 % of its size, about its centre.
        const QRectF arc = glyph.adjusted(1.2, 1.2, -1.2, -1.2);
        painter.setPen(QPen(foreground, 1.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise for positive values, so the
        // minus makes the spinner turn clockwise. Halfway through a turn the angle is 180 and the
        // start -2880; the arc spans 270 degrees and leaves a quarter open.
        const int start = -int(m_spin->currentValue().toDouble() * 16);
        painter.drawArc(arc, start, 270 * 16);
    } else {
        painter.drawPixmap(glyph.topLeft(), Icons::pixmap(symbol(), 12, foreground, devicePixelRatioF()));
    }
    if (!m_iconOnly) {
        painter.setFont(ChromeStyle::systemFont(11));
        painter.setPen(foreground);
        // The glyph ends at 20, so the text starts at 24 and stops 8 before the edge. A width of
        // 92 leaves 60, just what fullWidth() counted for the text.
        painter.drawText(QRectF(glyph.right() + 4, 0, width() - glyph.right() - 4 - 8, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}
