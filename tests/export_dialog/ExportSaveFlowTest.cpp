/*
 * Runs exports from performExport() to their final state and checks what comes out: the recorded
 * states, the save requests, the file on disk and the texts shown to the user. FlowFixture
 * replaces the save panel with a chooser that answers at once from chosenPath, so a test sets the
 * path and format first, starts the export, and reads results only after ended() returns true. The
 * table tests need no flow; they call the message, label and file name functions directly.
 */
#include "ExportDialogFakes.h"

#include "TestSupport.h"
#include "export/settings/ExportSettingsJSON.h"
#include "export_dialog/ExportSaveFlow.h"
#include "export_dialog/ExportState.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct FlowFixture : ModelFixture
{
    FlowFixture()
    {
        model = make();
        flow = std::make_unique<ExportSaveFlow>(model, *defaults);
        flow->setSaveDelayMs(0);
        // The state is read while the signal is being delivered, so the list holds one entry per
        // signal in the order sent, including states that last only a moment.
        QObject::connect(flow.get(), &ExportSaveFlow::stateChanged, [this] { states.append(flow->state()); });
        // The answer is given before the chooser returns. chosenPath is read at the time of the
        // call, which lets a test set it after the fixture is built.
        flow->setSavePathChooser([this](const ExportSaveFlow::SaveRequest &request, DocumentExports::SaveAnswer answer) {
            requests.append(request);
            answer(chosenPath);
        });
    }
    // An idle flow is not busy either, so this means "finished" only when called after
    // performExport().
    bool ended()
    {
        return waitUntil([this] { return !flow->state().isBusy(); });
    }

    std::shared_ptr<PDFPreviewViewModel> model;
    std::unique_ptr<ExportSaveFlow> flow;
    QList<ExportState> states;
    QList<ExportSaveFlow::SaveRequest> requests;
    // Left empty, it stands for a panel closed without a choice.
    QString chosenPath;
};

} // namespace

TEST(ExportSaveFlow, aDocxExportRunsThroughItsStatesAndWritesTheFile)
{
    FlowFixture fixture;
    fixture.chosenPath = fixture.dir.filePath(QStringLiteral("Notes.docx"));
    fixture.model->setExportFormat(ExportFormat::docx);
    fixture.flow->performExport();
    ASSERT_TRUE(fixture.ended());

    // The whole list is compared, so a repeated, missing or reordered state fails the test, not
    // just a wrong final one.
    const QList<ExportState> expected = {ExportState::preparing(), ExportState::generating(0.3),
                                         ExportState::generating(0.8), ExportState::saving(),
                                         ExportState::success(fixture.chosenPath)};
    EXPECT_EQ(fixture.states, expected);
    // Stops the test here if no request arrived, since the next lines index the first entry.
    ASSERT_EQ(fixture.requests.size(), 1);
    EXPECT_EQ(fixture.requests[0].fileName, QStringLiteral("Notes.docx"));
    EXPECT_EQ(fixture.requests[0].message, QStringLiteral("Choose a location to save your Word Document"));
    QFile written(fixture.dir.filePath(QStringLiteral("Notes.docx")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("DOCX bytes"));
}

TEST(ExportSaveFlow, failuresEndInTheirTexts)
{
    struct Case
    {
        const char *name;
        // Runs on a finished fixture just before the export starts, so it can break one part and
        // leave the rest working.
        std::function<void(FlowFixture &)> arrange;
        QString message;
    };
    // An empty chooser function is how the flow learns that there is no window to show a panel in;
    // the second case makes the renderer fail before there is anything to save.
    const Case cases[] = {
        {"no window", [](FlowFixture &f) { f.flow->setSavePathChooser({}); },
         QStringLiteral("Unable to show save dialog. Please try again.")},
        {"contents failed", [](FlowFixture &f) { f.renderer->fail = true; },
         QStringLiteral("The page could not be rendered.")},
    };
    for (const Case &c : cases) {
        FlowFixture fixture;
        fixture.chosenPath = fixture.dir.filePath(QStringLiteral("Notes.pdf"));
        c.arrange(fixture);
        fixture.flow->performExport();
        ASSERT_TRUE(fixture.ended()) << c.name;
        EXPECT_EQ(fixture.flow->state(), ExportState::failed(c.message)) << c.name;
    }

    // The parent folders do not exist, so the failure comes from the write, after a path was
    // chosen. Only the start of the message is compared, because the rest is the reason reported
    // for the failed write.
    FlowFixture fixture;
    fixture.chosenPath = fixture.dir.filePath(QStringLiteral("missing/folder/Notes.pdf"));
    fixture.flow->performExport();
    ASSERT_TRUE(fixture.ended());
    EXPECT_TRUE(fixture.flow->state().message.startsWith(QStringLiteral("Failed to save file: ")))
        << fixture.flow->state().message.toStdString();
    // Try Again.
    fixture.flow->setState(ExportState::idle());
    // The same flow is used again, which shows that a failed export leaves nothing behind that
    // would block the next one.
    fixture.chosenPath = fixture.dir.filePath(QStringLiteral("Notes.pdf"));
    fixture.flow->performExport();
    ASSERT_TRUE(fixture.ended());
    EXPECT_EQ(fixture.flow->state().kind, ExportState::Kind::success);
}

TEST(ExportSaveFlow, failureMessagesByError)
{
    struct Case
    {
        ExportFailure failure;
        QString text;
    };
    // Three error types go through one function. EROFS, ENOSPC and EACCES have their own
    // sentences, so the placeholder "x" must not appear; EIO has none, so the error's own message
    // is passed on unchanged.
    const Case cases[] = {
        {ExportFileError{ExportFileError::Kind::noWindow, {}},
         QStringLiteral("Unable to show save dialog. Please try again.")},
        {ExportFileError{ExportFileError::Kind::cancelled, {}}, QStringLiteral("Export was cancelled.")},
        {ExportFileError{ExportFileError::Kind::writeFailed, QStringLiteral("Disk full.")},
         QStringLiteral("Failed to save file: Disk full.")},
        {PlatformFileError{EROFS, QStringLiteral("x")}, QStringLiteral("The selected location is read-only.")},
        {PlatformFileError{ENOSPC, QStringLiteral("x")}, QStringLiteral("Not enough disk space to save the file.")},
        {PlatformFileError{EACCES, QStringLiteral("x")},
         QStringLiteral("Permission denied. Please choose a different location.")},
        {PlatformFileError{EIO, QStringLiteral("Input/output error")}, QStringLiteral("Input/output error")},
        {ExportError::exportFailed(QStringLiteral("The page could not be rendered.")),
         QStringLiteral("The page could not be rendered.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exportFailureMessage(c.failure), c.text);
    // Both error types have a cancelled kind and both must count, while a missing window is a real
    // failure.
    EXPECT_TRUE(isCancellation(ExportError(ExportError::Kind::cancelled)));
    EXPECT_TRUE(isCancellation(ExportFileError{ExportFileError::Kind::cancelled, {}}));
    EXPECT_FALSE(isCancellation(ExportFileError{ExportFileError::Kind::noWindow, {}}));
}

// chosenPath is never set, so the chooser answers with an empty path. That must count as a
// cancellation: one request, no file and no failed state.
TEST(ExportSaveFlow, closingTheSavePanelReturnsQuietlyToIdle)
{
    FlowFixture fixture;
    fixture.flow->performExport();
    ASSERT_TRUE(fixture.ended());
    EXPECT_EQ(fixture.requests.size(), 1) << "the panel was shown";
    EXPECT_EQ(fixture.flow->state(), ExportState::idle()) << "no failure card";
    EXPECT_TRUE(QDir(fixture.dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST(ExportSaveFlow, progressTextsAndButtonLabels)
{
    struct Case
    {
        ExportState state;
        ExportFormat format;
        QString text;
    };
    // Percentages are cut, not rounded: 0.999 gives 99%, so 100% is not shown early. Yet 0.29 *
    // 100 is slightly below 29 in floating point, and a bare cast to int would show 28%. Idle has
    // no text at all.
    const Case cases[] = {
        {ExportState::generating(0.3), ExportFormat::docx, QStringLiteral("Generating Word Document... 30%")},
        {ExportState::generating(0.8), ExportFormat::pdf, QStringLiteral("Generating PDF Document... 80%")},
        {ExportState::generating(0.999), ExportFormat::html, QStringLiteral("Generating HTML File... 99%")},
        {ExportState::generating(0.29), ExportFormat::pdf, QStringLiteral("Generating PDF Document... 29%")},
        {ExportState::saving(), ExportFormat::pdf, QStringLiteral("Saving file...")},
        {ExportState::preparing(), ExportFormat::pdf, QStringLiteral("Preparing document...")},
        {ExportState::idle(), ExportFormat::pdf, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportWords::progressText(c.state, c.format), c.text);
    EXPECT_EQ(ExportWords::exportButtonLabel(ExportFormat::docx), QStringLiteral("Export .docx"));
    EXPECT_EQ(ExportWords::busyButtonLabel(ExportState::saving()), QStringLiteral("Saving..."));
}

TEST(ExportSaveFlow, proposedNamesAreSafeFileNames)
{
    struct Case
    {
        QString suggested;
        ExportFormat format;
        QString name;
    };
    // Path separators, leading dots and control characters are dropped, while inner dots and
    // spaces stay: "../../etc/passwd" becomes "etcpasswd", but "Q3 report.v2" keeps its dot. If
    // nothing is left, the name is "Untitled". The extension follows the format, even after a name
    // that already contains a dot.
    const Case cases[] = {
        {QStringLiteral("Notes"), ExportFormat::docx, QStringLiteral("Notes.docx")},
        {QStringLiteral("Q3 report.v2"), ExportFormat::pdf, QStringLiteral("Q3 report.v2.pdf")},
        {QStringLiteral("../../etc/passwd"), ExportFormat::pdf, QStringLiteral("etcpasswd.pdf")},
        {QStringLiteral(".hidden"), ExportFormat::html, QStringLiteral("hidden.html")},
        {QStringLiteral("a\nb\tc"), ExportFormat::pdf, QStringLiteral("abc.pdf")},
        {QStringLiteral("..."), ExportFormat::pdf, QStringLiteral("Untitled.pdf")},
        {QString(), ExportFormat::pdf, QStringLiteral("Untitled.pdf")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportWords::proposedFileName(c.suggested, c.format), c.name) << c.suggested.toStdString();
}

TEST(ExportSaveFlow, cancellingWhileTheContentsAreMadeStopsThemAndShowsNoPanel)
{
    // Destroying the flow must stop the work just as cancelExport() does; only the second leaves a
    // state to check.
    for (bool destroy : {false, true}) {
        FlowFixture fixture;
        fixture.chosenPath = fixture.dir.filePath(QStringLiteral("Notes.docx"));
        fixture.model->setExportFormat(ExportFormat::docx);
        // The fake generator keeps its reply instead of answering, which freezes the export while
        // its contents are being made.
        fixture.docx->holdReplies = true;
        fixture.flow->performExport();
        ASSERT_EQ(fixture.docx->held.size(), 1);
        EXPECT_TRUE(fixture.flow->canCancelExport());
        if (destroy) {
            fixture.flow.reset();
        } else {
            fixture.flow->cancelExport();
            EXPECT_EQ(fixture.flow->state(), ExportState::idle());
        }
        EXPECT_TRUE(fixture.docx->held.first().isCancelled());
        // A result that arrives after the cancellation must be ignored, even when the flow that
        // asked for it is gone.
        fixture.docx->held.first().deliver(QByteArray("late"));
        // Two rounds, so that a queued call which posts another one would also get its chance to
        // open the panel or write the file.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(fixture.requests.isEmpty()) << "destroyed: " << destroy;
        EXPECT_FALSE(QFile::exists(fixture.chosenPath));
    }
}

TEST(ExportSaveFlow, exportStoresTheRememberFlagAndApplyTurnsRememberingOn)
{
    FlowFixture fixture;
    fixture.chosenPath = fixture.dir.filePath(QStringLiteral("Notes.pdf"));
    // The stored margin (5) and the model's (70) differ, so the later checks can tell which of the
    // two is in the store.
    fixture.defaults->setValue(QStringLiteral("exportSettings"), encodeExportSettings(withMargin(5)));
    fixture.model->setSettings(withMargin(70));
    fixture.flow->performExport();
    ASSERT_TRUE(fixture.ended());
    // The fallback is the opposite of the expected value, so this passes only if the export really
    // wrote the flag. The check after applying does the same with false.
    EXPECT_FALSE(fixture.defaults->boolValue(QStringLiteral("rememberExportSettings"), true));
    EXPECT_EQ(decodeExportSettings(fixture.defaults->value(QStringLiteral("exportSettings")).toByteArray())->marginTop,
              5) << "remembering off leaves the stored settings alone";

    std::optional<ExportSettings> applied;
    fixture.flow->setOnApply([&](const ExportSettings &settings) { applied = settings; });
    fixture.flow->applySettings();
    EXPECT_EQ(applied->marginTop, 70);
    EXPECT_TRUE(fixture.model->rememberSettings());
    EXPECT_TRUE(fixture.flow->showAppliedFeedback());
    EXPECT_TRUE(fixture.defaults->boolValue(QStringLiteral("rememberExportSettings"), false));
    EXPECT_EQ(decodeExportSettings(fixture.defaults->value(QStringLiteral("exportSettings")).toByteArray())->marginTop,
              70);
    // The feedback ends without another call, so the test waits for it instead of reading it once.
    EXPECT_TRUE(waitUntil([&] { return !fixture.flow->showAppliedFeedback(); }, 10000));
}
