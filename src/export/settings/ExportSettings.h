#pragma once

#include "export/settings/ExportFontFamily.h"
#include "export/settings/PaperSize.h"
#include "export/settings/TextDirection.h"
#include "platform/RawValueTable.h"

#include <QHashFunctions>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>

// How one document is exported: paper, margins, running header and footer, page
// numbers, theme, direction and the per-format options. A plain value: copies
// never share changes. JSON form: export/ExportSettingsJSON.h.

enum class PageOrientation { portrait, landscape };

enum class PageNumberPosition { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight };

enum class PageNumberFormat { arabic, romanLower, romanUpper, letterLower, letterUpper };

enum class WordCompatibility { word2007, word2010, word2013, word2016, word2019, word365 };

enum class HeaderFooterDateFormat { shortFormat, mediumFormat, longFormat, iso };

template <>
struct RawValues<PageOrientation>
{
    static constexpr std::array<std::pair<PageOrientation, const char *>, 2> table{{
        {PageOrientation::portrait, "portrait"},
        {PageOrientation::landscape, "landscape"},
    }};
};

template <>
struct RawValues<PageNumberPosition>
{
    static constexpr std::array<std::pair<PageNumberPosition, const char *>, 6> table{{
        {PageNumberPosition::topLeft, "top-left"},
        {PageNumberPosition::topCenter, "top-center"},
        {PageNumberPosition::topRight, "top-right"},
        {PageNumberPosition::bottomLeft, "bottom-left"},
        {PageNumberPosition::bottomCenter, "bottom-center"},
        {PageNumberPosition::bottomRight, "bottom-right"},
    }};
};

template <>
struct RawValues<PageNumberFormat>
{
    static constexpr std::array<std::pair<PageNumberFormat, const char *>, 5> table{{
        {PageNumberFormat::arabic, "arabic"},
        {PageNumberFormat::romanLower, "roman-lower"},
        {PageNumberFormat::romanUpper, "roman-upper"},
        {PageNumberFormat::letterLower, "letter-lower"},
        {PageNumberFormat::letterUpper, "letter-upper"},
    }};
};

template <>
struct RawValues<WordCompatibility>
{
    static constexpr std::array<std::pair<WordCompatibility, const char *>, 6> table{{
        {WordCompatibility::word2007, "word2007"},
        {WordCompatibility::word2010, "word2010"},
        {WordCompatibility::word2013, "word2013"},
        {WordCompatibility::word2016, "word2016"},
        {WordCompatibility::word2019, "word2019"},
        {WordCompatibility::word365, "word365"},
    }};
};

// "short", "medium" and "long" are C++ keywords or type names, hence the suffix.
template <>
struct RawValues<HeaderFooterDateFormat>
{
    static constexpr std::array<std::pair<HeaderFooterDateFormat, const char *>, 4> table{{
        {HeaderFooterDateFormat::shortFormat, "short"},
        {HeaderFooterDateFormat::mediumFormat, "medium"},
        {HeaderFooterDateFormat::longFormat, "long"},
        {HeaderFooterDateFormat::iso, "iso"},
    }};
};

// What one slot of a running header or footer shows. Only `text` and `date`
// carry a value.
struct HeaderFooterContent
{
    enum class Kind { none, text, documentTitle, date, pageNumber, pageCount, pageOfTotal };

    Kind kind = Kind::none;
    QString text;                                              // for Kind::text
    HeaderFooterDateFormat dateFormat = HeaderFooterDateFormat::shortFormat; // for Kind::date

    static HeaderFooterContent none() { return {}; }
    static HeaderFooterContent fixedText(const QString &text) { return {Kind::text, text, {}}; }
    static HeaderFooterContent documentTitle() { return {Kind::documentTitle, {}, {}}; }
    static HeaderFooterContent date(HeaderFooterDateFormat format) { return {Kind::date, {}, format}; }
    static HeaderFooterContent pageNumber() { return {Kind::pageNumber, {}, {}}; }
    static HeaderFooterContent pageCount() { return {Kind::pageCount, {}, {}}; }
    static HeaderFooterContent pageOfTotal() { return {Kind::pageOfTotal, {}, {}}; }

    bool operator==(const HeaderFooterContent &other) const;
};

// The case names, which are also the JSON member names of a slot.
template <>
struct RawValues<HeaderFooterContent::Kind>
{
    using Kind = HeaderFooterContent::Kind;
    static constexpr std::array<std::pair<Kind, const char *>, 7> table{{
        {Kind::none, "none"},
        {Kind::text, "text"},
        {Kind::documentTitle, "documentTitle"},
        {Kind::date, "date"},
        {Kind::pageNumber, "pageNumber"},
        {Kind::pageCount, "pageCount"},
        {Kind::pageOfTotal, "pageOfTotal"},
    }};
};

struct HeaderFooterConfig
{
    bool enabled = false;
    HeaderFooterContent leftContent;
    HeaderFooterContent centerContent;
    HeaderFooterContent rightContent;
    int64_t fontSize = 10; // points
    bool showSeparator = false;

    bool operator==(const HeaderFooterConfig &) const = default;
};

struct PageNumberConfig
{
    bool enabled = true;
    PageNumberPosition position = PageNumberPosition::bottomCenter;
    int64_t startNumber = 1;
    PageNumberFormat format = PageNumberFormat::arabic;
    int64_t fontSize = 10; // points

    bool operator==(const PageNumberConfig &) const = default;
};

struct PDFExportOptions
{
    double imageQuality = 0.9;
    bool embedFonts = true;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> subject;
    QStringList keywords;
    bool pdfACompliant = false;
    bool includeOutline = true;
    bool paginated = true;
    // Colours as "#" and hex digits, in place of the theme's.
    std::optional<QString> backgroundColorOverride;
    std::optional<QString> codeBackgroundColorOverride;
    std::optional<QString> textColorOverride;
    double fontSizeScale = 0.85; // factor on the theme's font sizes
    std::optional<ExportFontFamily> fontFamilyOverride;

    bool operator==(const PDFExportOptions &) const = default;
};

struct DOCXExportOptions
{
    bool embedFonts = false;
    WordCompatibility compatibilityMode = WordCompatibility::word2019;
    bool includeTableOfContents = false;
    int64_t tocHeadingLevels = 3;
    bool useHeadingStyles = true;
    bool preserveCodeLanguage = true;

    bool operator==(const DOCXExportOptions &) const = default;
};

struct ExportSettings
{
    PaperSize paperSize = PaperSize::letter;
    PageOrientation orientation = PageOrientation::portrait;
    // Points; read only when paperSize is custom.
    std::optional<double> customPaperWidth;
    std::optional<double> customPaperHeight;
    // Margins in points.
    int64_t marginTop = 54;
    int64_t marginBottom = 54;
    int64_t marginLeft = 54;
    int64_t marginRight = 54;
    HeaderFooterConfig header;
    HeaderFooterConfig footer;
    PageNumberConfig pageNumbers;
    QString themeId = QStringLiteral("synthetic-editorial");
    TextDirection textDirection = TextDirection::ltr;
    PDFExportOptions pdfOptions;
    DOCXExportOptions docxOptions;
    // Pages to keep, e.g. "1-3,5"; absent or empty keeps every page.
    std::optional<QString> pageRange;

    // Every field at its default; built once, copied on every use.
    static const ExportSettings &defaults();

    // Portrait paper width and height in points; custom paper reads the custom
    // fields, each falling back to Letter's when absent. No orientation applied.
    double paperWidth() const;
    double paperHeight() const;
    // Page width and height in points after orientation (swapped in landscape).
    // Every paginated writer and the page estimate take the page from here.
    QSizeF pageSize() const;

    // Zero-based pages that `pageRange` keeps of a document of pageCount pages,
    // ascending; none means every page. Lenient: unreadable items are skipped,
    // and a text that selects nothing selects everything.
    std::optional<std::set<int64_t>> selectedPageIndices(int64_t pageCount) const;

    bool operator==(const ExportSettings &) const = default;
};

// Equal values hash alike; enumerations hash their stored text.
size_t qHash(const HeaderFooterContent &value, size_t seed = 0);
size_t qHash(const HeaderFooterConfig &value, size_t seed = 0);
size_t qHash(const PageNumberConfig &value, size_t seed = 0);
size_t qHash(const PDFExportOptions &value, size_t seed = 0);
size_t qHash(const DOCXExportOptions &value, size_t seed = 0);
size_t qHash(const ExportSettings &value, size_t seed = 0);
