/*
 * Pins the texts and raw values that the export types give out. One table-driven test builds an
 * ExportError of each listed kind and compares its description and recovery suggestion word for
 * word. The other checks how ExportFormat and ExportPhase convert from raw strings, list their
 * cases and supply content types and file dialog filters. Changing a wording, a case or the order
 * of the formats means changing the expectations here too.
 */
#include "export/ExportError.h"
#include "export/ExportFormat.h"

#include <gtest/gtest.h>

namespace {

// The general suggestion. In the table below only failed page loads, denied access and lack of
// space have advice of their own.
const QString tryAgain = QStringLiteral("Try exporting again or check the document for errors");

struct ErrorCase
{
    ExportError error;
    const char *description;
    QString suggestion;
};

TEST(ExportErrorTest, everyKindDescribesItself)
{
    // The spaces matter: the messages must show the plain local path, not a URL with %20 in it.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/me/My Notes/out file.pdf"));
    const QString sentence =
        QStringLiteral("HTML documents cannot be exported to PDF. Use 'Open in Browser' to view and print.");
    // exportFailed passes its sentence through without a prefix, while the other kinds with a
    // detail put it after fixed words. The detail is not trimmed, so an empty one leaves the text
    // ending in a colon and a space.
    const ErrorCase cases[] = {
        {ExportError::exportFailed(sentence),
         "HTML documents cannot be exported to PDF. Use 'Open in Browser' to view and print.", tryAgain},
        {ExportError::fileWriteFailed(file), "Failed to write file to /home/me/My Notes/out file.pdf", tryAgain},
        {ExportError::pdfGenerationFailed({}), "PDF generation failed: ", tryAgain},
        {ExportError::pdfGenerationFailed(QStringLiteral(" two  spaces ")), "PDF generation failed:  two  spaces ",
         tryAgain},
        {ExportError::webViewLoadFailed(QStringLiteral("boom")), "WebView failed to load content: boom",
         QStringLiteral("Check that the document doesn't contain invalid HTML")},
        {ExportError::docxGenerationFailed(QStringLiteral("x")), "DOCX generation failed: x", tryAgain},
        {ExportError::xmlGenerationFailed(QStringLiteral("y")), "Failed to generate XML: y", tryAgain},
        {ExportError::accessDenied(file), "Access denied to /home/me/My Notes/out file.pdf",
         QStringLiteral("Check file permissions or choose a different location")},
        {ExportError(ExportError::Kind::invalidContent), "Invalid content for export", tryAgain},
        {ExportError(ExportError::Kind::cancelled), "Export was cancelled", tryAgain},
        {ExportError(ExportError::Kind::printConfigurationFailed), "Failed to configure print settings", tryAgain},
        {ExportError(ExportError::Kind::zipCompressionFailed), "Failed to create DOCX archive", tryAgain},
        {ExportError(ExportError::Kind::invalidDocumentStructure), "Invalid document structure for export",
         tryAgain},
        {ExportError(ExportError::Kind::directoryCreationFailed), "Failed to create temporary directory", tryAgain},
        {ExportError(ExportError::Kind::insufficientSpace), "Insufficient disk space for export",
         QStringLiteral("Free up disk space and try again")},
    };
    for (const ErrorCase &c : cases) {
        // Names the failing row, since all rows share the same two expectations.
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.error.recoverySuggestion(), c.suggestion);
    }
}

TEST(ExportFormatTest, rawValuesContentTypesAndFilters)
{
    EXPECT_EQ(fromRaw<ExportFormat>(u"pdf"), ExportFormat::pdf);
    // Raw values are case-sensitive, and an unknown one gives nullopt instead of a default format.
    EXPECT_EQ(fromRaw<ExportFormat>(u"PDF"), std::nullopt);
    // The order is part of the check. The outer parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(allCases<ExportFormat>(), (std::array{ExportFormat::pdf, ExportFormat::docx, ExportFormat::html}));
    EXPECT_EQ(contentType(ExportFormat::pdf), QStringLiteral("application/pdf"));
    EXPECT_EQ(contentType(ExportFormat::docx),
              QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
    EXPECT_EQ(contentType(ExportFormat::html), QStringLiteral("text/html"));
    for (const ExportFormat format : allCases<ExportFormat>()) {
        const QString filter = nameFilter(format);
        SCOPED_TRACE(filter.toStdString());
        EXPECT_TRUE(filter.endsWith(QStringLiteral(" (*.") + toRaw(format) + QLatin1Char(')')));
        // Above 0 means that some label stands before the pattern; a bare pattern would give 0 or,
        // without its leading space, -1.
        EXPECT_GT(filter.indexOf(QLatin1String(" (*.")), 0);
    }
    EXPECT_EQ(fromRaw<ExportPhase>(u"packaging"), ExportPhase::packaging);
    EXPECT_EQ(allCases<ExportPhase>().size(), 6u);
}

} // namespace
