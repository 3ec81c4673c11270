#pragma once

#include "export/ExportError.h"
#include "export/ExportFormat.h"

#include <QString>

#include <variant>

// How far one export of the export dialog has got, and the words the dialog
// uses for it.
struct ExportState
{
    enum class Kind { idle, preparing, generating, saving, success, failed };

    Kind kind = Kind::idle;
    double progress = 0.0; // generating: 0 to 1
    QString filePath;      // success: the written file
    QString message;       // failed: the text shown to the user

    static ExportState idle() { return {}; }
    static ExportState preparing() { return {Kind::preparing, 0.0, {}, {}}; }
    static ExportState generating(double progress) { return {Kind::generating, progress, {}, {}}; }
    static ExportState saving() { return {Kind::saving, 0.0, {}, {}}; }
    static ExportState success(const QString &path) { return {Kind::success, 0.0, path, {}}; }
    static ExportState failed(const QString &message) { return {Kind::failed, 0.0, {}, message}; }

    // preparing, generating and saving.
    bool isBusy() const { return kind == Kind::preparing || kind == Kind::generating || kind == Kind::saving; }

    bool operator==(const ExportState &) const = default;
};

// What can go wrong in the save step itself.
struct ExportFileError
{
    enum class Kind { writeFailed, noWindow, cancelled };

    Kind kind = Kind::cancelled;
    QString message; // writeFailed: the write error's own description

    bool operator==(const ExportFileError &) const = default;
};

// An error the system reported for a file, by its errno.
struct PlatformFileError
{
    int code = 0;
    QString description;

    bool operator==(const PlatformFileError &) const = default;
};

// Every way an export of the dialog can fail.
using ExportFailure = std::variant<ExportFileError, ExportError, PlatformFileError>;

namespace ExportWords {

// "PDF Document", "Word Document", "HTML File".
QString noun(ExportFormat format);
// "Export PDF", "Export .docx", "Export HTML".
QString exportButtonLabel(ExportFormat format);
// The footer's text for a busy state, e.g. "Generating Word Document... 30%"
// (the percentage cut off, not rounded); empty for the other states.
QString progressText(const ExportState &state, ExportFormat format);
// The export button's busy label: "Preparing...", "Generating...", "Saving...".
QString busyButtonLabel(const ExportState &state);
// "Choose a location to save your " + the format's noun.
QString savePanelMessage(ExportFormat format);
// The proposed name in the save panel: the suggested name made safe as a file
// name (no "/", no control characters, no leading dots; "Untitled" when
// nothing is left) + "." + the format's extension.
QString proposedFileName(const QString &suggestedFileName, ExportFormat format);

} // namespace ExportWords

// The text the failure card shows for an error: the error's own text, or one
// of the system texts for a read-only volume, a full disk or a refused write.
QString exportFailureMessage(const ExportFailure &failure);
// A cancelled export, or a save panel the user closed, goes back to idle
// without any message.
bool isCancellation(const ExportFailure &failure);
