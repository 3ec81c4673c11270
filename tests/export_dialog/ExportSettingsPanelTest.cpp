/*
 * Checks the export settings panel in two layers. The ExportPanelRules tests call the plain
 * functions that convert lengths, pick swatch colours and word labels and hints. The
 * ExportSettingsPanel tests operate real widgets and then look at both ends: the model's settings,
 * and what the widgets show once the change has come back. Counts of settingsChanged show how many
 * writes had an effect. Most panel tests use PanelFixture; the issue list and landscape hint tests
 * build their own model to supply chosen analysis results.
 */
#include "ExportDialogFakes.h"

#include "TestSupport.h"
#include "document/ThemeManager.h"
#include "export_dialog/ExportPanelRules.h"
#include "export_dialog/ExportPanelSections.h"
#include "export_dialog/ExportSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ExportPanelRules;

namespace {

// Shows the panel because isVisible() is true only when a widget's parents are shown too. Without
// show(), the checks for visible rows would fail whatever the sections had decided.
struct PanelFixture : ModelFixture
{
    explicit PanelFixture(const ExportSettings &settings = ExportSettings::defaults())
    {
        // Number texts in the fields follow the default locale, so it is fixed before the panel is
        // built; "8.50" would be "8,50" on a German system.
        QLocale::setDefault(QLocale::c());
        model = make(settings);
        panel = std::make_unique<ExportSettingsPanel>(*model, *defaults);
        panel->resize(600, 2000);
        panel->show();
    }
    // Types into a field as the user does: new text, then Return.
    static void enter(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        // setText() does not send editingFinished(), so it is sent by hand; the fields write to
        // the model on this signal.
        Q_EMIT field->editingFinished();
    }

    // Declared before the panel, so it is destroyed after it; the panel is built on a reference to
    // this model.
    std::shared_ptr<PDFPreviewViewModel> model;
    std::unique_ptr<ExportSettingsPanel> panel;
};

// Makes a finding with a fresh id. The defaults let a test name only the type when severity and
// text do not matter to it.
ContentIssue issue(ContentIssueType type, ContentIssueSeverity severity = ContentIssueSeverity::warning,
                   const QString &description = QStringLiteral("found"))
{
    return {QUuid::createUuid(), type, severity, description, std::nullopt};
}

} // namespace

TEST(ExportPanelRules, customSizesConvertBothWaysWithinTheirClamps)
{
    struct Entry
    {
        double entered;
        LengthUnit unit;
        double stored;
    };
    // Lengths are stored in points, 72 to the inch, after clamping to 1 to 48 inches. So 8.5 in
    // gives 612, 60 in is cut to 48 and gives 3456, and 0.5 in is raised to 1 and gives 72.
    // Millimetres have the same limits: 10 is raised to 25.4 and 2000 is cut to 1219.2.
    const Entry entries[] = {
        {8.5, LengthUnit::inches, 612},      {60, LengthUnit::inches, 3456}, {0.5, LengthUnit::inches, 72},
        {48, LengthUnit::inches, 3456},      {10, LengthUnit::millimeters, 72},
        {2000, LengthUnit::millimeters, 1219.2 * 72 / 25.4}, {215.9, LengthUnit::millimeters, 612},
    };
    for (const Entry &e : entries)
        EXPECT_DOUBLE_EQ(storedLength(e.entered, e.unit), e.stored) << e.entered;

    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(lengthText(displayedLength(612, LengthUnit::millimeters, true), LengthUnit::millimeters),
              QStringLiteral("215.9"));
    // With nothing stored, the field shows a Letter dimension; false as the last argument selects
    // the height, 792 points or 11 inches.
    EXPECT_EQ(lengthText(displayedLength(std::nullopt, LengthUnit::inches, false), LengthUnit::inches),
              QStringLiteral("11.00"));
    EXPECT_EQ(lengthText(displayedLength(std::nullopt, LengthUnit::millimeters, false), LengthUnit::millimeters),
              QStringLiteral("279.4"));
    // The caption rounds millimetres to whole numbers, 215.9 to 216 and 279.4 to 279, while the
    // field keeps one decimal.
    EXPECT_EQ(customSizeCaption(612, 792), QStringLiteral("8.50 \u00d7 11.00 in (216 \u00d7 279 mm)"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(lengthText(8.5, LengthUnit::inches), QStringLiteral("8,50"));
    // The default locale belongs to the whole process, so it is put back; otherwise later tests
    // would inherit the decimal comma.
    QLocale::setDefault(QLocale::c());
}

TEST(ExportPanelRules, swatchesShowTheColoursThePagesGet)
{
    const DocumentTheme sepia = ThemeManager::shared().themeOrDefault(QStringLiteral("sepia"));
    // The lookup may fall back to another theme, and the table would then compare against the
    // wrong colours.
    ASSERT_EQ(sepia.id, QStringLiteral("sepia"));
    struct Case
    {
        ColorField field;
        std::optional<QString> value;
        QColor swatch;
    };
    // "#FFF" is short for "#FFFFFF". In the eight-digit form the alpha comes last, as in CSS:
    // "#11223380" is 11, 22, 33 with alpha 80. QColor reads such a string with the alpha first, so
    // the value cannot be handed to it unchanged.
    const Case cases[] = {
        // "Theme Default": the theme's own colours.
        {ColorField::background, std::nullopt, QColor::fromString(sepia.backgroundColor)},
        {ColorField::codeBackground, std::nullopt, QColor::fromString(sepia.codeBackgroundColor)},
        {ColorField::text, std::nullopt, QColor::fromString(sepia.bodyTextColor)},
        // A hex override, preset or not, in any case and length.
        {ColorField::background, QStringLiteral("#F4ECD8"), QColor(0xf4, 0xec, 0xd8)},
        {ColorField::background, QStringLiteral("#e8e8e8"), QColor(0xe8, 0xe8, 0xe8)},
        {ColorField::codeBackground, QStringLiteral("#FFF"), QColor(Qt::white)},
        {ColorField::text, QStringLiteral("#5B4636"), QColor(0x5b, 0x46, 0x36)},
        {ColorField::text, QStringLiteral("#11223380"), QColor(0x11, 0x22, 0x33, 0x80)},
        // What the page cannot use leaves the theme's colour.
        {ColorField::background, QStringLiteral("sepia"), QColor::fromString(sepia.backgroundColor)},
        {ColorField::text, QStringLiteral("F5F5F5"), QColor::fromString(sepia.bodyTextColor)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(swatchColor(c.field, c.value, sepia), c.swatch) << c.value.value_or(QStringLiteral("none")).toStdString();
    // A theme without colours falls back to paper white, light grey and black.
    EXPECT_EQ(swatchColor(ColorField::background, std::nullopt, DocumentTheme{}), QColor(Qt::white));
    EXPECT_EQ(swatchColor(ColorField::text, std::nullopt, DocumentTheme{}), QColor(Qt::black));
    // Entry 0 stands for no override. Presets are matched by their exact text, so the same colour
    // in lower case gives -1, although its swatch would be the same.
    EXPECT_EQ(presetIndex(ColorField::background, std::nullopt), 0);
    EXPECT_EQ(presetIndex(ColorField::background, QStringLiteral("#F4ECD8")), 4);
    EXPECT_EQ(presetIndex(ColorField::background, QStringLiteral("#f4ecd8")), -1);
}

TEST(ExportPanelRules, labelsAndHints)
{
    // Percentages are cut, not rounded: 0.7999999 gives 79%. But 1.15 * 100 comes out just below
    // 115 in floating point and must still read 115%, so the cut has to tolerate errors of that
    // size.
    const std::pair<double, const char *> percents[] = {
        {0.7, "70%"}, {1.5, "150%"}, {0.85, "85%"}, {0.7999999, "79%"}, {1.15, "115%"}, {0.9, "90%"}};
    for (const auto &[scale, label] : percents)
        EXPECT_EQ(fontScaleLabel(scale), QString::fromLatin1(label)) << scale;

    EXPECT_EQ(estimateText(1, true), QStringLiteral("1 page"));
    EXPECT_EQ(estimateText(12, true), QStringLiteral("12 pages"));
    EXPECT_EQ(estimateText(12, false), QStringLiteral("Continuous (1 page)"));
    // The first argument wins when it is above zero, then the analysis estimate, and with neither
    // the answer is 1. So 4 beats the estimate of 6, while 0 gives way to it.
    EXPECT_EQ(estimatedPages(0, std::nullopt), 1);
    ContentAnalysis analysis;
    analysis.estimatedPageCount = 6;
    EXPECT_EQ(estimatedPages(0, analysis), 6);
    EXPECT_EQ(estimatedPages(4, analysis), 4);

    // Three issues are listed, so only those beyond the third are counted: 5 - 3 = 2. With three
    // or fewer there is no text.
    EXPECT_EQ(moreIssuesText(3), QString());
    EXPECT_EQ(moreIssuesText(5), QStringLiteral("+ 2 more"));
    EXPECT_EQ(pageRangeFor(QString()), std::nullopt);
    // The text is kept as typed, even a backward range or a letter; only an empty field becomes
    // "no range".
    EXPECT_EQ(pageRangeFor(QStringLiteral("4-2,x")), QStringLiteral("4-2,x"));

    struct Hint
    {
        QList<ContentIssueType> types;
        PageOrientation orientation;
        std::optional<QString> message;
    };
    // One message is given even when two issues would each call for landscape. Deep nesting and
    // long headings do not ask for it, and a page that is already landscape gets no hint.
    const Hint hints[] = {
        {{ContentIssueType::longCodeLine, ContentIssueType::wideTable}, PageOrientation::portrait,
         QStringLiteral("Long code lines detected - may wrap poorly")},
        {{ContentIssueType::deepNesting, ContentIssueType::wideTable}, PageOrientation::portrait,
         QStringLiteral("Wide table detected - may overflow in portrait")},
        {{ContentIssueType::largeImage}, PageOrientation::portrait,
         QStringLiteral("Large images may display better in landscape")},
        {{ContentIssueType::wideTable}, PageOrientation::landscape, std::nullopt},
        {{ContentIssueType::longHeading, ContentIssueType::deepNesting}, PageOrientation::portrait, std::nullopt},
    };
    for (const Hint &h : hints) {
        ContentAnalysis found;
        for (ContentIssueType type : h.types)
            found.issues.append(issue(type));
        EXPECT_EQ(landscapeHint(found, h.orientation), h.message);
    }
    EXPECT_EQ(landscapeHint(std::nullopt, PageOrientation::portrait), std::nullopt);
}

TEST(ExportSettingsPanel, choosingCustomStartsFromLetterAndFieldsWriteClampedPoints)
{
    PanelFixture fixture;
    PageSetupSection *setup = fixture.panel->pageSetup();
    QSignalSpy changes(fixture.model.get(), &PDFPreviewViewModel::settingsChanged);
    QComboBox *paper = setup->paperPicker();
    const int customIndex = paper->findData(int(PaperSize::custom));
    // setCurrentIndex() does not send activated(), which QComboBox keeps for choices made by the
    // user, so the test sends it as well.
    paper->setCurrentIndex(customIndex);
    Q_EMIT paper->activated(customIndex);
    // The three values are written one after another, so a listener sees the custom size selected
    // before its width and height are set.
    EXPECT_EQ(changes.count(), 3) << "the size, then the width, then the height";
    EXPECT_EQ(fixture.model->settings().customPaperWidth, 612.0);
    EXPECT_EQ(fixture.model->settings().customPaperHeight, 792.0);
    EXPECT_EQ(setup->widthField()->text(), QStringLiteral("8.50"));
    EXPECT_EQ(setup->heightField()->text(), QStringLiteral("11.00"));
    EXPECT_EQ(setup->findChild<QLabel *>(QStringLiteral("customSizeCaption"))->text(),
              QStringLiteral("8.50 \u00d7 11.00 in (216 \u00d7 279 mm)"));

    // The field must show the clamped value, not what was typed: 60 becomes 48 inches, which is
    // 3456 points.
    PanelFixture::enter(setup->widthField(), QStringLiteral("60"));
    EXPECT_EQ(fixture.model->settings().customPaperWidth, 3456.0);
    EXPECT_EQ(setup->widthField()->text(), QStringLiteral("48.00"));
    PanelFixture::enter(setup->widthField(), QStringLiteral("wide"));
    EXPECT_EQ(fixture.model->settings().customPaperWidth, 3456.0) << "unreadable text changes nothing";

    // Changing the unit only rewrites the texts: the stored 792 points now read 279.4. The next
    // entry is then taken as millimetres, so 10 is raised to 25.4, which is 72 points.
    setup->setUnit(LengthUnit::millimeters);
    EXPECT_EQ(setup->heightField()->text(), QStringLiteral("279.4"));
    PanelFixture::enter(setup->heightField(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(*fixture.model->settings().customPaperHeight, 72.0);

    // A standard size keeps the custom one.
    const int a4 = paper->findData(int(PaperSize::a4));
    // Going back to a standard size must not clear the custom width, so that it is still there
    // when custom is chosen again.
    Q_EMIT paper->activated(a4);
    EXPECT_EQ(fixture.model->settings().paperSize, PaperSize::a4);
    EXPECT_EQ(fixture.model->settings().customPaperWidth, 3456.0);
    EXPECT_EQ(setup->findChild<QLabel *>(QStringLiteral("paperCaption"))->text(), QStringLiteral("A4 (210 \u00d7 297 mm)"));
}

TEST(ExportSettingsPanel, marginsClampAndPresetsWriteFourTimes)
{
    PanelFixture fixture;
    MarginsSection *margins = fixture.panel->margins();
    const MarginsSection::Row &top = margins->rows().at(0);
    // The entries run in order on one field, and the last depends on the one before: "abc" cannot
    // be read, so the 72 just stored stays and the field goes back to it.
    const std::pair<const char *, int64_t> typed[] = {{"200", 144}, {"-5", 0}, {"72", 72}, {"abc", 72}};
    for (const auto &[text, stored] : typed) {
        PanelFixture::enter(top.field, QString::fromLatin1(text));
        EXPECT_EQ(fixture.model->settings().marginTop, stored) << text;
        // Slider, stepper and field show the same margin, so a change made through one of them
        // must reach the other two.
        EXPECT_EQ(top.slider->value(), stored);
        EXPECT_EQ(top.stepper->value(), stored);
        EXPECT_EQ(top.field->text(), QString::number(stored));
    }
    PanelFixture::enter(top.field, QStringLiteral("144"));
    top.stepper->upButton()->click();
    EXPECT_EQ(fixture.model->settings().marginTop, 144) << "the stepper stops at 144";
    EXPECT_FALSE(top.stepper->upButton()->isEnabled());

    QSignalSpy changes(fixture.model.get(), &PDFPreviewViewModel::settingsChanged);
    margins->presetButton(1)->click(); // Normal, 54
    // The preset writes all four margins, but a write of an equal value sends no signal; the other
    // three were already at 54.
    EXPECT_EQ(changes.count(), 1) << "only the top margin differed";
    EXPECT_EQ(fixture.model->settings().marginTop, 54);
    margins->presetButton(0)->click(); // Minimal
    // One signal from before plus four now, since all the margins move from 54 to 36.
    EXPECT_EQ(changes.count(), 5);
    // row.margin is a pointer to a member of ExportSettings, so one loop can check the four fields
    // through the rows that edit them.
    for (const MarginsSection::Row &row : margins->rows())
        EXPECT_EQ(fixture.model->settings().*row.margin, 36);

    // A drag holds the preview back until release, then asks for one.
    fixture.model->cancelPreview();
    // The edits above may have left a preview pending. It was cancelled first so that the next
    // checks speak only of the drag.
    Q_EMIT top.slider->sliderPressed();
    EXPECT_TRUE(fixture.model->isEditingSettings());
    // Each step of the drag reaches the model at once; only the preview waits.
    top.slider->setValue(90);
    top.slider->setValue(91);
    EXPECT_EQ(fixture.model->settings().marginTop, 91);
    EXPECT_FALSE(fixture.model->hasPendingPreview());
    Q_EMIT top.slider->sliderReleased();
    EXPECT_FALSE(fixture.model->isEditingSettings());
    EXPECT_TRUE(fixture.model->hasPendingPreview());
}

TEST(ExportSettingsPanel, appearanceShowsSwatchesAndTheTruncatedPercent)
{
    ExportSettings settings = ExportSettings::defaults();
    // A valid colour outside the presets: the picker has nothing to select, but the swatch must
    // still show it.
    settings.pdfOptions.textColorOverride = QStringLiteral("#abcdef");
    PanelFixture fixture(settings);
    AppearanceSection *look = fixture.panel->appearance();
    EXPECT_EQ(look->colorPicker(ColorField::text)->currentIndex(), -1) << "no preset matches";
    EXPECT_EQ(look->swatch(ColorField::text)->color(), QColor(0xab, 0xcd, 0xef)) << "the colour the page gets";
    EXPECT_EQ(look->colorPicker(ColorField::background)->currentText(), QStringLiteral("Theme Default"));
    EXPECT_EQ(look->fontSizeLabel()->text(), QStringLiteral("85%"));

    QComboBox *background = look->colorPicker(ColorField::background);
    Q_EMIT background->activated(4); // Sepia
    EXPECT_EQ(fixture.model->settings().pdfOptions.backgroundColorOverride, QStringLiteral("#F4ECD8"));
    EXPECT_EQ(look->swatch(ColorField::background)->color(), QColor(0xf4, 0xec, 0xd8));
    Q_EMIT background->activated(0);
    // Choosing the theme default removes the override instead of storing the theme's present
    // colour.
    EXPECT_EQ(fixture.model->settings().pdfOptions.backgroundColorOverride, std::nullopt);

    // The ends of the slider map to the limits of the scale, 1.5 and 0.7.
    look->fontSizeSlider()->setValue(look->fontSizeSlider()->maximum());
    EXPECT_EQ(fixture.model->settings().pdfOptions.fontSizeScale, 1.5);
    EXPECT_EQ(look->fontSizeLabel()->text(), QStringLiteral("150%"));
    look->fontSizeSlider()->setValue(look->fontSizeSlider()->minimum());
    EXPECT_EQ(look->fontSizeLabel()->text(), QStringLiteral("70%"));

    // Sending activated() does not move the picker by itself, so the text checked below shows that
    // it was updated after the choice was handled.
    Q_EMIT look->fontPicker()->activated(3);
    EXPECT_EQ(fixture.model->settings().pdfOptions.fontFamilyOverride, ExportFontFamily::serif);
    EXPECT_EQ(look->fontPicker()->currentText(), QStringLiteral("Serif"));
}

TEST(ExportSettingsPanel, optionsFollowTheFormatAndPagination)
{
    PanelFixture fixture;
    OptionsSection *options = fixture.panel->options();
    EXPECT_TRUE(options->paginatedToggle()->isVisible());
    EXPECT_FALSE(options->paginationTip()->isVisible());
    EXPECT_TRUE(options->pageNumberOptions()->isVisible()) << "page numbers start on";

    options->paginatedToggle()->click();
    EXPECT_FALSE(fixture.model->settings().pdfOptions.paginated);
    EXPECT_TRUE(options->paginationTip()->isVisible());
    EXPECT_FALSE(options->pageNumbersToggle()->isVisible());
    EXPECT_EQ(fixture.panel->pageRange()->estimate()->text(), QStringLiteral("Continuous (1 page)"));
    options->paginatedToggle()->click();

    // The number starts at 1, so the clicks try to go below it and must have no effect.
    for (int i = 0; i < 3; ++i)
        options->startStepper()->downButton()->click();
    EXPECT_EQ(fixture.model->settings().pageNumbers.startNumber, 1);
    options->startStepper()->upButton()->click();
    EXPECT_EQ(fixture.model->settings().pageNumbers.startNumber, 2);
    EXPECT_EQ(options->findChild<QLabel *>(QStringLiteral("startNumber"))->text(), QStringLiteral("2"));

    // Pagination and page range apply to PDF only. The remember switch and the reset button apply
    // to all formats and must not disappear with them.
    for (ExportFormat format : {ExportFormat::docx, ExportFormat::html}) {
        fixture.model->setExportFormat(format);
        EXPECT_FALSE(options->paginatedToggle()->isVisible());
        EXPECT_TRUE(options->rememberToggle()->isVisible());
        EXPECT_TRUE(options->resetButton()->isVisible());
        EXPECT_FALSE(fixture.panel->pageRange()->isVisible());
    }
    fixture.model->setExportFormat(ExportFormat::pdf);
    EXPECT_TRUE(fixture.panel->pageRange()->isVisible());
}

TEST(ExportSettingsPanel, resetRestoresTheDefaultsAndForgetsTheStoredSettings)
{
    // The values differ from the defaults in what the reset restores and also in what it must
    // leave alone, the page range and the custom size.
    ExportSettings settings = ExportSettings::defaults();
    settings.paperSize = PaperSize::a4;
    settings.orientation = PageOrientation::landscape;
    settings.marginLeft = 10;
    settings.pdfOptions.fontSizeScale = 1.2;
    settings.pdfOptions.backgroundColorOverride = QStringLiteral("#000000");
    settings.pageNumbers.startNumber = 5;
    settings.pageRange = QStringLiteral("1-2");
    settings.customPaperWidth = 100;
    PanelFixture fixture(settings);
    fixture.model->setRememberSettings(true);
    // Stores the settings first; otherwise the checks that the keys are gone would pass without
    // the reset doing anything.
    fixture.model->persistSettings();

    // The defaults are those of the settings window's Export page.
    fixture.defaults->setValue(QStringLiteral("defaultPaperSize"), QStringLiteral("a5"));
    // Changed after the panel was built, so the reset must read the defaults when it is clicked,
    // not keep a copy from the start.
    fixture.defaults->setValue(QStringLiteral("includePageNumbers"), false);

    QSignalSpy changes(fixture.model.get(), &PDFPreviewViewModel::settingsChanged);
    fixture.panel->options()->resetButton()->click();
    // The writes are paper size, orientation, four margins, PDF options and page numbers. Font
    // scale and background go in one write, and so do the page number switch and the start number,
    // so 8 - 3 = 5 signals remain.
    EXPECT_EQ(changes.count(), 5) << "eight writes; three margins were at their default already";
    const ExportSettings &reset = fixture.model->settings();
    EXPECT_EQ(reset.paperSize, PaperSize::a5);
    EXPECT_EQ(reset.orientation, PageOrientation::portrait);
    EXPECT_EQ(reset.marginLeft, 54);
    EXPECT_EQ(reset.pdfOptions, PDFExportOptions());
    EXPECT_FALSE(reset.pageNumbers.enabled);
    EXPECT_EQ(reset.pageNumbers.startNumber, 1);
    EXPECT_EQ(reset.pageRange, QStringLiteral("1-2")) << "the reset leaves the range";
    EXPECT_EQ(reset.customPaperWidth, 100.0);
    EXPECT_FALSE(fixture.model->rememberSettings());
    // The keys must be removed, not set to false or to default values.
    EXPECT_FALSE(fixture.defaults->contains(QStringLiteral("exportSettings")));
    EXPECT_FALSE(fixture.defaults->contains(QStringLiteral("rememberExportSettings")));
    EXPECT_FALSE(fixture.panel->options()->rememberToggle()->isChecked());
    EXPECT_EQ(fixture.panel->appearance()->fontSizeLabel()->text(), QStringLiteral("85%"));
    EXPECT_FALSE(fixture.panel->options()->pageNumberOptions()->isVisible());
}

TEST(ExportSettingsPanel, pageRangeAndIssues)
{
    PanelFixture fixture;
    PageRangeSection *range = fixture.panel->pageRange();
    EXPECT_EQ(range->estimate()->text(), QStringLiteral("7 pages")) << "the analysis before any preview";
    EXPECT_FALSE(range->issueList()->isVisible());

    // Real key presses with no Return at the end: the range is written as it is typed, unlike
    // margins and sizes, which wait for editingFinished().
    QTest::keyClicks(range->rangeField(), QStringLiteral("2-4"));
    EXPECT_EQ(fixture.model->settings().pageRange, QStringLiteral("2-4"));
    range->rangeField()->clear();
    // An emptied field means no range, not a range with empty text.
    EXPECT_EQ(fixture.model->settings().pageRange, std::nullopt);

    fixture.model->generatePreview();
    ASSERT_TRUE(waitUntil([&] { return !fixture.model->isGenerating(); }));
    // The page count of the finished preview replaces the estimate of 7.
    EXPECT_EQ(range->estimate()->text(), QStringLiteral("3 pages"));
}

TEST(ExportSettingsPanel, theIssueListShowsThreeAndCountsTheRest)
{
    // Three is the largest count without a remainder line, and five needs one.
    for (int count : {3, 5}) {
        PanelFixture fixture;
        auto analysis = std::make_unique<ContentAnalysis>();
        QList<ContentIssue> issues;
        for (int i = 0; i < count; ++i)
            issues.append(issue(ContentIssueType::longHeading, ContentIssueSeverity::info, QStringLiteral("issue %1").arg(i)));
        // The analysis arrives as the model publishes it.
        struct Analyzer : ContentAnalyzing
        {
            QList<ContentIssue> issues;
            // Ignores the document and the settings, so the list depends only on the issues given
            // to it.
            ContentAnalysis analyze(const MarkdownAST &, const ExportSettings &) const override
            {
                ContentAnalysis found;
                found.issues = issues;
                return found;
            }
        };
        auto analyzer = std::make_unique<Analyzer>();
        // Filled before the analyzer is moved into the collaborators, after which this pointer is
        // empty.
        analyzer->issues = issues;
        PDFPreviewViewModel::Collaborators collaborators;
        collaborators.htmlRenderer = std::make_shared<FakeRenderer>();
        collaborators.pdfExporter = std::make_unique<FakePDFExporter>();
        collaborators.docxGenerator = std::make_unique<FakeDOCXGenerator>();
        collaborators.contentAnalyzer = std::move(analyzer);
        PDFPreviewViewModel model(ExportSettings::defaults(), {}, {}, QStringLiteral("Notes"), std::move(collaborators),
                                  *fixture.defaults);
        ExportSettingsPanel panel(model, *fixture.defaults);
        panel.show();
        QWidget *list = panel.pageRange()->issueList();
        // No events are processed between building the model and this check, so the analysis has
        // to be there when the panel is built.
        EXPECT_TRUE(list->isVisible());
        const QList<QLabel *> texts = list->findChildren<QLabel *>(QStringLiteral("issueText"));
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[0]->text(), QStringLiteral("issue 0"));
        // With three issues the label must not exist at all, rather than be hidden or empty, so
        // findChild() returns null.
        QLabel *more = list->findChild<QLabel *>(QStringLiteral("moreIssues"));
        if (count == 3)
            EXPECT_FALSE(more);
        else
            EXPECT_EQ(more->text(), QStringLiteral("+ 2 more"));
    }
}

TEST(ExportSettingsPanel, theLandscapeHintSwitchesOnlyTheOrientation)
{
    struct Analyzer : ContentAnalyzing
    {
        ContentAnalysis analyze(const MarkdownAST &, const ExportSettings &) const override
        {
            ContentAnalysis found;
            // Both issues call for landscape, so the single text below also shows that only one
            // hint appears at a time.
            found.issues = {issue(ContentIssueType::longCodeLine), issue(ContentIssueType::wideTable)};
            return found;
        }
    };
    ModelFixture fixture;
    PDFPreviewViewModel::Collaborators collaborators;
    collaborators.htmlRenderer = std::make_shared<FakeRenderer>();
    collaborators.pdfExporter = std::make_unique<FakePDFExporter>();
    collaborators.docxGenerator = std::make_unique<FakeDOCXGenerator>();
    collaborators.contentAnalyzer = std::make_unique<Analyzer>();
    // The margin of 20 is not the default, so a switch that reset other settings would fail the
    // comparison at the end.
    PDFPreviewViewModel model(withMargin(20), {}, {}, QStringLiteral("Notes"), std::move(collaborators),
                              *fixture.defaults);
    ExportSettingsPanel panel(model, *fixture.defaults);
    panel.show();
    auto *text = panel.findChild<QLabel *>(QStringLiteral("landscapeHintText"));
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Long code lines detected - may wrap poorly"));
    ExportSettings before = model.settings();
    panel.findChild<QPushButton *>(QStringLiteral("switchToLandscape"))->click();
    // Only the orientation is changed in the copy taken before the click, so comparing the whole
    // settings catches a change to another field.
    before.orientation = PageOrientation::landscape;
    EXPECT_EQ(model.settings(), before);
    // The label is hidden and not deleted, so the pointer found earlier can still be used.
    EXPECT_FALSE(text->isVisible());
}
