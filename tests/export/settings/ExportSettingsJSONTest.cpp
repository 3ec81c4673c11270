/*
 * Fixes the JSON form of the export settings: member names, stored texts, what may be absent and
 * what makes decoding fail. Most decoding tests take the encoded defaults, change one member with
 * withMember and pass the result through decodeObject, so a failure points to that member alone.
 * The round trip uses the defaults and everythingSet, which between them cover optionals both
 * absent and present. The last tests leave JSON aside and check equality, the shared defaults and
 * the enumeration texts that the format relies on.
 */
#include "export/settings/ExportSettingsJSON.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

#include <gtest/gtest.h>

namespace {

QJsonObject defaultJson()
{
    return toJson(ExportSettings::defaults());
}

// A value with every optional present and every field away from its default.
ExportSettings everythingSet()
{
    ExportSettings s;
    s.paperSize = PaperSize::custom;
    s.orientation = PageOrientation::landscape;
    s.customPaperWidth = 500.5;
    s.customPaperHeight = 700;
    s.marginTop = 10;
    // Negative margins are kept as they are; decoding checks the kind of a number, not its range.
    s.marginBottom = -3;
    s.marginLeft = 0;
    s.marginRight = 72;
    // The quotes need JSON escaping and the tick lies outside ASCII, so the round trip covers
    // both.
    s.header = {true, HeaderFooterContent::fixedText(QStringLiteral("Draft \"1\" ✓")),
                HeaderFooterContent::documentTitle(), HeaderFooterContent::date(HeaderFooterDateFormat::iso), 12,
                true};
    s.footer = {true, HeaderFooterContent::pageNumber(), HeaderFooterContent::pageCount(),
                HeaderFooterContent::pageOfTotal(), 8, false};
    s.pageNumbers = {false, PageNumberPosition::topLeft, 3, PageNumberFormat::romanUpper, 11};
    s.themeId = QStringLiteral("plain");
    s.textDirection = TextDirection::rtl;
    s.pdfOptions.imageQuality = 0.5;
    s.pdfOptions.embedFonts = false;
    s.pdfOptions.title = QStringLiteral("Title");
    // Present but empty, which must not come back as absent.
    s.pdfOptions.author = QStringLiteral("");
    s.pdfOptions.subject = QStringLiteral("Subject");
    s.pdfOptions.keywords = {QStringLiteral("a"), QStringLiteral("b")};
    s.pdfOptions.pdfACompliant = true;
    s.pdfOptions.includeOutline = false;
    s.pdfOptions.paginated = false;
    s.pdfOptions.backgroundColorOverride = QStringLiteral("#ffffff");
    s.pdfOptions.codeBackgroundColorOverride = QStringLiteral("#eee");
    s.pdfOptions.textColorOverride = QStringLiteral("#000000");
    s.pdfOptions.fontSizeScale = 1.25;
    s.pdfOptions.fontFamilyOverride = ExportFontFamily::sansSerif;
    s.docxOptions = {true, WordCompatibility::word365, true, 5, false, false};
    s.pageRange = QStringLiteral("1-3,5");
    return s;
}

// Goes through bytes, not straight from the object, so the parser is part of what is tested.
std::optional<ExportSettings> decodeObject(const QJsonObject &object, QString *error = nullptr)
{
    return decodeExportSettings(QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}

// Replaces (or removes, for an undefined value) one member, possibly inside a nested object.
QJsonObject withMember(QJsonObject object, const QStringList &path, const QJsonValue &value)
{
    // The end of the path: the change is made on this copy, and the caller's object stays as it
    // was. The path must hold at least one key. Undefined takes the member out, whereas Null
    // leaves it in place holding null, and the decoder is tested with both.
    if (path.size() == 1) {
        if (value.isUndefined())
            object.remove(path.front());
        else
            object.insert(path.front(), value);
        return object;
    }
    // QJsonObject is a value, so the changed inner object has to be put back into its parent. For
    // {"footer", "rightContent"} the inner call replaces rightContent in a copy of footer, and
    // this line stores that copy.
    object.insert(path.front(), withMember(object.value(path.front()).toObject(), path.mid(1), value));
    return object;
}

TEST(ExportSettingsJSON, DefaultsEncodeWithTheirKeysAndWithoutAbsentOptionals)
{
    const QJsonObject json = defaultJson();
    // The 16 top-level members less the three optionals that are absent by default.
    EXPECT_EQ(json.size(), 13);
    for (const char *absent : {"customPaperWidth", "customPaperHeight", "pageRange"})
        EXPECT_FALSE(json.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(json.value(u"paperSize").toString(), QStringLiteral("letter"));
    EXPECT_EQ(json.value(u"orientation").toString(), QStringLiteral("portrait"));
    EXPECT_EQ(json.value(u"marginTop").toInteger(), 54);
    EXPECT_EQ(json.value(u"themeId").toString(), QStringLiteral("synthetic-editorial"));
    EXPECT_EQ(json.value(u"textDirection").toString(), QStringLiteral("ltr"));

    const QJsonObject pdf = json.value(u"pdfOptions").toObject();
    // Only members that have a default value are written; title, author, the overrides and the
    // other unset optionals are left out.
    EXPECT_EQ(pdf.size(), 7);
    EXPECT_EQ(pdf.value(u"imageQuality").toDouble(), 0.9);
    EXPECT_EQ(pdf.value(u"embedFonts"), QJsonValue(true));
    EXPECT_EQ(pdf.value(u"keywords"), QJsonValue(QJsonArray()));
    EXPECT_EQ(pdf.value(u"pdfACompliant"), QJsonValue(false));
    EXPECT_EQ(pdf.value(u"includeOutline"), QJsonValue(true));
    EXPECT_EQ(pdf.value(u"paginated"), QJsonValue(true));
    EXPECT_EQ(pdf.value(u"fontSizeScale").toDouble(), 0.85);

    const QJsonObject pageNumbers{{"enabled", true},  {"position", "bottom-center"}, {"startNumber", 1},
                                  {"format", "arabic"}, {"fontSize", 10}};
    EXPECT_EQ(json.value(u"pageNumbers").toObject(), pageNumbers);

    // An empty slot is written as the case none with an empty object, not as null and not by
    // leaving the member out.
    const QJsonObject emptySlot{{"none", QJsonObject()}};
    const QJsonObject headerFooter{{"enabled", false},        {"leftContent", emptySlot},
                                   {"centerContent", emptySlot}, {"rightContent", emptySlot},
                                   {"fontSize", 10},           {"showSeparator", false}};
    EXPECT_EQ(json.value(u"header").toObject(), headerFooter);
    EXPECT_EQ(json.value(u"footer").toObject(), headerFooter);

    const QJsonObject docx{{"embedFonts", false},    {"compatibilityMode", "word2019"},
                           {"includeTableOfContents", false}, {"tocHeadingLevels", 3},
                           {"useHeadingStyles", true}, {"preserveCodeLanguage", true}};
    EXPECT_EQ(json.value(u"docxOptions").toObject(), docx);
}

// A slot is an object with one member named after its case. The value a case carries sits under
// "_0"; a case without a value holds an empty object.
TEST(ExportSettingsJSON, CarriedSlotValuesUseTheMemberUnderscoreZero)
{
    EXPECT_EQ(toJson(HeaderFooterContent::date(HeaderFooterDateFormat::iso)),
              (QJsonObject{{"date", QJsonObject{{"_0", "iso"}}}}));
    EXPECT_EQ(toJson(HeaderFooterContent::fixedText(QStringLiteral("x"))),
              (QJsonObject{{"text", QJsonObject{{"_0", "x"}}}}));
    EXPECT_EQ(toJson(HeaderFooterContent::pageOfTotal()), (QJsonObject{{"pageOfTotal", QJsonObject()}}));
}

TEST(ExportSettingsJSON, DecodingTheEncodingGivesAnEqualValue)
{
    for (const ExportSettings &value : {ExportSettings::defaults(), everythingSet()}) {
        const auto decoded = decodeExportSettings(encodeExportSettings(value));
        // Ends the test before the dereferences below when decoding fails.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, value);
        // Equal values must hash equally, or lookups in hashed containers would miss them.
        EXPECT_EQ(qHash(*decoded), qHash(value));
    }
    EXPECT_FALSE(encodeExportSettings(ExportSettings::defaults()).contains('\n'));
}

// Covers top-level members and a sample of nested ones. No member of pdfOptions is listed, because
// those fall back to defaults when they are missing.
TEST(ExportSettingsJSON, EveryRequiredMemberMissingOrNullFailsTheWhole)
{
    const QStringList required[] = {
        {"paperSize"}, {"orientation"}, {"marginTop"}, {"marginBottom"}, {"marginLeft"}, {"marginRight"},
        {"header"}, {"footer"}, {"pageNumbers"}, {"themeId"}, {"textDirection"}, {"pdfOptions"},
        {"docxOptions"}, {"header", "enabled"}, {"footer", "leftContent"}, {"header", "fontSize"},
        {"footer", "showSeparator"}, {"pageNumbers", "position"}, {"pageNumbers", "startNumber"},
        {"docxOptions", "compatibilityMode"}, {"docxOptions", "tocHeadingLevels"},
        {"docxOptions", "preserveCodeLanguage"},
    };
    for (const QStringList &path : required) {
        EXPECT_FALSE(decodeObject(withMember(defaultJson(), path, QJsonValue::Undefined))) << path.join('.').toStdString();
        // Null counts as missing for a required member, and one such member rejects the whole
        // document with no partial result.
        EXPECT_FALSE(decodeObject(withMember(defaultJson(), path, QJsonValue::Null))) << path.join('.').toStdString();
    }
}

// One change to the default JSON and whether the whole document still decodes after it.
struct MemberCase
{
    QStringList path;
    QJsonValue value;
    bool decodes;
};

TEST(ExportSettingsJSON, MemberValuesOfTheWrongKindFailAndUnknownMembersAreIgnored)
{
    // Enumerations are read by their stored text, so "bottom-center" passes and the case name
    // "bottomCenter" doesn't. Margins must be whole numbers (54.5 fails) but may be negative. Null
    // is fine for an optional and for a member inside pdfOptions, yet not for pdfOptions itself.
    // One keyword that isn't a string fails everything, while unknown members are skipped at both
    // levels.
    const MemberCase cases[] = {
        {{"pageNumbers", "position"}, "bottom-center", true},
        {{"pageNumbers", "position"}, "bottomCenter", false},
        {{"pageNumbers", "format"}, "roman-lower", true},
        {{"pageNumbers", "format"}, "romanLower", false},
        {{"paperSize"}, "A4", false},
        {{"paperSize"}, "a4", true},
        {{"textDirection"}, "rtl", true},
        {{"textDirection"}, "RTL", false},
        {{"docxOptions", "compatibilityMode"}, "word2020", false},
        {{"marginTop"}, "54", false},
        {{"marginTop"}, 54.5, false},
        {{"marginTop"}, -7, true},
        {{"header", "enabled"}, 1, false},
        {{"themeId"}, 3, false},
        {{"customPaperWidth"}, 595.5, true},
        {{"customPaperWidth"}, QJsonValue::Null, true},
        {{"customPaperWidth"}, "wide", false},
        {{"pageRange"}, QJsonValue::Null, true},
        {{"pageRange"}, 5, false},
        {{"pdfOptions"}, QJsonObject(), true},
        {{"pdfOptions"}, QJsonValue::Null, false},
        {{"pdfOptions", "embedFonts"}, QJsonValue::Null, true},
        {{"pdfOptions", "embedFonts"}, "yes", false},
        {{"pdfOptions", "keywords"}, QJsonArray{"a", 1}, false},
        {{"pdfOptions", "fontFamilyOverride"}, "sans-serif", true},
        {{"pdfOptions", "fontFamilyOverride"}, "sansSerif", false},
        {{"pdfOptions", "title"}, false, false},
        {{"somethingNew"}, "ignored", true},
        {{"docxOptions", "somethingNew"}, 1, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeObject(withMember(defaultJson(), c.path, c.value)).has_value(), c.decodes)
            << c.path.join('.').toStdString();
    }
}

// Inside pdfOptions a missing member and a null one mean the same: the default value, or absent
// where the member is optional.
TEST(ExportSettingsJSON, EmptyOrNullPDFMembersTakeTheDefaults)
{
    QJsonObject nulls;
    for (const char *key : {"imageQuality", "embedFonts", "keywords", "fontSizeScale", "title", "fontFamilyOverride"})
        nulls.insert(QLatin1String(key), QJsonValue::Null);
    for (const QJsonObject &pdf : {QJsonObject(), nulls}) {
        const auto decoded = decodeObject(withMember(defaultJson(), {"pdfOptions"}, pdf));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pdfOptions, PDFExportOptions());
    }
}

TEST(ExportSettingsJSON, MalformedTextFails)
{
    // The text has to be a JSON object; an array or a bare null is refused just like broken JSON.
    for (const QByteArray &text : {QByteArray(), QByteArray("{"), QByteArray("[]"), QByteArray("null")})
        EXPECT_FALSE(decodeExportSettings(text)) << text.constData();
}

// A slot as stored and the content it should give; nullopt means it must be refused.
struct SlotCase
{
    QJsonObject slot;
    std::optional<HeaderFooterContent> expected;
};

TEST(ExportSettingsJSON, SlotsNeedExactlyOneCaseMember)
{
    // Only known case names are counted, so "extra" beside "text" does no harm. A value that a
    // case doesn't use is ignored, as with the 5 under pageNumber. A case that carries a value
    // must have it in the right kind and spelling, and even none must hold an object.
    const SlotCase cases[] = {
        {{{"none", QJsonObject()}}, HeaderFooterContent::none()},
        {{{"text", QJsonObject{{"_0", "Hi"}}}, {"extra", 1}}, HeaderFooterContent::fixedText(QStringLiteral("Hi"))},
        {{{"date", QJsonObject{{"_0", "long"}}}}, HeaderFooterContent::date(HeaderFooterDateFormat::longFormat)},
        {{{"pageNumber", QJsonObject{{"_0", 5}}}}, HeaderFooterContent::pageNumber()},
        {{{"text", QJsonObject()}}, std::nullopt},
        {{{"text", QJsonObject{{"_0", 3}}}}, std::nullopt},
        {{{"date", QJsonObject{{"_0", "ISO"}}}}, std::nullopt},
        {{{"none", true}}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto decoded = headerFooterContentFromJson(c.slot);
        EXPECT_EQ(decoded, c.expected) << QJsonDocument(c.slot).toJson().constData();
        // The same slot inside a full document: a refused slot makes the settings as a whole fail.
        const auto whole = decodeObject(withMember(defaultJson(), {"footer", "rightContent"}, c.slot));
        EXPECT_EQ(whole.has_value(), c.expected.has_value());
    }

    // Two known cases, then none known, then nothing at all. All three give the same error, since
    // what matters is the number of known names.
    const QJsonObject wrongCounts[] = {
        {{"text", QJsonObject{{"_0", "Hi"}}}, {"none", QJsonObject()}},
        {{"unknown", QJsonObject()}},
        {},
    };
    for (const auto &slot : wrongCounts) {
        QString error;
        EXPECT_FALSE(headerFooterContentFromJson(slot, &error));
        EXPECT_EQ(error, QStringLiteral("Invalid number of keys found, expected one."));
    }
}

TEST(ExportSettings, EqualityComparesEveryFieldAndAbsentDiffersFromEmpty)
{
    ExportSettings a = ExportSettings::defaults();
    ExportSettings b = a;
    EXPECT_EQ(a, b);
    // The option is now set, though to an empty string, and that differs from not being set.
    b.pageRange = QString();
    EXPECT_NE(a, b);

    // Several changes are easily taken for no change: an empty text instead of no content, the
    // system font instead of no override, a width of 0 instead of none.
    const std::function<void(ExportSettings &)> changes[] = {
        [](ExportSettings &s) { s.header.leftContent = HeaderFooterContent::fixedText({}); },
        [](ExportSettings &s) { s.pdfOptions.keywords.append(QStringLiteral("k")); },
        [](ExportSettings &s) { s.pdfOptions.fontFamilyOverride = ExportFontFamily::system; },
        [](ExportSettings &s) { s.docxOptions.tocHeadingLevels = 4; },
        [](ExportSettings &s) { s.customPaperWidth = 0; },
    };
    for (const auto &change : changes) {
        // Starts from a fresh copy each time, so a difference can come only from the one change.
        ExportSettings changed = a;
        change(changed);
        EXPECT_NE(changed, a);
    }
    EXPECT_EQ(HeaderFooterContent::date(HeaderFooterDateFormat::iso),
              HeaderFooterContent::date(HeaderFooterDateFormat::iso));
    EXPECT_NE(HeaderFooterContent::date(HeaderFooterDateFormat::iso),
              HeaderFooterContent::date(HeaderFooterDateFormat::shortFormat));
}

TEST(ExportSettings, DefaultsAreBuiltOnceAndCopiesAreIndependent)
{
    // Comparing addresses shows that both calls return the same object, not two equal ones.
    EXPECT_EQ(&ExportSettings::defaults(), &ExportSettings::defaults());
    ExportSettings copy = ExportSettings::defaults();
    copy.marginTop = 1;
    // The change above was made to the copy and must not reach the shared object, which later
    // callers read too.
    EXPECT_EQ(ExportSettings::defaults().marginTop, 54);
    EXPECT_EQ(ExportSettings::defaults(), ExportSettings());
}

TEST(ExportSettings, EnumerationsListTheirCasesAndReadOnlyTheirExactText)
{
    EXPECT_EQ(allCases<PaperSize>().size(), 14u);
    EXPECT_EQ(allCases<PageNumberPosition>().back(), PageNumberPosition::bottomRight);
    EXPECT_EQ(allCases<WordCompatibility>().size(), 6u);
    EXPECT_EQ(toRaw(PageNumberFormat::letterUpper), QStringLiteral("letter-upper"));
    EXPECT_EQ(toRaw(HeaderFooterDateFormat::shortFormat), QStringLiteral("short"));
    EXPECT_EQ(fromRaw<TextDirection>(u"rtl"), TextDirection::rtl);
    EXPECT_EQ(fromRaw<TextDirection>(u"Rtl"), std::nullopt);
    // An empty text isn't read as the default case, so callers choose their own fallback.
    EXPECT_EQ(fromRaw<PageOrientation>(u""), std::nullopt);
}

} // namespace
