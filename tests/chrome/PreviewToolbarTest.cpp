// The preview pane bar: its arithmetic and rules as tables, the widget for
// what it shows and what reaches the window.
#include "chrome/ChipMenuButton.h"
#include "chrome/PreviewToolbar.h"
#include "chrome/PreviewToolbarRules.h"
#include "style/PaneToolbarButton.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

using PreviewToolbarRules::Child;

namespace {

// Flattens a menu into one string per action, so that a test can compare the whole menu, order
// included, in a single check. A separator without text becomes "---" and one with text, a section
// title, becomes "[text]". A check mark is part of the action's own text after a tab, as in
// "Markdown\t✓".
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? (action->text().isEmpty() ? QStringLiteral("---") : "[" + action->text() + "]")
                                        : action->text());
    return texts;
}

// The animations under `widget` that tick now.
int runningAnimations(const QObject *widget)
{
    // The search goes through all descendants, so an animation owned by a button inside the bar
    // counts too. Each comparison adds 0 or 1.
    int running = 0;
    for (const QAbstractAnimation *animation : widget->findChildren<QAbstractAnimation *>())
        running += animation->state() == QAbstractAnimation::Running;
    return running;
}

// The first action whose text matches exactly, or null. Callers trigger the result straight away,
// so the text must be complete, with the tab and check mark when the entry is the current one.
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(PreviewToolbarRules, ZoomStepsClampAndRoundHalvesUp)
{
    // A step is 0.25 and the range runs from 0.25 to 4.0. So 0.3 - 0.25 = 0.05 is raised to 0.25,
    // and 3.9 + 0.25 = 4.15 is lowered to 4.0. Each direction is held only at the limit it moves
    // toward: 4.5 steps out to 4.25, still above the range, but steps in to 4.0. 0.625 is 62.5
    // percent and shows as 63.
    const struct
    {
        double zoom;
        double out;
        double in;
        const char *percent;
        bool canOut;
        bool canIn;
    } cases[] = {
        {1.0, 0.75, 1.25, "100%", true, true},
        {0.3, 0.25, 0.55, "30%", true, true},
        {3.9, 3.65, 4.0, "390%", true, true},
        {1.1, 0.85, 1.35, "110%", true, true},
        {0.25, 0.25, 0.5, "25%", false, true},
        {4.0, 3.75, 4.0, "400%", true, false},
        {0.333, 0.25, 0.583, "33%", true, true},
        {0.625, 0.375, 0.875, "63%", true, true},
        // Stored outside the range: shown as it is, stepped toward it.
        {4.5, 4.25, 4.0, "450%", true, false},
        {0.1, 0.25, 0.35, "10%", false, true},
    };
    for (const auto &c : cases) {
        // Sums such as 1.1 - 0.25 have no exact binary form, so the results are compared within a
        // tolerance.
        EXPECT_NEAR(PreviewToolbarRules::zoomedOut(c.zoom), c.out, 1e-12) << c.zoom;
        EXPECT_NEAR(PreviewToolbarRules::zoomedIn(c.zoom), c.in, 1e-12) << c.zoom;
        EXPECT_EQ(PreviewToolbarRules::zoomPercent(c.zoom), QString::fromLatin1(c.percent)) << c.zoom;
        EXPECT_EQ(PreviewToolbarRules::canZoomOut(c.zoom), c.canOut) << c.zoom;
        EXPECT_EQ(PreviewToolbarRules::canZoomIn(c.zoom), c.canIn) << c.zoom;
    }
}

TEST(PreviewToolbarRules, MarginLabelInInchesWithoutTheLocale)
{
    // German writes a decimal comma, so a label that followed the locale would read "0,7" and fail
    // here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        // There are 72 points to the inch. 20, 36 and 54 points show fraction signs, although 20 /
        // 72 is 0.28 and not exactly a quarter. The others are rounded to one decimal and lose a
        // trailing zero: 50 / 72 = 0.694 gives 0.7, 100 / 72 = 1.39 gives 1.4, and 144 gives plain
        // 2.
        qint64 points;
        const char *label;
    } cases[] = {
        {72, "1\""}, {144, "2\""}, {0, "0\""}, {20, "¼\""}, {36, "½\""}, {54, "¾\""},
        {50, "0.7\""}, {108, "1.5\""}, {100, "1.4\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewToolbarRules::marginLabel(c.points), QString::fromUtf8(c.label)) << c.points;
    // The default locale belongs to the whole process, so the German one must not reach the tests
    // that run after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(PreviewToolbarRules, FontScaleStepsOnTheWholePercentGrid)
{
    // The scale is first rounded to a whole percent, then moved by 5, then held between 70 and
    // 150. So 0.853 counts as 85 and gives 80 or 90, not 80.3 or 90.3, and 0.845 rounds up to 85
    // as well. As with the zoom, a value outside the range is held only at the limit it moves
    // toward: 1.8 goes down to 1.75 but "up" to 1.50.
    const struct
    {
        double scale;
        double down;
        double up;
        const char *percent;
    } cases[] = {
        {0.85, 0.80, 0.90, "85%"}, {0.72, 0.70, 0.77, "72%"}, {1.48, 1.43, 1.50, "148%"},
        {0.853, 0.80, 0.90, "85%"}, {0.70, 0.70, 0.75, "70%"}, {1.50, 1.45, 1.50, "150%"},
        {1.8, 1.75, 1.50, "180%"},  {0.5, 0.70, 0.55, "50%"},  {0.845, 0.80, 0.90, "85%"},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(PreviewToolbarRules::fontScaleDecreased(c.scale), c.down, 1e-12) << c.scale;
        EXPECT_NEAR(PreviewToolbarRules::fontScaleIncreased(c.scale), c.up, 1e-12) << c.scale;
        EXPECT_EQ(PreviewToolbarRules::fontScalePercent(c.scale), QString::fromLatin1(c.percent)) << c.scale;
    }
}

TEST(PreviewToolbarRules, PresenceFollowsTypePDFPreviewAndActions)
{
    using P = PreviewToolbarRules::Presence;
    // The first two flags say whether the window gave the reload and maximise closures, and the
    // third whether the PDF preview is on. Page setup and the grid button need the preview on and
    // a type other than HTML. HTML gets "Open in Browser" in the place where the other types get
    // the toggle, even with the preview flag set.
    const struct
    {
        const char *name;
        P presence;
        QList<Child> expected;
    } cases[] = {
        {"HTML with the PDF preview on", {true, true, true, DocumentType::html},
         {Child::reload, Child::documentType, Child::flexibleSpace, Child::zoom, Child::exportMenu, Child::maximize,
          Child::openInBrowser}},
        {"Markdown with it off", {true, true, false, DocumentType::markdown},
         {Child::reload, Child::documentType, Child::flexibleSpace, Child::zoom, Child::exportMenu, Child::maximize,
          Child::pdfPreviewToggle}},
        {"Markdown with it on", {true, true, true, DocumentType::markdown},
         {Child::reload, Child::documentType, Child::pageSetup, Child::flexibleSpace, Child::zoom, Child::exportMenu,
          Child::maximize, Child::gridLayout, Child::pdfPreviewToggle}},
        {"code without closures", {false, false, true, DocumentType::code},
         {Child::documentType, Child::pageSetup, Child::flexibleSpace, Child::zoom, Child::exportMenu, Child::gridLayout,
          Child::pdfPreviewToggle}},
    };
    // List equality covers order too, so this also fixes the left to right sequence and the place
    // of the flexible space.
    for (const auto &c : cases)
        EXPECT_EQ(PreviewToolbarRules::children(c.presence), c.expected) << c.name;
    EXPECT_EQ(PreviewToolbarRules::pdfPreviewToggleHelp(),
              QStringLiteral("Toggle PDF preview mode - shows actual exported PDF (Ctrl+Shift+P)"));
}

namespace {

// Plays the window's part: every callback leaves a trace, in `calls` as text or in `writes` as a
// full copy of the settings. Only the PDF preview flag and the export settings are also stored
// back into `inputs`; zoom, grid and document type are not, so a test that needs those changed
// sets them itself. The callbacks capture `this`, so a fixture must stay where it was built.
struct PreviewBarFixture
{
    PreviewBarFixture()
    {
        PreviewToolbar::Actions a;
        a.setShowPDFPreview = [this](bool on) {
            // A bool is formatted as a number, so the log reads "showPDF=1" or "showPDF=0".
            calls << QStringLiteral("showPDF=%1").arg(on);
            inputs.showPDFPreview = on;
        };
        // The default number format drops needless zeros: 1.0 is logged as "zoom=1" and 0.5 as
        // "zoom=0.5".
        a.setPreviewZoomLevel = [this](double z) { calls << QStringLiteral("zoom=%1").arg(z); };
        a.clearPreviewPDFData = [this] { calls << QStringLiteral("clearPDF"); };
        a.setExportSettings = [this](const ExportSettings &s) {
            writes << s;
            inputs.exportSettings = s;
        };
        a.setUseGridLayout = [this](bool on) { calls << QStringLiteral("grid=%1").arg(on); };
        a.overrideDocumentType = [this](DocumentType t) { calls << "override=" + t.rawValue(); };
        a.clearDocumentTypeOverride = [this] { calls << QStringLiteral("clearOverride"); };
        a.detectDocumentType = [this] { calls << QStringLiteral("detect"); };
        a.writePDF = [this] { calls << QStringLiteral("writePDF"); };
        a.writeDOCX = [this] { calls << QStringLiteral("writeDOCX"); };
        a.writeHTML = [this] { calls << QStringLiteral("writeHTML"); };
        a.requestPDFPreview = [this] { calls << QStringLiteral("options"); };
        a.openInBrowser = [this] { calls << QStringLiteral("browser"); };
        a.onReloadPreview = [this] { calls << QStringLiteral("reload"); };
        a.onToggleMaximize = [this] { calls << QStringLiteral("maximize"); };
        bar = std::make_unique<PreviewToolbar>(a);
    }
    // Hands the inputs to the bar but does not make the widget visible. Tests that never show the
    // bar therefore ask isVisibleTo(&bar), which tells whether a control would appear if the bar
    // did.
    void show() { bar->setInputs(inputs); }

    PreviewToolbar::Inputs inputs;
    QStringList calls;
    QList<ExportSettings> writes;
    // Declared last, so it is destroyed first, while the lists and inputs its callbacks write to
    // still exist.
    std::unique_ptr<PreviewToolbar> bar;
};

} // namespace

TEST(PreviewToolbar, TypeChoicesOverrideAndTurnThePDFPreviewOff)
{
    PreviewBarFixture f;
    f.inputs.showPDFPreview = true;
    f.show();
    PreviewToolbar &bar = *f.bar;
    ASSERT_TRUE(bar.documentTypeMenu());
    EXPECT_FALSE(bar.suggestionButton()->isVisibleTo(&bar));
    EXPECT_EQ(actionTexts(bar.documentTypeMenu()->popup()),
              (QStringList{"Markdown\t✓", "HTML", "Code", "Plain Text", "---", "Auto-detect"}));

    // The current type again still overrides it.
    actionNamed(bar.documentTypeMenu()->popup(), "Markdown\t✓")->trigger();
    // The new type is set before the preview is turned off and its data dropped, and the
    // comparison holds the calls to that order.
    EXPECT_EQ(f.calls, (QStringList{"override=markdown", "showPDF=0", "clearPDF"}));
    f.calls.clear();
    actionNamed(bar.documentTypeMenu()->popup(), "Auto-detect")->trigger();
    // Auto-detect lifts the override before it asks for detection, then ends with the same two
    // calls as a chosen type.
    EXPECT_EQ(f.calls, (QStringList{"clearOverride", "detect", "showPDF=0", "clearPDF"}));

    f.calls.clear();
    f.inputs.suggestedDocumentType = DocumentType::html;
    f.inputs.documentTypeOverridden = true;
    f.show();
    EXPECT_TRUE(bar.suggestionButton()->isVisibleTo(&bar));
    EXPECT_EQ(bar.suggestionButton()->toolTip(), QStringLiteral("Switch to HTML format"));
    EXPECT_EQ(actionTexts(bar.documentTypeMenu()->popup()).last(), QStringLiteral("Switch to HTML"));
    // With an override in force, the chip's last part is the lock symbol.
    EXPECT_EQ(bar.documentTypeMenu()->parts().last().symbol, QStringLiteral("lock.fill"));
    bar.suggestionButton()->click();
    // The preview was already off here, because the first choice stored false into the inputs. The
    // two calls still follow, so a change of type turns the preview off without looking at its
    // state.
    EXPECT_EQ(f.calls, (QStringList{"override=html", "showPDF=0", "clearPDF"}));

    // Gone by the time of the click: nothing.
    f.calls.clear();
    f.inputs.suggestedDocumentType.reset();
    f.show();
    bar.applySuggestedDocumentType();
    EXPECT_TRUE(f.calls.isEmpty());
}

// The suggestion's pulse ticks sixty times a second: it runs only while the
// user sees the button, never for a bar or a button that is hidden (a note
// open for hours would keep the program awake for nothing).
TEST(PreviewToolbar, TheSuggestionPulsesOnlyWhileShown)
{
    PreviewBarFixture f;
    f.show();
    PreviewToolbar &bar = *f.bar;
    // The bar must really be on screen here: the pulse depends on true visibility, which
    // isVisibleTo would not show.
    bar.show();
    EXPECT_EQ(runningAnimations(&bar), 0);

    f.inputs.suggestedDocumentType = DocumentType::html;
    f.show();
    ASSERT_TRUE(bar.suggestionButton()->isVisible());
    // Exactly one: a second animation running anywhere in the bar would fail this as well.
    EXPECT_EQ(runningAnimations(&bar), 1);

    bar.hide();
    EXPECT_EQ(runningAnimations(&bar), 0);
    bar.show();
    // The suggestion is still there after hiding, so showing the bar again restarts the pulse
    // without new inputs.
    EXPECT_EQ(runningAnimations(&bar), 1);

    f.inputs.suggestedDocumentType.reset();
    f.show();
    EXPECT_EQ(runningAnimations(&bar), 0);
}

TEST(PreviewToolbar, PageSetupWritesTheExportSettings)
{
    PreviewBarFixture f;
    f.inputs.showPDFPreview = true;
    f.inputs.exportSettings.marginTop = 72;
    // Differs from the top margin, so the writes below reveal which sides have changed. The label
    // shows the top one: 72 points, 1 inch.
    f.inputs.exportSettings.marginBottom = 10;
    f.show();
    PreviewToolbar &bar = *f.bar;
    ASSERT_TRUE(bar.paperSizeMenu() && bar.marginsMenu() && bar.previewFontMenu() && bar.gridLayoutButton());

    const QStringList paper = actionTexts(bar.paperSizeMenu()->popup());
    // Section titles are the entries in brackets, so this counts four groups; the next check adds
    // the 14 paper sizes to them.
    EXPECT_EQ(paper.filter(QStringLiteral("[")).size(), 4);
    EXPECT_EQ(paper.size(), 14 + 4);
    EXPECT_EQ(paper.filter(QStringLiteral("✓")).size(), 1);
    EXPECT_EQ(bar.marginsMenu()->labelText(), QStringLiteral("1\""));

    actionNamed(bar.marginsMenu()->popup(), "Very Narrow (20pt)")->trigger();
    // A preset writes once per side, and each write carries the whole settings. The first has the
    // new top margin with the old bottom of 10, and only the last has all four at 20. A receiver
    // sees the mixed states in between.
    ASSERT_EQ(f.writes.size(), 4);
    EXPECT_EQ(f.writes[0].marginTop, 20);
    EXPECT_EQ(f.writes[0].marginBottom, 10);
    const ExportSettings &last = f.writes.last();
    EXPECT_EQ(QList<qint64>({last.marginTop, last.marginBottom, last.marginLeft, last.marginRight}),
              QList<qint64>({20, 20, 20, 20}));
    // No show() came before this, so the bar updates its label from its own change.
    EXPECT_EQ(bar.marginsMenu()->labelText(), QString::fromUtf8("¼\""));

    f.writes.clear();
    bar.orientationButton()->click();
    ASSERT_EQ(f.writes.size(), 1);
    EXPECT_EQ(f.writes[0].orientation, PageOrientation::landscape);
    EXPECT_EQ(bar.orientationButton()->toolTip(), QStringLiteral("Landscape orientation"));

    bar.fontScalePlus()->click();
    // One step of 5 percent up to 90, from a starting scale of 85 percent.
    EXPECT_NEAR(f.writes.last().pdfOptions.fontSizeScale, 0.90, 1e-12);
    EXPECT_EQ(bar.fontScaleValue()->text(), QStringLiteral("90%"));

    EXPECT_EQ(bar.previewFontMenu()->labelText(), QStringLiteral("Font"));
    EXPECT_EQ(actionTexts(bar.previewFontMenu()->popup()).first(), QStringLiteral("Theme Default\t✓"));
    EXPECT_EQ(actionTexts(bar.previewFontMenu()->popup()).size(), 2 + 13);
    actionNamed(bar.previewFontMenu()->popup(), displayName(ExportFontFamily::georgia))->trigger();
    EXPECT_EQ(f.writes.last().pdfOptions.fontFamilyOverride, ExportFontFamily::georgia);
    EXPECT_EQ(bar.previewFontMenu()->labelText(), displayName(ExportFontFamily::georgia));
    // The check mark has left this entry, so its text no longer has the tab and mark.
    EXPECT_EQ(actionTexts(bar.previewFontMenu()->popup()).first(), QStringLiteral("Theme Default"));

    actionNamed(bar.paperSizeMenu()->popup(), fullDisplayName(PaperSize::a4))->trigger();
    EXPECT_EQ(f.writes.last().paperSize, PaperSize::a4);
}

TEST(PreviewToolbar, TrailingControlsZoomAndExport)
{
    PreviewBarFixture f;
    f.inputs.previewZoomLevel = 0.25;
    f.show();
    PreviewToolbar &bar = *f.bar;
    EXPECT_FALSE(bar.zoomOutButton()->isEnabled());
    EXPECT_TRUE(bar.zoomInButton()->isEnabled());
    EXPECT_EQ(bar.zoomPercentButton()->text(), QStringLiteral("25%"));
    bar.zoomInButton()->click();
    bar.zoomPercentButton()->click();
    // Zooming in from the lowest level asks for 0.25 + 0.25 = 0.5. The percentage is itself a
    // button and asks for 1, which is 100 percent.
    EXPECT_EQ(f.calls, (QStringList{"zoom=0.5", "zoom=1"}));

    // Markdown, PDF preview off: the toggle, no page setup, no grid.
    ASSERT_TRUE(bar.pdfPreviewToggle());
    EXPECT_FALSE(bar.paperSizeMenu());
    EXPECT_FALSE(bar.gridLayoutButton());
    EXPECT_EQ(bar.pdfPreviewToggle()->symbol(), QStringLiteral("doc"));
    f.inputs.isGeneratingPreviewPDF = true;
    f.show();
    // While a PDF is being made the toggle has no symbol, yet it still takes clicks, as the next
    // step shows.
    EXPECT_TRUE(bar.pdfPreviewToggle()->symbol().isEmpty());
    f.calls.clear();
    bar.pdfPreviewToggle()->click();
    // Turning the preview on clears no data, unlike a change of type.
    EXPECT_EQ(f.calls, QStringList{"showPDF=1"});

    f.calls.clear();
    QMenu *menu = bar.exportMenu()->popup();
    EXPECT_EQ(actionTexts(menu), (QStringList{"Export as PDF", "Export as Word", "Export as HTML", "---",
                                               "Export with Options...", "---", "Open in Browser", "---",
                                               "Grid Layout"}));
    for (const char *item : {"Export as PDF", "Export as Word", "Export as HTML", "Export with Options...",
                             "Open in Browser", "Grid Layout"})
        actionNamed(menu, item)->trigger();
    // The grid is off, so its entry asks for it to be turned on. The entry names the layout it
    // would switch to, which is why it reads "Column Layout" once the grid is in use.
    EXPECT_EQ(f.calls,
              (QStringList{"writePDF", "writeDOCX", "writeHTML", "options", "browser", "grid=1"}));
    f.inputs.useGridLayout = true;
    f.show();
    EXPECT_EQ(actionTexts(bar.exportMenu()->popup()).last(), QStringLiteral("Column Layout"));

    // An HTML document: "Open in Browser" instead of the toggle.
    f.inputs.documentType = DocumentType::html;
    // Set again so that the missing page setup below comes from the HTML type and not from the
    // preview being off.
    f.inputs.showPDFPreview = true;
    f.show();
    EXPECT_FALSE(bar.pdfPreviewToggle());
    EXPECT_FALSE(bar.paperSizeMenu());
    ASSERT_TRUE(bar.openInBrowserButton());
    f.calls.clear();
    bar.openInBrowserButton()->click();
    EXPECT_EQ(f.calls, QStringList{"browser"});

    // Without the window's two closures, no reload and no maximise.
    bar.setActions({});
    EXPECT_FALSE(bar.reloadButton());
    EXPECT_FALSE(bar.maximizeButton());
}

// In a narrow pane the chips and the toggle keep their symbols with their
// words in the tooltip, then page setup and zoom leave; no control is ever
// given less than its own width, so no word is shortened or cut.
TEST(PreviewToolbar, NarrowBarsDropWordsBeforeControlsAndNeverSqueezeThem)
{
    // Both states are tried because the PDF preview adds page setup and the grid button, so the
    // bar runs out of room at other widths.
    for (const bool pdf : {false, true}) {
        PreviewBarFixture f;
        f.inputs.showPDFPreview = pdf;
        f.show();
        PreviewToolbar &bar = *f.bar;
        QWidget pane; // as in a window: the pane gives the bar its width
        // The parent is set before the pane is shown, so showing the pane shows the bar with it.
        bar.setParent(&pane);
        pane.resize(1400, 100);
        pane.show();
        // More than the bar could ever hold, so the first width passes the comparison with the
        // previous count.
        int previousShown = 1000;
        for (const int width : {1400, 900, 700, 560, 480, 420, 385, 330}) {
            bar.setGeometry(0, 0, width, PreviewToolbar::barHeight);
            // Delivers the pending resize and layout events, then forces the layout, so the sizes
            // read below belong to this width.
            QCoreApplication::processEvents();
            bar.layout()->activate();
            const QString where = QStringLiteral("pdf=%1 width=%2").arg(pdf).arg(width);
            int shown = 0;
            int right = 0;
            // Direct children only: the parts inside a chip have positions relative to the chip
            // and would spoil the rightmost edge.
            for (QWidget *control : bar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisibleTo(&bar))
                    continue;
                ++shown;
                // QRect::right() is the last pixel inside the control, left + width - 1, so a
                // control that fits stays strictly below the bar's width.
                right = qMax(right, control->geometry().right());
                EXPECT_GE(control->width(), control->sizeHint().width()) << where.toStdString();
            }
            for (ChipMenuButton *chip : bar.findChildren<ChipMenuButton *>()) {
                if (!chip->isVisibleTo(&bar) || !chip->isIconOnly())
                    continue;
                EXPECT_TRUE(chip->toolTip().startsWith(chip->labelText())) << where.toStdString();
            }
            // 330 is the one width in the list below this limit. Controls are not squeezed there
            // either, so the right edge is not checked.
            if (width >= 385)
                EXPECT_LT(right, width) << where.toStdString();
            // The narrowest preview pane still names the document's type.
            if (!pdf && width == 385)
                EXPECT_FALSE(bar.documentTypeMenu()->isIconOnly());
            // Narrowing may keep or reduce the number of controls but must not bring one back.
            EXPECT_LE(shown, previousShown) << where.toStdString();
            previousShown = shown;
        }
        // Wide: every word is back.
        bar.setGeometry(0, 0, 1400, PreviewToolbar::barHeight);
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar.documentTypeMenu()->isIconOnly());
        EXPECT_FALSE(bar.pdfPreviewToggle()->isIconOnly());
        if (pdf)
            EXPECT_TRUE(bar.paperSizeMenu()->isVisibleTo(&bar) && !bar.paperSizeMenu()->isIconOnly());
        // The fixture owns the bar, but the pane, declared later, is destroyed first and would
        // delete it as its child. Taking the bar out of the pane leaves it a single owner.
        bar.setParent(nullptr);
    }
}
