/*
 * Turns export settings and their parts into JSON and back. Writing is a set of toJson overloads
 * that nest into each other. Reading goes through private decode functions built on small typed
 * helpers, which throw at the first member that does not fit; one wrapper catches that and gives
 * the caller an empty optional and a message, so a half-filled struct never gets out. The
 * byte-array pair at the end adds the text form on top. Each key is spelled once for writing and
 * once for reading, and the two must agree.
 */
#include "export/settings/ExportSettingsJSON.h"

#include <QJsonArray>
#include <QJsonDocument>


namespace {

// Thrown inside this file only; every public function turns it into "no value".
struct DecodeFailure
{
    // Names the member or object that did not fit; it becomes the caller's error text unchanged.
    QString message;
};

// Being noreturn, it lets callers use a value straight after the check, as rawFrom does when it
// dereferences its optional.
[[noreturn]] void fail(const QString &message)
{
    throw DecodeFailure{message};
}

// Checked before toObject, which would answer an empty object for any other type and so blame a
// missing member instead of the wrong type.
QJsonObject requireObject(const QJsonValue &json, const QString &what)
{
    if (!json.isObject())
        fail(QStringLiteral("%1 is not a JSON object").arg(what));
    return json.toObject();
}

// An explicit null counts as missing, so the typed helpers behind this one see only real values.
QJsonValue requireMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        fail(QStringLiteral("Missing value for \"%1\"").arg(key));
    return value;
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

bool boolFrom(const QJsonValue &value, const QString &key)
{
    if (!value.isBool())
        fail(QStringLiteral("\"%1\" is not a Boolean").arg(key));
    return value.toBool();
}

double doubleFrom(const QJsonValue &value, const QString &key)
{
    if (!value.isDouble())
        fail(QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble();
}

// JSON has one number type, so 3 and 3.0 both pass here, while 2.5 and numbers outside the 64-bit
// range fail.
int64_t integerFrom(const QJsonValue &value, const QString &key)
{
    // toInteger answers its default for numbers that are no whole qint64, so two
    // different defaults tell a real integer from a fraction.
    if (!value.isDouble() || (value.toInteger(0) == 0 && value.toInteger(1) == 1))
        fail(QStringLiteral("\"%1\" is not an integer").arg(key));
    // Traced through the check above: 0 answers 0 to both defaults and 1 answers 1 to both, so
    // they pass; 2.5 answers 0 and then 1, which is the one pair that fails.
    return value.toInteger();
}

QString stringFrom(const QJsonValue &value, const QString &key)
{
    if (!value.isString())
        fail(QStringLiteral("\"%1\" is not a string").arg(key));
    return value.toString();
}

// Reads an enumeration from its stored text in two steps: a non-string fails in stringFrom, and a
// string with no entry in the type's RawValues table fails here. An orientation of "sideways"
// reports: "orientation" holds an unknown value "sideways".
template <typename E>
E rawFrom(const QJsonValue &value, const QString &key)
{
    const auto decoded = fromRaw<E>(stringFrom(value, key));
    if (!decoded)
        fail(QStringLiteral("\"%1\" holds an unknown value \"%2\"").arg(key, value.toString()));
    return *decoded;
}

bool requireBool(const QJsonObject &object, const QString &key)
{
    return boolFrom(requireMember(object, key), key);
}

int64_t requireInteger(const QJsonObject &object, const QString &key)
{
    return integerFrom(requireMember(object, key), key);
}

QString requireString(const QJsonObject &object, const QString &key)
{
    return stringFrom(requireMember(object, key), key);
}

// E cannot be deduced from the arguments, so callers name it; it selects the table that the text
// is looked up in.
template <typename E>
E requireRaw(const QJsonObject &object, const QString &key)
{
    return rawFrom<E>(requireMember(object, key), key);
}

// Optional members: missing or null is absent, any other type fails.
std::optional<double> optionalDouble(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return isAbsent(value) ? std::nullopt : std::optional(doubleFrom(value, key));
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return isAbsent(value) ? std::nullopt : std::optional(stringFrom(value, key));
}

// Members that fall back to a default when missing or null.
bool boolOr(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    // The fallback covers absence only. A "paginated" of "yes" still fails the whole decode
    // instead of quietly becoming the default.
    return isAbsent(value) ? fallback : boolFrom(value, key);
}

double doubleOr(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return isAbsent(value) ? fallback : doubleFrom(value, key);
}

// An absent value leaves its key out instead of writing null. The optional readers take both as
// absent, so the value survives a round trip either way.
void insertOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

// A slot is an object whose single case key says what it shows, with the case's value, if it has
// one, under "_0" in a nested object. Fixed text "Draft" reads from {"text":{"_0":"Draft"}} and a
// page number from {"pageNumber":{}}.
HeaderFooterContent decodeContent(const QJsonValue &json)
{
    using Kind = HeaderFooterContent::Kind;
    const QJsonObject object = requireObject(json, QStringLiteral("Header or footer content"));
    std::optional<Kind> kind;
    int caseMembers = 0;
    // Counts the keys that name a case and passes over others, so an unknown extra member does no
    // harm, but two cases side by side are ambiguous and must be refused.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto named = fromRaw<Kind>(it.key())) {
            kind = named;
            ++caseMembers;
        }
    }
    // Also catches an object with no case at all. Past this point kind is known to be set, which
    // the dereferences below rely on.
    if (caseMembers != 1)
        fail(QStringLiteral("Invalid number of keys found, expected one."));

    // The nested object is required even for cases that carry no value: {"pageCount":{}} decodes,
    // {"pageCount":true} and {"pageCount":null} fail.
    const QJsonObject payload = requireObject(object.value(toRaw(*kind)), toRaw(*kind));
    // The same key is written by toJson for a slot; changing one side alone makes texts and dates
    // unreadable.
    const QString valueKey = QStringLiteral("_0");
    switch (*kind) {
    case Kind::text:
        return HeaderFooterContent::fixedText(requireString(payload, valueKey));
    case Kind::date:
        return HeaderFooterContent::date(requireRaw<HeaderFooterDateFormat>(payload, valueKey));
    // Cases without a value land here, and whatever their nested object holds is ignored. A new
    // kind that carries a value needs its own case above, or the value is dropped on reading.
    default:
        return HeaderFooterContent{*kind, {}, {}};
    }
}

// All six members are required even when enabled is false, so a switched-off header still has to
// spell out its three slots.
HeaderFooterConfig decodeHeaderFooter(const QJsonValue &json)
{
    const QJsonObject object = requireObject(json, QStringLiteral("Header or footer"));
    HeaderFooterConfig config;
    config.enabled = requireBool(object, QStringLiteral("enabled"));
    config.leftContent = decodeContent(requireMember(object, QStringLiteral("leftContent")));
    config.centerContent = decodeContent(requireMember(object, QStringLiteral("centerContent")));
    config.rightContent = decodeContent(requireMember(object, QStringLiteral("rightContent")));
    config.fontSize = requireInteger(object, QStringLiteral("fontSize"));
    config.showSeparator = requireBool(object, QStringLiteral("showSeparator"));
    return config;
}

PageNumberConfig decodePageNumbers(const QJsonValue &json)
{
    const QJsonObject object = requireObject(json, QStringLiteral("Page numbers"));
    PageNumberConfig config;
    config.enabled = requireBool(object, QStringLiteral("enabled"));
    config.position = requireRaw<PageNumberPosition>(object, QStringLiteral("position"));
    config.startNumber = requireInteger(object, QStringLiteral("startNumber"));
    config.format = requireRaw<PageNumberFormat>(object, QStringLiteral("format"));
    config.fontSize = requireInteger(object, QStringLiteral("fontSize"));
    return config;
}

// Lenient where the other decoders are strict: a missing or null member keeps its default or stays
// absent, so {} decodes to plain default options. Members that are present must still have the
// right type.
PDFExportOptions decodePDFOptions(const QJsonValue &json)
{
    const QJsonObject object = requireObject(json, QStringLiteral("PDF options"));
    // Supplies the fallbacks from the struct's own initialisers, so a default changed in the
    // header applies here as well.
    const PDFExportOptions defaults;
    PDFExportOptions options;
    options.imageQuality = doubleOr(object, QStringLiteral("imageQuality"), defaults.imageQuality);
    options.embedFonts = boolOr(object, QStringLiteral("embedFonts"), defaults.embedFonts);
    options.title = optionalString(object, QStringLiteral("title"));
    options.author = optionalString(object, QStringLiteral("author"));
    options.subject = optionalString(object, QStringLiteral("subject"));
    const QJsonValue keywords = object.value(QStringLiteral("keywords"));
    // Absent keywords leave the list empty. Inside the array there is no such leniency: one null
    // or number among the strings fails the decode.
    if (!isAbsent(keywords)) {
        if (!keywords.isArray())
            fail(QStringLiteral("\"keywords\" is not an array"));
        for (const QJsonValue &keyword : keywords.toArray())
            options.keywords.append(stringFrom(keyword, QStringLiteral("keywords")));
    }
    options.pdfACompliant = boolOr(object, QStringLiteral("pdfACompliant"), defaults.pdfACompliant);
    options.includeOutline = boolOr(object, QStringLiteral("includeOutline"), defaults.includeOutline);
    options.paginated = boolOr(object, QStringLiteral("paginated"), defaults.paginated);
    options.backgroundColorOverride = optionalString(object, QStringLiteral("backgroundColorOverride"));
    options.codeBackgroundColorOverride = optionalString(object, QStringLiteral("codeBackgroundColorOverride"));
    options.textColorOverride = optionalString(object, QStringLiteral("textColorOverride"));
    options.fontSizeScale = doubleOr(object, QStringLiteral("fontSizeScale"), defaults.fontSizeScale);
    // Read by hand because the optional helpers cover only numbers and strings; this one also has
    // to be looked up in the font family table.
    const QJsonValue fontFamily = object.value(QStringLiteral("fontFamilyOverride"));
    if (!isAbsent(fontFamily))
        options.fontFamilyOverride = rawFrom<ExportFontFamily>(fontFamily, QStringLiteral("fontFamilyOverride"));
    return options;
}

// Strict: each member must be there. Reading a new field with a require helper makes JSON stored
// without that field fail, and through decodeSettings the whole settings with it; a fallback
// helper avoids that.
DOCXExportOptions decodeDOCXOptions(const QJsonValue &json)
{
    const QJsonObject object = requireObject(json, QStringLiteral("DOCX options"));
    DOCXExportOptions options;
    options.embedFonts = requireBool(object, QStringLiteral("embedFonts"));
    options.compatibilityMode = requireRaw<WordCompatibility>(object, QStringLiteral("compatibilityMode"));
    options.includeTableOfContents = requireBool(object, QStringLiteral("includeTableOfContents"));
    options.tocHeadingLevels = requireInteger(object, QStringLiteral("tocHeadingLevels"));
    options.useHeadingStyles = requireBool(object, QStringLiteral("useHeadingStyles"));
    options.preserveCodeLanguage = requireBool(object, QStringLiteral("preserveCodeLanguage"));
    return options;
}

// Members are read in this order and the first failure ends the decode, so the message names the
// first bad member only. The custom paper sizes and the page range may be absent; the rest, the
// nested objects included, must be present.
ExportSettings decodeSettings(const QJsonValue &json)
{
    const QJsonObject object = requireObject(json, QStringLiteral("Export settings"));
    ExportSettings settings;
    settings.paperSize = requireRaw<PaperSize>(object, QStringLiteral("paperSize"));
    settings.orientation = requireRaw<PageOrientation>(object, QStringLiteral("orientation"));
    settings.customPaperWidth = optionalDouble(object, QStringLiteral("customPaperWidth"));
    settings.customPaperHeight = optionalDouble(object, QStringLiteral("customPaperHeight"));
    settings.marginTop = requireInteger(object, QStringLiteral("marginTop"));
    settings.marginBottom = requireInteger(object, QStringLiteral("marginBottom"));
    settings.marginLeft = requireInteger(object, QStringLiteral("marginLeft"));
    settings.marginRight = requireInteger(object, QStringLiteral("marginRight"));
    settings.header = decodeHeaderFooter(requireMember(object, QStringLiteral("header")));
    settings.footer = decodeHeaderFooter(requireMember(object, QStringLiteral("footer")));
    settings.pageNumbers = decodePageNumbers(requireMember(object, QStringLiteral("pageNumbers")));
    settings.themeId = requireString(object, QStringLiteral("themeId"));
    settings.textDirection = requireRaw<TextDirection>(object, QStringLiteral("textDirection"));
    settings.pdfOptions = decodePDFOptions(requireMember(object, QStringLiteral("pdfOptions")));
    settings.docxOptions = decodeDOCXOptions(requireMember(object, QStringLiteral("docxOptions")));
    // Kept as the raw text; its syntax is not checked here, so a malformed range does not fail the
    // decode.
    settings.pageRange = optionalString(object, QStringLiteral("pageRange"));
    return settings;
}

// Runs a decoder and turns its exception into an empty result. A null error pointer is allowed. On
// success the error text is left untouched, so callers must judge by the returned optional and not
// by the text. Other exceptions pass through.
template <typename T, typename Decode>
std::optional<T> decodeOrNothing(const QJsonValue &json, QString *error, Decode decode)
{
    try {
        return decode(json);
    } catch (const DecodeFailure &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
}

} // namespace

// Writes the value only for the kind that uses it; a leftover text in another kind is dropped,
// which operator== does not notice. The nested object is written even when empty, because
// decodeContent insists on it.
QJsonObject toJson(const HeaderFooterContent &content)
{
    QJsonObject payload;
    if (content.kind == HeaderFooterContent::Kind::text)
        payload.insert(QStringLiteral("_0"), content.text);
    else if (content.kind == HeaderFooterContent::Kind::date)
        payload.insert(QStringLiteral("_0"), toRaw(content.dateFormat));
    return QJsonObject{{toRaw(content.kind), payload}};
}

QJsonObject toJson(const HeaderFooterConfig &config)
{
    return QJsonObject{
        {QStringLiteral("enabled"), config.enabled},
        {QStringLiteral("leftContent"), toJson(config.leftContent)},
        {QStringLiteral("centerContent"), toJson(config.centerContent)},
        {QStringLiteral("rightContent"), toJson(config.rightContent)},
        {QStringLiteral("fontSize"), qint64(config.fontSize)},
        {QStringLiteral("showSeparator"), config.showSeparator},
    };
}

// The qint64 casts here and in the other overloads pick one QJsonValue constructor; where int64_t
// is long, the conversion would be ambiguous without them.
QJsonObject toJson(const PageNumberConfig &config)
{
    return QJsonObject{
        {QStringLiteral("enabled"), config.enabled},
        {QStringLiteral("position"), toRaw(config.position)},
        {QStringLiteral("startNumber"), qint64(config.startNumber)},
        {QStringLiteral("format"), toRaw(config.format)},
        {QStringLiteral("fontSize"), qint64(config.fontSize)},
    };
}

// Members with a plain value are always written, an empty keyword list as []. The optional ones
// are added afterwards, since an initialiser list cannot leave a key out.
QJsonObject toJson(const PDFExportOptions &options)
{
    QJsonObject object{
        {QStringLiteral("imageQuality"), options.imageQuality},
        {QStringLiteral("embedFonts"), options.embedFonts},
        {QStringLiteral("keywords"), QJsonArray::fromStringList(options.keywords)},
        {QStringLiteral("pdfACompliant"), options.pdfACompliant},
        {QStringLiteral("includeOutline"), options.includeOutline},
        {QStringLiteral("paginated"), options.paginated},
        {QStringLiteral("fontSizeScale"), options.fontSizeScale},
    };
    insertOptional(object, QStringLiteral("title"), options.title);
    insertOptional(object, QStringLiteral("author"), options.author);
    insertOptional(object, QStringLiteral("subject"), options.subject);
    insertOptional(object, QStringLiteral("backgroundColorOverride"), options.backgroundColorOverride);
    insertOptional(object, QStringLiteral("codeBackgroundColorOverride"), options.codeBackgroundColorOverride);
    insertOptional(object, QStringLiteral("textColorOverride"), options.textColorOverride);
    // Needs its stored text rather than the enumerator, so it does not go through insertOptional.
    if (options.fontFamilyOverride)
        object.insert(QStringLiteral("fontFamilyOverride"), toRaw(*options.fontFamilyOverride));
    return object;
}

QJsonObject toJson(const DOCXExportOptions &options)
{
    return QJsonObject{
        {QStringLiteral("embedFonts"), options.embedFonts},
        {QStringLiteral("compatibilityMode"), toRaw(options.compatibilityMode)},
        {QStringLiteral("includeTableOfContents"), options.includeTableOfContents},
        {QStringLiteral("tocHeadingLevels"), qint64(options.tocHeadingLevels)},
        {QStringLiteral("useHeadingStyles"), options.useHeadingStyles},
        {QStringLiteral("preserveCodeLanguage"), options.preserveCodeLanguage},
    };
}

// Must write each member that decodeSettings requires; one left out here would make freshly
// written settings unreadable.
QJsonObject toJson(const ExportSettings &settings)
{
    QJsonObject object{
        {QStringLiteral("paperSize"), toRaw(settings.paperSize)},
        {QStringLiteral("orientation"), toRaw(settings.orientation)},
        {QStringLiteral("marginTop"), qint64(settings.marginTop)},
        {QStringLiteral("marginBottom"), qint64(settings.marginBottom)},
        {QStringLiteral("marginLeft"), qint64(settings.marginLeft)},
        {QStringLiteral("marginRight"), qint64(settings.marginRight)},
        {QStringLiteral("header"), toJson(settings.header)},
        {QStringLiteral("footer"), toJson(settings.footer)},
        {QStringLiteral("pageNumbers"), toJson(settings.pageNumbers)},
        {QStringLiteral("themeId"), settings.themeId},
        {QStringLiteral("textDirection"), toRaw(settings.textDirection)},
        {QStringLiteral("pdfOptions"), toJson(settings.pdfOptions)},
        {QStringLiteral("docxOptions"), toJson(settings.docxOptions)},
    };
    insertOptional(object, QStringLiteral("customPaperWidth"), settings.customPaperWidth);
    insertOptional(object, QStringLiteral("customPaperHeight"), settings.customPaperHeight);
    insertOptional(object, QStringLiteral("pageRange"), settings.pageRange);
    return object;
}

std::optional<ExportSettings> exportSettingsFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<ExportSettings>(json, error, decodeSettings);
}

// An empty object is enough here and gives the default options.
std::optional<PDFExportOptions> pdfExportOptionsFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<PDFExportOptions>(json, error, decodePDFOptions);
}

// Unlike the PDF options, {} gives nothing here, with the message: Missing value for "embedFonts".
std::optional<DOCXExportOptions> docxExportOptionsFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<DOCXExportOptions>(json, error, decodeDOCXOptions);
}

std::optional<PageNumberConfig> pageNumberConfigFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<PageNumberConfig>(json, error, decodePageNumbers);
}

std::optional<HeaderFooterConfig> headerFooterConfigFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<HeaderFooterConfig>(json, error, decodeHeaderFooter);
}

std::optional<HeaderFooterContent> headerFooterContentFromJson(const QJsonValue &json, QString *error)
{
    return decodeOrNothing<HeaderFooterContent>(json, error, decodeContent);
}

// Compact output carries no line breaks or indentation, and decodeExportSettings reads it back.
QByteArray encodeExportSettings(const ExportSettings &settings)
{
    return QJsonDocument(toJson(settings)).toJson(QJsonDocument::Compact);
}

// Fails at one of three stages, each with its own message: text that is not JSON, JSON whose top
// level is not an object, and an object whose members do not fit. Empty input already fails at the
// first.
std::optional<ExportSettings> decodeExportSettings(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    // An array parses without error, yet object() would answer an empty object for it, and the
    // message would then complain of a missing "paperSize".
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("Export settings is not a JSON object");
        return std::nullopt;
    }
    return exportSettingsFromJson(document.object(), error);
}
