/*
 * Takes an export from the button press through generating and the choice of a path to the written
 * file, publishing each stage as a state. Each export has its own Run object, shared by the
 * callbacks that wait for it, and m_run names the current one. A callback whose run is no longer
 * m_run does nothing, so late answers cannot disturb a cancelled or newer export. Success, failure
 * and cancelling all end in finish().
 */
#include "export_dialog/ExportSaveFlow.h"

#include "export/ExportFileWriter.h"
#include "export/settings/ExportSettingsManager.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/ProcessActivity.h"

#include <QPointer>
#include <QTimer>

// One export from Export to its end. The activity keeps the computer awake
// for exactly as long as the run lives.
struct ExportSaveFlow::Run
{
    Run(std::shared_ptr<PDFPreviewViewModel> model)
        : model(std::move(model))
        , activity(QStringLiteral("Document export in progress"))
    {
    }
    std::shared_ptr<PDFPreviewViewModel> model;
    ExportCancelToken cancel;
    ProcessActivity activity;
};

ExportSaveFlow::ExportSaveFlow(std::shared_ptr<PDFPreviewViewModel> model, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_defaults(defaults)
{
}

ExportSaveFlow::~ExportSaveFlow()
{
    // Tells an export still under way to stop, as nobody is left to take its result.
    if (m_run)
        m_run->cancel.cancel();
}

void ExportSaveFlow::setState(const ExportState &state)
{
    // An equal state is not announced again, so listeners hear only of real changes.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void ExportSaveFlow::setShowAppliedFeedback(bool show)
{
    if (m_showAppliedFeedback == show)
        return;
    m_showAppliedFeedback = show;
    Q_EMIT showAppliedFeedbackChanged();
}

void ExportSaveFlow::applySettings()
{
    m_model->persistSettings();
    if (m_onApply)
        m_onApply(m_model->settings());
    m_model->setRememberSettings(true);
    setShowAppliedFeedback(true);
    // Every press hides the indicator 2 s later; the first to come hides it.
    QTimer::singleShot(appliedFeedbackMs, this, [this] { setShowAppliedFeedback(false); });
}

void ExportSaveFlow::performExport()
{
    if (m_state.isBusy())
        return;
    auto run = std::make_shared<Run>(m_model);
    // From here on this pointer identifies the export; the callbacks compare their own copy with
    // it.
    m_run = run;
    // Read once: the contents and the saved file's type always agree, even
    // when the picker changes during the export.
    const ExportFormat format = m_model->exportFormat();

    setState(ExportState::preparing());
    ExportSettingsManager(m_defaults).saveSettings(m_model->settings(), m_model->rememberSettings());
    setState(ExportState::generating(0.3));

    const auto produced = [this, run, format](const ExportResult &result) {
        if (m_run != run)
            return;
        if (!result.hasBytes()) {
            fail(run, result.error());
            return;
        }
        setState(ExportState::generating(0.8));
        // The bytes are captured by value to last through the delay. A cancel can come in that
        // time, so the run is checked again before the save panel opens.
        QTimer::singleShot(m_saveDelayMs, this, [this, run, format, bytes = result.bytes()] {
            if (m_run != run)
                return;
            setState(ExportState::saving());
            saveWithPanel(run, format, bytes);
        });
    };
    m_model->exportData(ExportReply(this, produced, run->cancel));
}

void ExportSaveFlow::cancelExport()
{
    if (!canCancelExport() || !m_run)
        return;
    // Keeps a reference of its own: finish() clears m_run, and the run is still needed for the
    // comparison there.
    const std::shared_ptr<Run> run = m_run;
    run->cancel.cancel();
    finish(run, ExportState::idle());
}

void ExportSaveFlow::saveWithPanel(const std::shared_ptr<Run> &run, ExportFormat format, const QByteArray &bytes)
{
    if (!m_chooser) {
        fail(run, ExportFileError{ExportFileError::Kind::noWindow, {}});
        return;
    }
    const SaveRequest request{format, ExportWords::proposedFileName(m_model->suggestedFileName(), format),
                              ExportWords::savePanelMessage(format)};
    // The answer may come after the flow is destroyed, so `self` is tested before any member is
    // touched.
    QPointer<ExportSaveFlow> self(this);
    m_chooser(request, [self, run, bytes](const QString &path) {
        if (!self || self->m_run != run)
            return;
        // An empty path means that the user closed the panel. It goes through fail() as a
        // cancellation and so ends in idle, without an error.
        if (path.isEmpty()) {
            self->fail(run, ExportFileError{ExportFileError::Kind::cancelled, {}});
            return;
        }
        if (const std::optional<ExportError> error = ExportFileWriter::write(path, bytes)) {
            self->fail(run, ExportFileError{ExportFileError::Kind::writeFailed, error->errorDescription()});
            return;
        }
        ExportSettingsManager(self->m_defaults).exportWritten(path);
        self->finish(run, ExportState::success(path));
    });
}

void ExportSaveFlow::fail(const std::shared_ptr<Run> &run, const ExportFailure &failure)
{
    // A cancellation is no error to report: it returns to idle, and other failures carry their
    // message.
    finish(run, isCancellation(failure) ? ExportState::idle() : ExportState::failed(exportFailureMessage(failure)));
}

void ExportSaveFlow::finish(const std::shared_ptr<Run> &run, const ExportState &state)
{
    if (m_run != run)
        return;
    // Cleared before the state is announced: a listener that starts a new export from
    // stateChanged() sets m_run, and a later reset would drop that new run.
    m_run.reset();
    setState(state);
}
