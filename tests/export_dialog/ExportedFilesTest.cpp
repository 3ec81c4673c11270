// The files both export roads write (the window's Export commands and the
// export dialog), read back as a user's other programs read them.

#include "../export/ExportedFileChecks.h"

#include "QStringPrinter.h"
#include "TestSupport.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/ContentAnalyzing.h"
#include "export/DOCXGenerating.h"
#include "export/PDFExporting.h"
#include "export_dialog/ExportPreviewPreparation.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentExports.h"
#include "preview/DocumentViewModel.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A note in Arabic and Hebrew with inline and display formulas, amounts that
// are no formula, and a formula in a table cell and a list item.
const QString rightToLeftNote = QStringLiteral(
    "# ملاحظة تقنية\n\n"
    "المعادلة $u_t = \\alpha\\, u_{xx}$ تصف الحرارة.\n\n"
    "It costs $5 and $10 today.\n\n"
    "$$\nE = mc^2\n$$\n\n"
    "| עמודה | ערך |\n|---|---|\n| $x^2$ | שלום |\n\n"
    "- بند $y$\n");

using Files = std::map<ExportFormat, QByteArray>;

// HTML comes right after DOCX, so a single model goes through that switch in writtenByTheDialog;
// exportedByTheDialog has to allow for the preview it schedules.
const ExportFormat everyFormat[] = {ExportFormat::pdf, ExportFormat::docx, ExportFormat::html};

// What the window's three Export commands write.
Files writtenByTheWindow(const QString &text)
{
    // The directory and its files are removed when this goes out of scope, so the loop reads the
    // bytes into memory and hands back no paths.
    QTemporaryDir dir;
    DocumentViewModel model(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>());
    model.updateContent(text);
    QString chosen;
    // Takes the place of a save dialog: it holds `chosen` by reference and answers at once with
    // the path the loop last put there.
    model.exports().setSavePathChooser(
        [&](const DocumentExports::SaveRequest &, const DocumentExports::SaveAnswer &answer) { answer(chosen); });
    Files files;
    const std::pair<ExportFormat, void (DocumentViewModel::*)()> writes[] = {
        {ExportFormat::pdf, &DocumentViewModel::writePDF},
        {ExportFormat::docx, &DocumentViewModel::writeDOCX},
        {ExportFormat::html, &DocumentViewModel::writeHTML},
    };
    // One write runs to its end before the next begins, since the exports share `chosen` and the
    // model's exporting state.
    for (const auto &[format, write] : writes) {
        chosen = dir.filePath(QStringLiteral("out.") + toRaw(format));
        (model.*write)();
        EXPECT_TRUE(waitUntil([&] { return !model.isExporting(); }, 90000));
        QFile file(chosen);
        // On failure the model's own error is printed, and readAll() on the unopened file gives
        // empty bytes, which the test's isEmpty() check catches.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << model.exportError().value_or(QString()).toStdString();
        files[format] = file.readAll();
    }
    return files;
}

// The export dialog's model as the window opens it on `text`.
std::shared_ptr<PDFPreviewViewModel> dialogModel(const QString &text, UserDefaults &defaults,
                                                 const DocumentTheme &theme = {})
{
    ExportPreviewPreparation::DocumentSnapshot snapshot{text, {}, theme, ExportSettings::defaults(),
                                                         QStringLiteral("Note")};
    return ExportPreviewPreparation::buildModel(snapshot, MarkdownParser().parse(text),
                                                ExportPreviewPreparation::makeCollaborators({}, defaults), defaults);
}

// What the dialog's Export writes in `format` (empty when it failed).
QByteArray exportedByTheDialog(PDFPreviewViewModel &model, ExportFormat format)
{
    QObject context;
    model.setExportFormat(format);
    // Stays empty until the reply arrives, which tells no answer within 90 seconds from an answer
    // that is an error.
    std::optional<ExportResult> result;
    model.exportData(ExportReply(&context, [&](const ExportResult &r) { result = r; }));
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 90000));
    // Switching the format can schedule a preview, as going from DOCX to HTML does. It is dropped
    // here so that it cannot run beside the next export.
    model.cancelPreview();
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so compiles
    // only in functions returning void.
    EXPECT_TRUE(result && result->hasBytes()) << toRaw(format).toStdString();
    return result && result->hasBytes() ? result->bytes() : QByteArray();
}

Files writtenByTheDialog(const QString &text, UserDefaults &defaults)
{
    const auto model = dialogModel(text, defaults);
    Files files;
    for (const ExportFormat format : everyFormat)
        files[format] = exportedByTheDialog(*model, format);
    return files;
}

QStringList markersIn(ExportFormat format, const QByteArray &bytes)
{
    // PDF and DOCX need their own readers to get at the text; HTML bytes are text already, so that
    // case leaves the switch and is decoded as UTF-8 below.
    switch (format) {
    case ExportFormat::pdf: return internalMarkersInPdf(bytes);
    case ExportFormat::docx: return internalMarkersInDocx(bytes);
    case ExportFormat::html: break;
    }
    return internalMarkers(QString::fromUtf8(bytes), QStringLiteral("page"));
}

} // namespace

TEST(ExportedFiles, bothRoadsWriteTheNoteRightToLeftWithoutInternalMarks)
{
    QTemporaryDir settingsDir;
    // The dialog takes its direction from this separate file and the window from
    // UserDefaults::standard(), so the setting goes into both.
    UserDefaults dialogDefaults(settingsDir.filePath(QStringLiteral("settings.ini")));
    dialogDefaults.setValue(QStringLiteral("textDirection"), QStringLiteral("rtl"));
    UserDefaults::standard().setValue(QStringLiteral("textDirection"), QStringLiteral("rtl"));
    const std::pair<const char *, Files> roads[] = {
        {"window", writtenByTheWindow(rightToLeftNote)},
        {"dialog", writtenByTheDialog(rightToLeftNote, dialogDefaults)},
    };
    // The standard defaults are shared by the whole process. The key is removed before the
    // assertions, because a failed ASSERT would leave the test and later tests would inherit
    // right-to-left.
    UserDefaults::standard().remove(QStringLiteral("textDirection"));

    for (const auto &[road, files] : roads) {
        SCOPED_TRACE(road);
        for (const auto &[format, bytes] : files) {
            SCOPED_TRACE(toRaw(format).toStdString());
            ASSERT_FALSE(bytes.isEmpty());
            EXPECT_EQ(markersIn(format, bytes), QStringList());
        }
        const QByteArray document = unzip(files.at(ExportFormat::docx)).parts.value(QStringLiteral("word/document.xml"));
        // Counts only paragraphs whose properties open with the bidi element. Three is a lower
        // bound, not the exact number for this note.
        EXPECT_GE(document.count("<w:pPr><w:bidi/>"), 3) << "right-to-left paragraphs";
        EXPECT_TRUE(document.contains("<w:bidiVisual/>")) << "a right-to-left table";
        // Joined with a bar, so an amount split over two runs would read `$5 and |$10` and not be
        // found.
        const QString runs = runTexts(document).join(QLatin1Char('|'));
        EXPECT_TRUE(runs.contains(QStringLiteral("$u_t = \\alpha\\, u_{xx}$"))) << "the formula as written";
        EXPECT_TRUE(runs.contains(QStringLiteral("$5 and $10"))) << "amounts as written";
        EXPECT_TRUE(files.at(ExportFormat::html).contains("dir=\"rtl\""));
    }
}

TEST(ExportedFiles, theDialogsPagesAreTheWindowsThemeToTheirCorners)
{
    QTemporaryDir settingsDir;
    UserDefaults defaults(settingsDir.filePath(QStringLiteral("settings.ini")));
    const DocumentTheme sepia = ThemeManager::shared().themeOrDefault(QStringLiteral("sepia"));
    const QColor paper = QColor::fromString(sepia.backgroundColor);
    const auto model = dialogModel(QStringLiteral("# Letter\n\nDear reader, a short page.\n"), defaults, sepia);
    EXPECT_EQ(model->settings().themeId, sepia.id);

    model->generatePreview();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }, 90000));
    ASSERT_FALSE(model->thumbnails().isEmpty()) << model->errorMessage().value_or(QString()).toStdString();
    // Pixel (1, 1) lies in the page margin, so it has the paper colour only if the background is
    // painted out to the edge.
    EXPECT_EQ(model->thumbnails().first().pixelColor(1, 1).rgb(), paper.rgb()) << "the thumbnail's margin";

    OpenedTestPdf pdf(exportedByTheDialog(*model, ExportFormat::pdf));
    ASSERT_EQ(pdf.pageCount(), 1);
    const QSizeF size = pdf.pageSize(0);
    // One point in from the top left and two in from the bottom right: on a 612 by 792 page, (1,
    // 1) and (610, 790).
    for (const QPointF corner : {QPointF(1, 1), QPointF(size.width() - 2, size.height() - 2)})
        EXPECT_EQ(pdf.pixelAt(0, corner).rgb(), paper.rgb()) << corner.x() << "," << corner.y();
}

TEST(ExportedFiles, theDialogsHTMLKeepsThePageMarginsInABrowser)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    const auto model = dialogModel(QStringLiteral("# Letter\n\nDear reader, a short page.\n"), defaults);
    const ExportSettings settings = model->settings();
    const QString path = dir.filePath(QStringLiteral("letter.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exportedByTheDialog(*model, ExportFormat::html));
    file.close();

    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(800, 600);
    view.show();
    bool loaded = false;
    // Connected before load() so the signal cannot be missed. A failed load leaves `loaded` false
    // and shows up as the wait running out.
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    view.load(QUrl::fromLocalFile(path));
    // A fresh profile starts its own page process: on a busy machine that alone
    // can take most of a minute.
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 180000));
    std::optional<QVariant> box;
    // The heading is a block box as wide as the text column, so its distances to the window's
    // edges show the margins. `r.right` counts from the left edge: in an 800-pixel window a right
    // edge at 728 leaves 72.
    view.page()->runJavaScript(QStringLiteral("(function () { var r = document.querySelector('h1').getBoundingClientRect();"
                                              " return [r.left, r.top, window.innerWidth - r.right]; })()"),
                               [&](const QVariant &value) { box = value; });
    ASSERT_TRUE(waitUntil([&] { return box.has_value(); }, 20000));
    const QVariantList edges = box->toList();
    ASSERT_EQ(edges.size(), 3);
    EXPECT_NEAR(edges[0].toDouble(), settings.marginLeft, 1) << "the left margin";
    // Only a lower bound, since the heading may add space of its own above the page margin.
    EXPECT_GE(edges[1].toDouble(), settings.marginTop) << "the top margin";
    EXPECT_NEAR(edges[2].toDouble(), settings.marginRight, 1) << "the right margin";
}
