#pragma once

#include "export/ExportResult.h"
#include "export/settings/ExportSettings.h"
#include "export_dialog/ExportState.h"
#include "preview/DocumentExports.h"

#include <QObject>

#include <functional>
#include <memory>

class PDFPreviewViewModel;
class UserDefaults;

// What the export dialog's footer starts: Apply (store the settings and show
// "Settings saved" for 2 s) and Export (produce the file contents, ask for a
// location, write the file), with the progress in `state`.
//
// A running export holds the model with it. Cancelling while the contents
// are produced stops them and returns to idle; destroying the flow (the
// dialog closed) does the same, so no save panel appears afterwards.
class ExportSaveFlow : public QObject
{
    Q_OBJECT

public:
    using SaveRequest = DocumentExports::SaveRequest;
    using SavePathChooser = DocumentExports::SavePathChooser;

    static constexpr int appliedFeedbackMs = 2000;
    static constexpr int defaultSaveDelayMs = 200;

    ExportSaveFlow(std::shared_ptr<PDFPreviewViewModel> model, UserDefaults &defaults, QObject *parent = nullptr);
    ~ExportSaveFlow() override;

    const ExportState &state() const { return m_state; }
    // "Try Again" sets idle.
    void setState(const ExportState &state);
    bool showAppliedFeedback() const { return m_showAppliedFeedback; }

    // Shows the save panel; without one, an export fails with "Unable to
    // show save dialog".
    void setSavePathChooser(SavePathChooser chooser) { m_chooser = std::move(chooser); }
    // The window takes applied settings over as the document's.
    void setOnApply(std::function<void(const ExportSettings &)> onApply) { m_onApply = std::move(onApply); }
    // The pause between the contents and the save panel (tests shorten it).
    void setSaveDelayMs(int ms) { m_saveDelayMs = ms; }

    void applySettings();
    // Does nothing while busy.
    void performExport();
    // While the contents are produced: stops them and returns to idle.
    void cancelExport();
    bool canCancelExport() const { return m_state.kind == ExportState::Kind::generating; }

Q_SIGNALS:
    void stateChanged();
    void showAppliedFeedbackChanged();

private:
    struct Run;
    void saveWithPanel(const std::shared_ptr<Run> &run, ExportFormat format, const QByteArray &bytes);
    void finish(const std::shared_ptr<Run> &run, const ExportState &state);
    void fail(const std::shared_ptr<Run> &run, const ExportFailure &failure);
    void setShowAppliedFeedback(bool show);

    std::shared_ptr<PDFPreviewViewModel> m_model;
    UserDefaults &m_defaults;
    ExportState m_state;
    bool m_showAppliedFeedback = false;
    SavePathChooser m_chooser;
    std::function<void(const ExportSettings &)> m_onApply;
    int m_saveDelayMs = defaultSaveDelayMs;
    std::shared_ptr<Run> m_run;
};
