/*
 * Drives the export dialog from the outside, through its buttons and keys, and reads back its
 * size, footer, result cards and save state. The sheet tests use a model over fakes, whose held
 * replies freeze an export halfway so that the state in between can be inspected. The host tests
 * open the dialog from a whole window with real rendering and read the written file back. Work
 * finishes through the event loop, so they wait for a condition before reading a result that comes
 * later.
 */
#include "ExportDialogFakes.h"

#include "../export/DocxTestSupport.h"
#include "ShownToolTip.h"
#include "TestSupport.h"
#include "export_dialog/ExportDialogHost.h"
#include "export_dialog/ExportPanelSections.h"
#include "export_dialog/ExportResultOverlay.h"
#include "export_dialog/ExportSettingsPanel.h"
#include "export_dialog/PdfPageImages.h"
#include "export_dialog/ExportSaveFlow.h"
#include "export_dialog/ExportSheetFooter.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"
#include "window/WindowSettings.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PDFExportPreviewSheet, widthFollowsTheFormatAndEscapeCancels)
{
    ModelFixture fixture;
    int cancels = 0;
    // The first callback is the cancel one, counted here to show that Escape reaches the owner
    // exactly once.
    PDFExportPreviewSheet sheet(fixture.make(), {[&] { ++cancels; }, {}}, *fixture.defaults);
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(900, 640));
    // How far the preview has come by now depends on timing, so pending, running and already
    // showing pages all pass.
    EXPECT_TRUE(sheet.model()->isGenerating() || sheet.model()->hasPendingPreview() || !sheet.model()->thumbnails().isEmpty())
        << "appearing starts the PDF preview";

    sheet.formatButton(int(ExportFormat::docx))->click();
    EXPECT_EQ(sheet.model()->exportFormat(), ExportFormat::docx);
    EXPECT_EQ(sheet.size(), QSize(480, 640));
    EXPECT_FALSE(sheet.findChild<QWidget *>(QStringLiteral("previewPanePlace"))->isVisible());
    EXPECT_EQ(sheet.footer()->exportButton()->text(), QStringLiteral("Export .docx"));
    sheet.formatButton(int(ExportFormat::html))->click();
    EXPECT_EQ(sheet.size(), QSize(480, 640));
    sheet.formatButton(int(ExportFormat::pdf))->click();
    // Returning to PDF must undo both effects of the other formats, the narrow width and the
    // hidden preview pane.
    EXPECT_EQ(sheet.size(), QSize(900, 640));
    EXPECT_TRUE(sheet.findChild<QWidget *>(QStringLiteral("previewPanePlace"))->isVisible());

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.model()->hasPendingPreview()) << "closing cancels the preview";
}

// Changing the format narrows or widens the dialog about its centre; its
// frame's top stays, so the picker stays under the pointer and a second click
// lands on the picker again.
TEST(PDFExportPreviewSheet, theDialogKeepsItsTopAndCentreAcrossFormats)
{
    ModelFixture fixture;
    PDFExportPreviewSheet sheet(fixture.make(), {[] {}, {}, {}}, *fixture.defaults);
    sheet.move(200, 150);
    sheet.show();
    // The window system may apply the move late. The starting frame is read only once the position
    // has arrived, since every later comparison is made against it.
    ASSERT_TRUE(waitUntil([&] { return sheet.isVisible() && sheet.frameGeometry().topLeft() == QPoint(200, 150); }))
        << sheet.frameGeometry().topLeft().x() << "," << sheet.frameGeometry().topLeft().y();
    const QRect start = sheet.frameGeometry();
    // Global coordinates are used because a button's position inside the dialog would not reveal
    // that the dialog itself has moved.
    const auto pickerAt = [&](ExportFormat format) {
        QAbstractButton *button = sheet.formatButton(int(format));
        return button->mapToGlobal(button->rect().center());
    };
    const QPoint pdfPicker = pickerAt(ExportFormat::pdf);

    // Two full rounds, ending on PDF, so that an offset left behind by one change would add up and
    // show in the final comparison.
    const ExportFormat steps[] = {ExportFormat::docx, ExportFormat::pdf, ExportFormat::docx, ExportFormat::pdf};
    for (const ExportFormat format : steps) {
        SCOPED_TRACE(int(format));
        QTest::mouseClick(sheet.formatButton(int(format)), Qt::LeftButton);
        const int width = format == ExportFormat::pdf ? PDFExportPreviewSheet::pdfSheetWidth
                                                      : PDFExportPreviewSheet::docxSheetWidth;
        ASSERT_TRUE(waitUntil([&] { return sheet.width() == width; }));
        // Lets events still queued after the resize run first, so a late move of the window is
        // part of what is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.frameGeometry().top(), start.top());
        // With the centre kept, going from 900 to 480 wide moves the left edge by half of 420,
        // which is 210. One pixel of slack allows for halving in whole pixels.
        EXPECT_LE(qAbs(sheet.frameGeometry().center().x() - start.center().x()), 1);
    }
    // Back at the first width no rounding slack is granted: the frame must match exactly, and so
    // must the point under the pointer.
    EXPECT_EQ(sheet.frameGeometry(), start);
    EXPECT_EQ(pickerAt(ExportFormat::pdf), pdfPicker);
}

TEST(PDFExportPreviewSheet, resultCardsEndTheDialogOrReturnToIdle)
{
    ModelFixture fixture;
    int cancels = 0;
    PDFExportPreviewSheet sheet(fixture.make(), {[&] { ++cancels; }, {}}, *fixture.defaults);
    sheet.show();
    // The 80 letters make the name too wide for the card, and the tags would vanish from the
    // tooltip if it were read as rich text.
    const QString longName = QStringLiteral("<b>Big <u>") + QString(80, QLatin1Char('x')) + QStringLiteral("-end.pdf");
    // Setting the state directly brings up the card without running an export, so no file of that
    // name has to exist.
    sheet.saveFlow()->setState(ExportState::success(QStringLiteral("/tmp/") + longName));
    ExportResultOverlay *card = sheet.resultOverlay();
    ASSERT_TRUE(card);
    auto *name = card->findChild<QLabel *>(QStringLiteral("resultFileName"));
    EXPECT_TRUE(name->text().contains(QChar(0x2026)));
    // The ending survives the shortening, so the file type stays readable.
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("-end.pdf")));
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), ExportResultOverlay::maxTextWidth);
    EXPECT_EQ(shownToolTip(name->toolTip()), longName);
    EXPECT_EQ(card->primaryButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(card->primaryButton()->isDefault());

    sheet.saveFlow()->setState(ExportState::failed(QStringLiteral("Export was cancelled.")));
    // The card is fetched again because a new state may bring a new card, and the earlier pointer
    // must not be relied on.
    card = sheet.resultOverlay();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("resultTitle"))->text(), QStringLiteral("Export Failed"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("resultMessage"))->text(), QStringLiteral("Export was cancelled."));
    card->primaryButton()->click(); // Try Again
    EXPECT_EQ(sheet.saveFlow()->state(), ExportState::idle());
    EXPECT_FALSE(sheet.resultOverlay());
    // The success card had taken over the default button. Back in idle it has to return to Export,
    // or Return would no longer start an export.
    EXPECT_TRUE(sheet.footer()->exportButton()->isDefault());

    sheet.saveFlow()->setState(ExportState::failed(QStringLiteral("Boom.")));
    sheet.resultOverlay()->secondaryButton()->click(); // Cancel
    // Try Again did not count as a cancel, so this is the first one.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(PDFExportPreviewSheet, showInFileManagerAsksTheOwnerAndCloses)
{
    ModelFixture fixture;
    int cancels = 0;
    QStringList revealed;
    // The third callback receives the path of the exported file. The cancel counter is there to
    // show that this way out closes the dialog without reporting a cancel.
    PDFExportPreviewSheet sheet(fixture.make(),
                                {[&] { ++cancels; }, {}, [&](const QString &path) { revealed << path; }},
                                *fixture.defaults);
    sheet.show();
    sheet.saveFlow()->setState(ExportState::success(QStringLiteral("/tmp/Ledger.docx")));
    ASSERT_TRUE(sheet.resultOverlay());
    EXPECT_EQ(sheet.resultOverlay()->secondaryButton()->text(), QStringLiteral("Show in File Manager"));
    sheet.resultOverlay()->secondaryButton()->click();
    EXPECT_EQ(revealed, QStringList{QStringLiteral("/tmp/Ledger.docx")});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(cancels, 0);
}

TEST(PDFExportPreviewSheet, footerFollowsTheExport)
{
    ModelFixture fixture;
    PDFExportPreviewSheet sheet(fixture.make(), {[] {}, {}, {}}, *fixture.defaults);
    // The exporter exists only after the fixture's make() has run, and the reply must be held
    // before show() starts the preview. The line therefore has to stand between the two.
    fixture.exporter->holdReplies = true;
    sheet.show();
    ExportSheetFooter *footer = sheet.footer();
    ASSERT_TRUE(waitUntil([&] { return sheet.model()->isGenerating(); }));
    EXPECT_FALSE(footer->exportButton()->isEnabled()) << "PDF waits for its preview";
    sheet.formatButton(int(ExportFormat::docx))->click();
    // A Word export does not need the PDF preview, whose reply is still held at this point.
    EXPECT_TRUE(footer->exportButton()->isEnabled());

    fixture.docx->holdReplies = true;
    footer->exportButton()->click();
    // The generator never answers, so the export stays at this step and the label can be read
    // without racing the finish.
    EXPECT_EQ(footer->progressLabel()->text(), QStringLiteral("Generating Word Document... 30%"));
    // The narrow Word dialog: the progress on a line of its own, every word
    // of it and every button whole, nothing drawn over anything else.
    QCoreApplication::processEvents();
    EXPECT_TRUE(footer->isProgressOnItsOwnLine());
    // Brings each widget into the footer's coordinates, since rectangles can only be compared when
    // they share an origin.
    const auto rectOf = [&](const QWidget *w) { return QRect(w->mapTo(footer, QPoint(0, 0)), w->size()); };
    const QLabel *progress = footer->progressLabel();
    EXPECT_GE(progress->width(), progress->fontMetrics().horizontalAdvance(progress->text()));
    EXPECT_LE(rectOf(progress).right(), footer->width());
    for (const QPushButton *button : {footer->cancelButton(), footer->applyButton(), footer->exportButton()}) {
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_FALSE(rectOf(button).intersects(rectOf(progress)));
        EXPECT_LE(rectOf(button).right(), footer->width());
    }
    EXPECT_FALSE(footer->applyButton()->isEnabled());
    EXPECT_FALSE(footer->exportButton()->isEnabled());
    EXPECT_TRUE(footer->cancelButton()->isEnabled()) << "Cancel stops the contents";
    // During an export the button stops the work and leaves the dialog open, in contrast to Escape
    // on an idle dialog, which closes it.
    footer->cancelButton()->click();
    EXPECT_EQ(sheet.saveFlow()->state(), ExportState::idle());
    EXPECT_TRUE(sheet.isVisible());

    footer->applyButton()->click();
    // isHidden() reads the label's own flag, so the result does not depend on whether its parents
    // are on screen.
    EXPECT_FALSE(footer->appliedFeedback()->isHidden());
}

TEST(ExportDialogHost, theWindowsExportOpensTheDialogAndWritesAWordFile)
{
    QTemporaryDir dir;
    MainWindowView window({{}, QStringLiteral("# Title\n\nSome *text* for the dialog.\n")}, WindowSettings{});
    auto *host = ExportDialogHost::install(window);
    window.resize(1100, 800);
    window.show();

    // The request raises the flag at once, while the sheet appears later through the event loop.
    // That is why the flag is checked directly and the sheet is waited for.
    window.viewModel()->requestPDFPreview();
    ASSERT_TRUE(window.viewModel()->showPDFPreviewSheet());
    ASSERT_TRUE(waitUntil([&] { return host->sheet() != nullptr; }, 20000));
    PDFExportPreviewSheet *sheet = host->sheet();
    EXPECT_FALSE(host->placeholder());
    // The name comes from the document's heading, and the save request further down adds the
    // extension to it.
    EXPECT_EQ(sheet->model()->suggestedFileName(), QStringLiteral("Title"));

    const QString path = dir.filePath(QStringLiteral("Title.docx"));
    QString proposed;
    // Stands in for the file dialog and answers immediately, so the export runs through without
    // anyone choosing a path.
    sheet->saveFlow()->setSavePathChooser(
        [&](const ExportSaveFlow::SaveRequest &request, DocumentExports::SaveAnswer answer) {
            proposed = request.fileName;
            answer(path);
        });
    sheet->formatButton(int(ExportFormat::docx))->click();
    // Return presses the default button, which is Export while the dialog is idle.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheet->saveFlow()->state().kind == ExportState::Kind::success; }, 30000))
        << sheet->saveFlow()->state().message.toStdString();
    EXPECT_EQ(proposed, QStringLiteral("Title.docx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A Word file is a zip package, so unpacking it and finding the main document part shows that
    // more than some bytes were written.
    const UnzippedPackage package = unzip(file.readAll());
    EXPECT_TRUE(package.ok);
    EXPECT_TRUE(package.parts.contains(QStringLiteral("word/document.xml")));

    // Try again from idle, then Escape closes the dialog and lowers the flag.
    sheet->saveFlow()->setState(ExportState::idle());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(window.viewModel()->showPDFPreviewSheet());
    // The flag falls at once, but the host lets go of the sheet and the model later, so both are
    // waited for before the dialog is opened again.
    ASSERT_TRUE(waitUntil([&] { return host->sheet() == nullptr && !host->model(); }));

    // Opening again builds a fresh model.
    window.viewModel()->requestPDFPreview();
    ASSERT_TRUE(waitUntil([&] { return host->sheet() != nullptr; }, 20000));
    // The earlier dialog was left on Word, so PDF here shows that the format was not carried over.
    EXPECT_EQ(host->sheet()->model()->exportFormat(), ExportFormat::pdf);
    // The other direction: lowering the flag from the window's side takes the sheet away without a
    // wait.
    window.viewModel()->setShowPDFPreviewSheet(false);
    EXPECT_FALSE(host->sheet());
}

TEST(ExportDialogHost, theSettingsPanelReachesThePreviewAndTheExportedPDF)
{
    QTemporaryDir dir;
    // Three short pages: every step below renders the whole document again,
    // so its size alone decides what the test costs.
    const QString text = QStringLiteral("# Long\n\nOne\n\n[pagebreak]\n\nTwo\n\n[pagebreak]\n\nThree\n");
    MainWindowView window({{}, text}, WindowSettings{});
    auto *host = ExportDialogHost::install(window);
    window.resize(1100, 800);
    window.show();
    window.viewModel()->requestPDFPreview();
    ASSERT_TRUE(waitUntil([&] { return host->sheet() != nullptr; }, 20000));
    PDFExportPreviewSheet *sheet = host->sheet();
    PDFPreviewViewModel *model = sheet->model();
    auto *panel = qobject_cast<ExportSettingsPanel *>(sheet->settingsPanel());
    ASSERT_TRUE(panel);
    // Both flags must be down. A preview may be pending without generating yet, and pages read in
    // that gap would still be those of the earlier settings.
    const auto settled = [&] {
        return waitUntil([&] { return !model->hasPendingPreview() && !model->isGenerating(); }, 90000);
    };
    ASSERT_TRUE(settled());
    ASSERT_GE(model->thumbnails().size(), 3) << model->errorMessage().value_or(QString()).toStdString();
    const QImage &portrait = model->thumbnails().first();
    EXPECT_LT(portrait.width(), portrait.height());

    // Landscape: the pages come back wider than high.
    QSignalSpy finished(model, &PDFPreviewViewModel::previewFinished);
    // The picker's second tool button is landscape, so this relies on the order in which the
    // buttons were created. The spy starts after the first preview has settled, which keeps that
    // one out of the counts below.
    panel->findChild<QWidget *>(QStringLiteral("orientationPicker"))->findChildren<QToolButton *>().at(1)->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GT(model->thumbnails().first().width(), model->thumbnails().first().height());

    // A preset writes four margins and costs one preview.
    panel->margins()->presetButton(2)->click();
    ASSERT_TRUE(settled());
    // One preview for landscape and one for the preset. A preview for each of the four margins
    // would have brought the count to 5.
    EXPECT_EQ(finished.count(), 2);

    // The reset goes back to portrait and the estimate follows the new pages.
    panel->options()->resetButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->settings().orientation, PageOrientation::portrait);
    EXPECT_EQ(panel->pageRange()->estimate()->text(),
              ExportPanelRules::estimateText(model->thumbnails().size(), true));

    // Two pages of the range, in the preview and in the file.
    QTest::keyClicks(panel->pageRange()->rangeField(), QStringLiteral("1-2"));
    // The keys arrive one at a time, so the field passes through "1" and "1-" on the way. Only the
    // settled state after the last key is checked.
    ASSERT_TRUE(settled());
    // "1-2" selects indices 0 and 1 out of the three pages.
    EXPECT_EQ(model->thumbnails().size(), 2);
    const QString path = dir.filePath(QStringLiteral("Long.pdf"));
    sheet->saveFlow()->setSavePathChooser(
        [&](const ExportSaveFlow::SaveRequest &, DocumentExports::SaveAnswer answer) { answer(path); });
    sheet->footer()->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->saveFlow()->state().kind == ExportState::Kind::success; }, 30000));
    // Counts the pages in the saved file itself, so the range is shown to reach the export and not
    // just the preview images.
    EXPECT_EQ(PdfPageImages::pageCount([&] {
                  QFile file(path);
                  file.open(QIODevice::ReadOnly);
                  return file.readAll();
              }()),
              2);
    window.viewModel()->setShowPDFPreviewSheet(false);
}
