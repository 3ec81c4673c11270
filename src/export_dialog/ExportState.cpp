/*
 * Turns export states, formats and failures into the words shown to the user, and a suggested
 * document name into a file name. The functions keep no state; their results depend on the
 * arguments alone. exportFailureMessage() has a text for a closed save panel as well, so a caller
 * that wants cancelling to stay silent has to ask isCancellation() first.
 */
#include "export_dialog/ExportState.h"

#include <cerrno>
#include <cmath>

namespace ExportWords {

QString noun(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF Document");
    case ExportFormat::docx:
        return QStringLiteral("Word Document");
    // HTML leaves the switch for the return below it, which gives the function a result on every
    // path.
    case ExportFormat::html:
        break;
    }
    return QStringLiteral("HTML File");
}

QString exportButtonLabel(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("Export PDF");
    case ExportFormat::docx:
        return QStringLiteral("Export .docx");
    case ExportFormat::html:
        break;
    }
    return QStringLiteral("Export HTML");
}

QString progressText(const ExportState &state, ExportFormat format)
{
    switch (state.kind) {
    // The tiny addition below makes up for binary fractions: 0.29 * 100 comes out just under 29
    // and would be cut to 28 without it.
    case ExportState::Kind::generating: {
        // Cut off, not rounded: 0.999 is 99 %, never 100 % before it is done.
        const int percent = static_cast<int>(std::floor(state.progress * 100.0 + 1e-9));
        return QStringLiteral("Generating ") + noun(format) + QStringLiteral("... ") + QString::number(percent)
               + QLatin1Char('%');
    }
    case ExportState::Kind::saving:
        return QStringLiteral("Saving file...");
    case ExportState::Kind::preparing:
        return QStringLiteral("Preparing document...");
    default:
        return {};
    }
}

QString busyButtonLabel(const ExportState &state)
{
    switch (state.kind) {
    case ExportState::Kind::generating:
        return QStringLiteral("Generating...");
    case ExportState::Kind::preparing:
        return QStringLiteral("Preparing...");
    case ExportState::Kind::saving:
        return QStringLiteral("Saving...");
    default:
        return {};
    }
}

QString savePanelMessage(ExportFormat format)
{
    return QStringLiteral("Choose a location to save your ") + noun(format);
}

QString proposedFileName(const QString &suggestedFileName, ExportFormat format)
{
    // The name comes from the document's text for an untitled document: it
    // must not name another folder or a hidden file.
    QString name;
    name.reserve(suggestedFileName.size());
    for (const QChar c : suggestedFileName) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            continue;
        name += c;
    }
    // Dots are stripped after the slashes and control characters are gone, since removing those
    // can bring a dot to the front: "/.plan" becomes ".plan" and then "plan". In the other order
    // it would end as a hidden file.
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    name = name.mid(start);
    // Names such as "..." or "/" have nothing left here, and one made of spaces counts as empty
    // too. The trimming is only for this test; spaces around a real name are kept.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Untitled");
    return name + QLatin1Char('.') + fileExtension(format);
}

} // namespace ExportWords

// Tries the variant's alternatives in turn. The system codes listed get a text of their own; any
// other code shows the description stored in the error, so whoever creates the error has to fill
// it in.
QString exportFailureMessage(const ExportFailure &failure)
{
    if (const auto *file = std::get_if<ExportFileError>(&failure)) {
        switch (file->kind) {
        case ExportFileError::Kind::noWindow:
            return QStringLiteral("Unable to show save dialog. Please try again.");
        case ExportFileError::Kind::cancelled:
            return QStringLiteral("Export was cancelled.");
        case ExportFileError::Kind::writeFailed:
            return QStringLiteral("Failed to save file: ") + file->message;
        }
    }
    if (const auto *platform = std::get_if<PlatformFileError>(&failure)) {
        switch (platform->code) {
        case EROFS:
            return QStringLiteral("The selected location is read-only.");
        case ENOSPC:
            return QStringLiteral("Not enough disk space to save the file.");
        case EACCES:
            return QStringLiteral("Permission denied. Please choose a different location.");
        default:
            return platform->description;
        }
    }
    // Only ExportError remains once the two alternatives above have returned, so std::get() does
    // not throw.
    return std::get<ExportError>(failure).errorDescription();
}

bool isCancellation(const ExportFailure &failure)
{
    // Closing the save panel is the user's own choice, like stopping the
    // export: neither is a failure to report.
    if (const auto *file = std::get_if<ExportFileError>(&failure))
        return file->kind == ExportFileError::Kind::cancelled;
    // Null for a PlatformFileError, which therefore always counts as a failure to report.
    const auto *error = std::get_if<ExportError>(&failure);
    return error && error->kind() == ExportError::Kind::cancelled;
}
