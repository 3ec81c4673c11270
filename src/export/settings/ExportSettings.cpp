/*
 * Compares and hashes export settings by value and works out the page size in points. The hashes
 * thread one seed through the fields, each result feeding the next, and the settings hash takes in
 * the nested structs through their own overloads. Slot contents have a hand-written comparison,
 * and their hash skips the same fields. The page size starts from the portrait width and height
 * and applies the orientation last.
 */
#include "export/settings/ExportSettings.h"

#include <QHash>

namespace {

template <typename E>
size_t hashRaw(E value, size_t seed)
{
    return qHash(toRaw(value), seed);
}

// Mixes in whether there is a value before the value itself, so an absent title and an empty one
// feed different input to the hash.
template <typename T, typename Hasher>
size_t hashOptional(const std::optional<T> &value, size_t seed, Hasher hasher)
{
    return value ? hasher(*value, qHash(true, seed)) : qHash(false, seed);
}

// Gives hashOptional one plain function to take; the overloaded name qHash could not be deduced as
// its Hasher.
size_t hashText(const QString &text, size_t seed)
{
    return qHash(text, seed);
}

} // namespace

// A leftover text or date format does not count unless the kind uses it: two pageNumber slots are
// equal even if their text differs.
bool HeaderFooterContent::operator==(const HeaderFooterContent &other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::text)
        return text == other.text;
    if (kind == Kind::date)
        return dateFormat == other.dateFormat;
    return true;
}

const ExportSettings &ExportSettings::defaults()
{
    static const ExportSettings value;
    return value;
}

// Must read just the fields that operator== compares for the kind; hashing a leftover text would
// give equal slots different hashes.
size_t qHash(const HeaderFooterContent &value, size_t seed)
{
    seed = hashRaw(value.kind, seed);
    if (value.kind == HeaderFooterContent::Kind::text)
        return qHash(value.text, seed);
    if (value.kind == HeaderFooterContent::Kind::date)
        return hashRaw(value.dateFormat, seed);
    return seed;
}

size_t qHash(const HeaderFooterConfig &value, size_t seed)
{
    return qHashMulti(seed, value.enabled, value.leftContent, value.centerContent, value.rightContent,
                      value.fontSize, value.showSeparator);
}

size_t qHash(const PageNumberConfig &value, size_t seed)
{
    return qHashMulti(seed, value.enabled, toRaw(value.position), value.startNumber, toRaw(value.format),
                      value.fontSize);
}

size_t qHash(const PDFExportOptions &value, size_t seed)
{
    seed = qHashMulti(seed, value.imageQuality, value.embedFonts);
    seed = hashOptional(value.title, seed, hashText);
    seed = hashOptional(value.author, seed, hashText);
    seed = hashOptional(value.subject, seed, hashText);
    seed = qHashMulti(seed, value.keywords, value.pdfACompliant, value.includeOutline, value.paginated);
    seed = hashOptional(value.backgroundColorOverride, seed, hashText);
    seed = hashOptional(value.codeBackgroundColorOverride, seed, hashText);
    seed = hashOptional(value.textColorOverride, seed, hashText);
    seed = qHash(value.fontSizeScale, seed);
    return hashOptional(value.fontFamilyOverride, seed, hashRaw<ExportFontFamily>);
}

size_t qHash(const DOCXExportOptions &value, size_t seed)
{
    return qHashMulti(seed, value.embedFonts, toRaw(value.compatibilityMode), value.includeTableOfContents,
                      value.tocHeadingLevels, value.useHeadingStyles, value.preserveCodeLanguage);
}

size_t qHash(const ExportSettings &value, size_t seed)
{
    seed = qHashMulti(seed, toRaw(value.paperSize), toRaw(value.orientation));
    const auto hashPoints = [](double points, size_t s) { return qHash(points, s); };
    // Hashed for standard paper too, because the defaulted operator== also compares the custom
    // sizes then.
    seed = hashOptional(value.customPaperWidth, seed, hashPoints);
    seed = hashOptional(value.customPaperHeight, seed, hashPoints);
    seed = qHashMulti(seed, value.marginTop, value.marginBottom, value.marginLeft, value.marginRight,
                      value.header, value.footer, value.pageNumbers, value.themeId, toRaw(value.textDirection),
                      value.pdfOptions, value.docxOptions);
    return hashOptional(value.pageRange, seed, hashText);
}

double ExportSettings::paperWidth() const
{
    // Each side falls back alone: a custom width of 400 with no height gives 400 by Letter's
    // height.
    if (paperSize == PaperSize::custom)
        return customPaperWidth.value_or(portraitSize(PaperSize::letter).width());
    return portraitSize(paperSize).width();
}

double ExportSettings::paperHeight() const
{
    if (paperSize == PaperSize::custom)
        return customPaperHeight.value_or(portraitSize(PaperSize::letter).height());
    return portraitSize(paperSize).height();
}

QSizeF ExportSettings::pageSize() const
{
    // Landscape swaps the sides whatever their lengths: custom 400 by 600 becomes 600 by 400.
    if (orientation == PageOrientation::landscape)
        return QSizeF(paperHeight(), paperWidth());
    return QSizeF(paperWidth(), paperHeight());
}
