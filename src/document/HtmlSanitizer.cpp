#include "document/HtmlSanitizer.h"

#include "document/DocumentStyleFilter.h"
#include "document/PageOwnNames.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

// Characters a plain tag or attribute name is made of; anything else in a name
// is a trick to make browsers and this cleaner disagree.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u':' || u == u'.';
}

QString asciiLower(QStringView text)
{
    QString lower = text.toString();
    for (QChar &c : lower) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

// Undoes character references as a browser does in attribute values, numeric
// ones with or without their semicolon and the named ones that spell URL syntax.
QString decodeReferences(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    static const std::array<std::pair<const char *, char16_t>, 18> named{{
        {"colon", u':'}, {"tab", u'\t'}, {"newline", u'\n'}, {"sol", u'/'},
        {"lpar", u'('}, {"rpar", u')'}, {"amp", u'&'}, {"nbsp", u' '},
        {"quot", u'"'}, {"apos", u'\''}, {"lt", u'<'}, {"gt", u'>'}, {"semi", u';'},
        {"comma", u','}, {"bsol", u'\\'}, {"lcub", u'{'}, {"rcub", u'}'}, {"ast", u'*'},
    }};
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < text.size() && text.at(j) == QLatin1Char('#')) {
            ++j;
            const bool hex = j < text.size() && (text.at(j) == QLatin1Char('x') || text.at(j) == QLatin1Char('X'));
            if (hex)
                ++j;
            const qsizetype digitsStart = j;
            char32_t value = 0;
            while (j < text.size()) {
                const char16_t u = text.at(j).unicode();
                int digit = -1;
                if (u >= u'0' && u <= u'9')
                    digit = u - u'0';
                else if (hex && u >= u'a' && u <= u'f')
                    digit = u - u'a' + 10;
                else if (hex && u >= u'A' && u <= u'F')
                    digit = u - u'A' + 10;
                if (digit < 0)
                    break;
                value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
                ++j;
            }
            if (j > digitsStart) {
                if (j < text.size() && text.at(j) == QLatin1Char(';'))
                    ++j;
                if (value == 0 || value >= 0x110000)
                    value = 0xFFFD;
                out += QString::fromUcs4(&value, 1);
                i = j;
                continue;
            }
        } else {
            qsizetype end = j;
            while (end < text.size() && isAsciiLetter(text.at(end)))
                ++end;
            const QString name = asciiLower(text.mid(j, end - j));
            const auto known = std::find_if(named.begin(), named.end(),
                                            [&](const auto &entry) { return name == QLatin1String(entry.first); });
            if (known != named.end()) {
                if (end < text.size() && text.at(end) == QLatin1Char(';'))
                    ++end;
                out += QChar(known->second);
                i = end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The value as a URL parser sees its scheme: references decoded, white space
// and control characters gone (browsers drop tabs and line breaks anywhere in a
// URL and ignore leading controls), ASCII lower-cased.
QString normalizedForSchemeCheck(QStringView value)
{
    const QString decoded = decodeReferences(value);
    QString out;
    out.reserve(decoded.size());
    for (const QChar c : decoded) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            continue;
        out += (c.unicode() >= u'A' && c.unicode() <= u'Z') ? QChar(c.unicode() + 32) : c;
    }
    return out;
}

bool isImageDataURL(QStringView normalized)
{
    return normalized.startsWith(QLatin1String("data:image/"));
}

bool startsWithScriptScheme(const QString &normalized)
{
    return normalized.startsWith(QLatin1String("javascript:")) || normalized.startsWith(QLatin1String("vbscript:"));
}

bool containsScriptScheme(const QString &normalized)
{
    return normalized.contains(QLatin1String("javascript:")) || normalized.contains(QLatin1String("vbscript:"));
}

// Attributes whose whole value is one URL; in any other attribute (style, SVG
// animation values, meta content) a script URL may stand anywhere in the value.
bool isUrlAttribute(const QString &lowerName)
{
    static const char *const names[] = {
        "href", "src", "xlink:href", "action", "formaction", "background", "poster", "data", "codebase",
        "cite", "longdesc", "usemap", "lowsrc", "dynsrc", "ping", "manifest", "icon", "profile", "archive",
        "classid",
    };
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char *name) { return lowerName == QLatin1String(name); });
}

enum class Treatment { keep, dropTag, dropElement };

bool isOneOf(const QString &lowerName, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *name) { return lowerName == QLatin1String(name); });
}

// The element the HTML parser makes of a start tag of that name (lower
// case), outside SVG and MathML: it reads a few names as others ("image" as
// "img"), and a tag is judged as the element it becomes. Inside SVG an
// "image" stays SVG's own picture, which the rules of "img" leave as sound.
QString elementMadeOf(const QString &lowerName)
{
    if (lowerName == QLatin1String("image"))
        return QStringLiteral("img");
    return lowerName;
}

// A noscript element is read as markup where scripting is off (a patch's
// template, DOMParser) and as text where it is on (the page itself): it goes
// with its content. MathML glyph and alignment marks change namespace when
// markup around them is parsed again. A base element would move every
// relative address, plaintext would turn the rest of the page into text. The
// html and body elements are the page's own: their tags in a document only
// give the page's elements attributes of the document's, which no later
// update of the page could take back.
Treatment treatmentOf(const QString &lowerName)
{
    if (isOneOf(lowerName, {"script", "iframe", "noscript"}))
        return Treatment::dropElement;
    if (isOneOf(lowerName, {"object", "embed", "form", "base", "plaintext", "mglyph", "malignmark", "html", "body"}))
        return Treatment::dropTag;
    return Treatment::keep;
}

struct Attribute
{
    QStringView name;
    QStringView value;
    bool hasValue = false;
};

struct Tag
{
    bool isEnd = false;
    bool selfClosing = false;
    QStringView name;
    QList<Attribute> attributes;
    qsizetype end = 0;   // index just past the closing ">"
};

// Reads the tag starting at html[start] ("<" followed by a letter, or "</" and a
// letter) the way the HTML tokenizer does. None when the tag does not end in
// this piece or its name holds characters a plain name never has.
std::optional<Tag> readTag(const QString &html, qsizetype start)
{
    Tag tag;
    qsizetype i = start + 1;
    if (html.at(i) == QLatin1Char('/')) {
        tag.isEnd = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>'))
        ++i;
    tag.name = QStringView(html).mid(nameStart, i - nameStart);
    if (!std::all_of(tag.name.begin(), tag.name.end(), isNameChar))
        return std::nullopt;

    const qsizetype n = html.size();
    while (true) {
        while (i < n && (isHtmlSpace(html.at(i)) || html.at(i) == QLatin1Char('/'))) {
            tag.selfClosing = html.at(i) == QLatin1Char('/');
            ++i;
        }
        if (i >= n)
            return std::nullopt;
        if (html.at(i) == QLatin1Char('>')) {
            tag.end = i + 1;
            return tag;
        }
        tag.selfClosing = false;
        Attribute attribute;
        const qsizetype attrStart = i;
        ++i;   // a first "=" belongs to the name
        while (i < n && !isHtmlSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>')
               && html.at(i) != QLatin1Char('='))
            ++i;
        attribute.name = QStringView(html).mid(attrStart, i - attrStart);
        qsizetype j = i;
        while (j < n && isHtmlSpace(html.at(j)))
            ++j;
        if (j < n && html.at(j) == QLatin1Char('=')) {
            ++j;
            while (j < n && isHtmlSpace(html.at(j)))
                ++j;
            if (j >= n)
                return std::nullopt;
            attribute.hasValue = true;
            const QChar quote = html.at(j);
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                const qsizetype close = html.indexOf(quote, j + 1);
                if (close < 0)
                    return std::nullopt;
                attribute.value = QStringView(html).mid(j + 1, close - j - 1);
                i = close + 1;
            } else {
                qsizetype k = j;
                while (k < n && !isHtmlSpace(html.at(k)) && html.at(k) != QLatin1Char('>'))
                    ++k;
                attribute.value = QStringView(html).mid(j, k - j);
                i = k;
            }
        }
        tag.attributes.append(attribute);
    }
}

// A meta element with http-equiv acts on the page (a refresh to another
// address, cookies, a policy of its own): never kept.
bool isPragma(const QString &lowerName, const Tag &tag)
{
    return lowerName == QLatin1String("meta") && std::any_of(tag.attributes.begin(), tag.attributes.end(),
                                                             [](const Attribute &attribute) {
                                                                 return asciiLower(attribute.name)
                                                                     == QLatin1String("http-equiv");
                                                             });
}

// Attributes through which SVG animation sets another attribute (an href
// among them) to a value of its own.
bool isAnimationValueAttribute(const QString &lowerName)
{
    return lowerName == QLatin1String("values") || lowerName == QLatin1String("to")
           || lowerName == QLatin1String("from") || lowerName == QLatin1String("by");
}

// SVG presentation attributes that take a URL or an image: each is a style
// declaration of the same name written as an attribute, and loads what it
// names as the declaration would.
bool isPresentationAttributeWithAddress(const QString &lowerName)
{
    return isOneOf(lowerName, {"cursor", "fill", "stroke", "filter", "mask", "clip-path", "marker", "marker-start",
                               "marker-mid", "marker-end", "color-profile"});
}

// Whether a presentation attribute's value, or a value SVG animation gives an
// attribute, stays within what a document's styles may load. An animation's
// value list is judged item by item, as the value of any property.
bool isAllowedStyleValue(const QString &lowerName, QStringView value)
{
    if (isPresentationAttributeWithAddress(lowerName)) {
        const QString declaration = lowerName + QLatin1Char(':') + value.toString();
        return DocumentStyleFilter::filtered(declaration) == declaration;
    }
    QString items = value.toString();
    items.replace(QLatin1Char(';'), QLatin1Char(','));
    const QString declaration = QLatin1StringView("--value:") + items;
    return DocumentStyleFilter::filtered(declaration) == declaration;
}

// Every data URL of a source set is an image.
bool isImageSourceSet(const QString &normalized)
{
    for (qsizetype at = normalized.indexOf(QLatin1String("data:")); at >= 0;
         at = normalized.indexOf(QLatin1String("data:"), at + 1)) {
        if (!isImageDataURL(QStringView(normalized).mid(at)))
            return false;
    }
    return true;
}

// Whether an attribute may hold the value: no script URL, and no address
// a style may not load. A data URL is a whole document of its own (an SVG
// with handlers, an HTML page) wherever it is not loaded as an image, so it
// stays only in the source of an img element. SVG use elements would load
// the document they name: they keep references to elements of this page only.
bool isSafeValue(const QString &lowerTagName, const QString &lowerName, QStringView value)
{
    const QString normalized = normalizedForSchemeCheck(value);
    const bool isImage = lowerTagName == QLatin1String("img");
    if (lowerTagName == QLatin1String("use") && (lowerName == QLatin1String("href") || lowerName == QLatin1String("xlink:href")))
        return normalized.startsWith(QLatin1Char('#'));
    if (isImage && lowerName == QLatin1String("srcset"))
        return !containsScriptScheme(normalized) && isImageSourceSet(normalized);
    if (isUrlAttribute(lowerName)) {
        if (startsWithScriptScheme(normalized))
            return false;
        if (!normalized.startsWith(QLatin1String("data:")))
            return true;
        return isImage && lowerName == QLatin1String("src") && isImageDataURL(normalized);
    }
    if (isAnimationValueAttribute(lowerName) && normalized.contains(QLatin1String("data:")))
        return false;
    if ((isPresentationAttributeWithAddress(lowerName) || isAnimationValueAttribute(lowerName))
        && !isAllowedStyleValue(lowerName, decodeReferences(value)))
        return false;
    return !containsScriptScheme(normalized);
}

// The attributes a note's own styles take: the style attribute, those that
// name a font family (which may be a face another note's sheet defines), and
// those that expose an element to "::part()" rules of the page around it
// (the hover card's host, for one, is open to the hovering note's sheet).
bool isStyleAttribute(const QString &lowerName)
{
    return isOneOf(lowerName, {"style", "face", "font-family", "part", "exportparts"});
}

// A link element that brings a style sheet of its own: styles the sanitizer
// never sees.
bool isStyleSheetLink(const QString &lowerName, const Tag &tag)
{
    return lowerName == QLatin1String("link")
        && std::any_of(tag.attributes.begin(), tag.attributes.end(), [](const Attribute &attribute) {
               return asciiLower(attribute.name) == QLatin1String("rel")
                   && asciiLower(decodeReferences(attribute.value)).contains(QLatin1String("stylesheet"));
           });
}

// A class list without the classes the program's page scripts and sheets
// act on: only links the renderer made open notes, only runs the page made
// keep their measured style, and so on (see PageOwnNames).
QString withoutProgramClasses(const QString &plain)
{
    static const QRegularExpression whitespace(QStringLiteral("[ \t\n\r\f]+"));
    QStringList kept;
    for (const QString &token : plain.split(whitespace, Qt::SkipEmptyParts)) {
        if (!PageOwnNames::isOwnClass(asciiLower(token)))
            kept << token;
    }
    return kept.join(QLatin1Char(' '));
}

// Escapes a plain attribute value for a double-quoted attribute.
QString escapedValue(QStringView plain)
{
    QString out;
    out.reserve(plain.size());
    for (const QChar c : plain) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c; break;
        }
    }
    return out;
}

void appendRebuilt(QString &out, const Tag &tag, const QList<bool> &keep)
{
    out += QLatin1Char('<');
    if (tag.isEnd)
        out += QLatin1Char('/');
    out += tag.name;
    for (qsizetype a = 0; a < tag.attributes.size(); ++a) {
        if (!keep[a])
            continue;
        const Attribute &attribute = tag.attributes[a];
        out += QLatin1Char(' ');
        out += attribute.name;
        if (!attribute.hasValue)
            continue;
        out += QLatin1String("=\"");
        for (const QChar c : attribute.value) {
            if (c == QLatin1Char('"'))
                out += QLatin1String("&quot;");
            else if (c == QLatin1Char('<'))
                out += QLatin1String("&lt;");
            else if (c == QLatin1Char('>'))
                out += QLatin1String("&gt;");
            else
                out += c;
        }
        out += QLatin1Char('"');
    }
    if (tag.selfClosing)
        out += QLatin1String(" /");
    out += QLatin1Char('>');
}

// Index just past the end tag of a script or iframe element opened before
// `from`, or the end of the piece when it is not closed here.
qsizetype endOfElement(const QString &html, qsizetype from, const QString &lowerName)
{
    const QString closing = QLatin1String("</") + lowerName;
    qsizetype at = from;
    while ((at = html.indexOf(closing, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = at + closing.size();
        if (after >= html.size())
            return html.size();
        const QChar next = html.at(after);
        if (isHtmlSpace(next) || next == QLatin1Char('/') || next == QLatin1Char('>')) {
            const qsizetype close = html.indexOf(QLatin1Char('>'), after);
            return close < 0 ? html.size() : close + 1;
        }
        at = after;
    }
    return html.size();
}

// HTML elements that end SVG or MathML content where they stand: the parser
// closes the open foreign elements and makes them HTML elements.
bool isBreakout(const QString &lowerName, const Tag &tag)
{
    if (tag.isEnd)
        return isOneOf(lowerName, {"br", "p"});
    if (lowerName == QLatin1String("font"))
        return std::any_of(tag.attributes.begin(), tag.attributes.end(), [](const Attribute &attribute) {
            return isOneOf(asciiLower(attribute.name), {"color", "face", "size"});
        });
    return isOneOf(lowerName, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt",
                               "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li",
                               "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span",
                               "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"});
}

// Elements whose text a browser writes out as it stands when it serialises
// a page, by name, whatever their namespace.
bool writesTextLiterally(const QString &lowerName)
{
    return isOneOf(lowerName, {"style", "xmp", "iframe", "noembed", "noframes", "script", "noscript", "plaintext"});
}

// Elements whose content an HTML parser reads as text up to their end tag.
bool holdsRawText(const QString &lowerName)
{
    return writesTextLiterally(lowerName) || isOneOf(lowerName, {"textarea", "title"});
}

// Appends the text from `from` up to the next "<" and gives that "<"'s
// index; -1 once the rest of the text is appended.
qsizetype copyTextUpToTag(QString &out, const QString &html, qsizetype from)
{
    const qsizetype lt = html.indexOf(QLatin1Char('<'), from);
    out += QStringView(html).mid(from, lt < 0 ? -1 : lt - from);
    return lt;
}

// Index of the end tag "</name" (any letter case) from `from`, or -1.
qsizetype indexOfEndTag(const QString &html, qsizetype from, const QString &lowerName)
{
    const QString closing = QLatin1String("</") + lowerName;
    for (qsizetype at = html.indexOf(closing, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(closing, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + closing.size();
        if (after >= html.size() || isHtmlSpace(html.at(after)) || html.at(after) == QLatin1Char('/')
            || html.at(after) == QLatin1Char('>'))
            return at;
    }
    return -1;
}

// Index just past a comment or other markup declaration starting at `at`
// ("<!", "<?" or "</" not followed by a letter), as the tokenizer ends it.
qsizetype endOfDeclaration(const QString &html, qsizetype at, bool foreign)
{
    const QStringView rest = QStringView(html).mid(at);
    if (rest.startsWith(u"<!--")) {
        if (rest.startsWith(u"<!-->"))
            return at + 5;
        if (rest.startsWith(u"<!--->"))
            return at + 6;
        for (qsizetype dash = html.indexOf(QLatin1String("--"), at + 4); dash >= 0;
             dash = html.indexOf(QLatin1String("--"), dash + 1)) {
            const QStringView after = QStringView(html).mid(dash + 2);
            if (after.startsWith(u">"))
                return dash + 3;
            if (after.startsWith(u"!>"))
                return dash + 4;
        }
        return html.size();
    }
    if (foreign && rest.startsWith(u"<![CDATA[")) {
        const qsizetype end = html.indexOf(QLatin1String("]]>"), at + 9);
        return end < 0 ? html.size() : end + 3;
    }
    const qsizetype close = html.indexOf(QLatin1Char('>'), at + 1);
    return close < 0 ? html.size() : close + 1;
}

// Whether any start tag is an svg, math, mglyph or malignmark one: one
// sweep from "<" to "<", as most bodies hold none.
bool holdsForeignContent(const QString &html)
{
    static const QLatin1String names[] = {QLatin1String("svg"), QLatin1String("math"), QLatin1String("mglyph"),
                                          QLatin1String("malignmark")};
    const QStringView text(html);
    for (qsizetype at = text.indexOf(QLatin1Char('<')); at >= 0; at = text.indexOf(QLatin1Char('<'), at + 1)) {
        const QChar first = at + 1 < text.size() ? text.at(at + 1) : QChar();
        if (first != QLatin1Char('s') && first != QLatin1Char('S') && first != QLatin1Char('m') && first != QLatin1Char('M'))
            continue;
        const QStringView rest = text.mid(at + 1);
        for (const QLatin1String &name : names) {
            if (rest.startsWith(name, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// Whether a comment starting at `at` ("<!--") runs to the end of `html`
// without being ended there.
bool isOpenComment(const QString &html, qsizetype at)
{
    if (endOfDeclaration(html, at, false) < html.size())
        return false;
    return !QStringView(html).mid(at).startsWith(u"<!-->") && !QStringView(html).mid(at).startsWith(u"<!--->")
        && !html.endsWith(QLatin1String("-->")) && !html.endsWith(QLatin1String("--!>"));
}

// The end tags (and comment end) that close what a cleaned piece leaves open
// and would take in all that follows it: a comment, an element whose content
// is read as text up to its end tag (a textarea, a title, xmp, ...), a
// template (whose content is inert) or a select (which drops the tags in it).
// Left so, a piece would swallow the rest of the page, the program's own
// scripts and sheets with it. Inside SVG and MathML such elements may be
// foreign ones, whose content is markup, or stand in an HTML integration
// point, where it is text: there, both are allowed for (closing an element
// that is not open does nothing).
QString closingOfOpenContent(const QString &html)
{
    // What is open, outermost first: "template", "select", or a text element
    // inside SVG or MathML that may still be open.
    QStringList open;
    int foreignDepth = 0;
    const auto closing = [&open] {
        QString out;
        for (qsizetype k = open.size() - 1; k >= 0; --k)
            out += QLatin1String("</") + open.at(k) + QLatin1Char('>');
        return out;
    };
    const qsizetype n = html.size();
    for (qsizetype i = html.indexOf(QLatin1Char('<')); i >= 0; i = html.indexOf(QLatin1Char('<'), i)) {
        const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
        const bool endTag = next == QLatin1Char('/') && i + 2 < n && isAsciiLetter(html.at(i + 2));
        if (next == QLatin1Char('!') || next == QLatin1Char('?') || (next == QLatin1Char('/') && !endTag)) {
            if (QStringView(html).mid(i).startsWith(u"<!--") && isOpenComment(html, i))
                return QLatin1String("-->") + closing();
            i = endOfDeclaration(html, i, foreignDepth > 0);
            continue;
        }
        const std::optional<Tag> tag = (isAsciiLetter(next) || endTag) ? readTag(html, i) : std::nullopt;
        if (!tag) {
            ++i;
            continue;
        }
        i = tag->end;
        const QString name = asciiLower(tag->name);
        if (tag->isEnd) {
            if (name == QLatin1String("svg") || name == QLatin1String("math"))
                foreignDepth = std::max(0, foreignDepth - 1);
            // In HTML an end tag closes what is open inside too; in SVG and
            // MathML what is open inside may be text that never saw it.
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0 && foreignDepth > 0)
                open.removeAt(at);
            else if (at >= 0)
                open.resize(at);
            continue;
        }
        if (name == QLatin1String("svg") || name == QLatin1String("math")) {
            if (!tag->selfClosing)
                ++foreignDepth;
            continue;
        }
        // A select ends at another select and at the form controls that
        // cannot stand in it.
        const qsizetype select = open.lastIndexOf(QLatin1String("select"));
        if (select >= 0 && isOneOf(name, {"select", "input", "keygen", "textarea"})) {
            open.resize(select);
            if (name == QLatin1String("select"))
                continue;
        }
        if (name == QLatin1String("template") || name == QLatin1String("select")) {
            open.append(name);
            continue;
        }
        if (!holdsRawText(name))
            continue;
        if (foreignDepth > 0) {
            // Its content is read on as markup; open until its end tag.
            if (!tag->selfClosing)
                open.append(name);
            continue;
        }
        const qsizetype end = indexOfEndTag(html, i, name);
        if (end < 0)
            return QLatin1String("</") + name + QLatin1Char('>') + closing();
        i = end;
    }
    return closing();
}

// The value of an attribute that names an id of the page or refers to one,
// with `prefix` put before the id; none for any other attribute. Fragment
// links go to an element by its id, or by the name of an anchor.
std::optional<QString> withIdPrefix(const QString &lowerTagName, const QString &lowerName, QStringView value,
                                    const QString &prefix)
{
    if (lowerName == QLatin1String("id") || (lowerName == QLatin1String("name") && lowerTagName == QLatin1String("a")))
        return prefix + decodeReferences(value);
    if (lowerName == QLatin1String("href") || lowerName == QLatin1String("xlink:href")) {
        const QString plain = decodeReferences(value);
        if (!plain.startsWith(QLatin1Char('#')))
            return std::nullopt;
        return QLatin1Char('#') + prefix + plain.mid(1);
    }
    if (isPresentationAttributeWithAddress(lowerName)) {
        static const QRegularExpression reference(QStringLiteral("(url\\(\\s*['\"]?)#"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QString plain = decodeReferences(value);
        if (!reference.match(plain).hasMatch())
            return std::nullopt;
        // The prefix is the program's: letters, digits and underscores.
        return plain.replace(reference, QLatin1String("\\1#") + prefix);
    }
    return std::nullopt;
}

// A start tag of a finished body, and where it stands.
struct PlacedTag
{
    qsizetype start = 0;
    Tag tag;
    QString lowerName;
};

// The start tags of a finished body, in order, passing over comments,
// declarations and the text of raw-text elements (style sheets).
QList<PlacedTag> startTagsOf(const QString &html)
{
    QList<PlacedTag> tags;
    const qsizetype n = html.size();
    for (qsizetype i = html.indexOf(QLatin1Char('<')); i >= 0; i = html.indexOf(QLatin1Char('<'), i)) {
        const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
        const bool endTag = next == QLatin1Char('/') && i + 2 < n && isAsciiLetter(html.at(i + 2));
        if (next == QLatin1Char('!') || next == QLatin1Char('?') || (next == QLatin1Char('/') && !endTag)) {
            i = endOfDeclaration(html, i, false);
            continue;
        }
        std::optional<Tag> tag = (isAsciiLetter(next) || endTag) ? readTag(html, i) : std::nullopt;
        if (!tag) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        i = tag->end;
        if (tag->isEnd)
            continue;
        QString name = asciiLower(tag->name);
        if (!tag->selfClosing && holdsRawText(name)) {
            const qsizetype end = indexOfEndTag(html, i, name);
            i = end < 0 ? n : end;
        }
        tags.append({start, std::move(*tag), std::move(name)});
    }
    return tags;
}

// The name a fragment link goes to: the element of that id, or the anchor of
// that name.
std::optional<QString> placeNamedBy(const PlacedTag &placed, const Attribute &attribute)
{
    if (!attribute.hasValue)
        return std::nullopt;
    const QString name = asciiLower(attribute.name);
    if (name == QLatin1String("id") || (name == QLatin1String("name") && placed.lowerName == QLatin1String("a")))
        return decodeReferences(attribute.value);
    return std::nullopt;
}

// What an attribute is to the page, by its name (and its element's, where
// the rules differ by element; an empty element name stands for an element
// not known yet, which every element's rules apply to). It says how the
// sanitizer judges the attribute's value, and whether SVG animation may set
// it (see setsOnlyTheLook).
enum class AttributeKind {
    // Kept as written, bar a script URL anywhere in it: the look of the
    // element, or the note's own words.
    plain,
    // An SVG presentation attribute that takes an address, or a value SVG
    // animation gives: judged as the style declaration it is.
    declaration,
    // An address (a URL, a source set): judged as one; a "#" one takes the
    // prefix of an embedded note.
    address,
    // A name the page's scripts and sheets know elements by, a "#" link goes
    // to or a shadow tree places an element by (class, id, an anchor's name,
    // slot): the page's own names go, places take the prefix.
    name,
    // The note's own styles: the style attribute, the font families, the
    // parts (see Options::dropStyles).
    noteStyle,
    // Never kept: event handlers, declarative shadow roots (the page's own
    // updates could not see into one, nor take it from its host again), the
    // program's own data- attributes (through which a page script would take
    // the element for one the program made) and names of characters no plain
    // name has.
    never,
};

AttributeKind kindOf(const QString &lowerTagName, QStringView attributeName)
{
    if (attributeName.isEmpty() || !std::all_of(attributeName.begin(), attributeName.end(), isNameChar))
        return AttributeKind::never;
    const QString name = asciiLower(attributeName);
    const bool anyElement = lowerTagName.isEmpty();
    if (name.startsWith(QLatin1String("on")) || name.startsWith(QLatin1String("shadowroot"))
        || PageOwnNames::isOwnAttribute(name))
        return AttributeKind::never;
    // A named picture takes the place of the document's member of that name
    // (`<img name="querySelectorAll">`) for every script of the page, the
    // libraries that typeset formulas and draw diagrams included. It is the
    // one element a note keeps that can.
    if (name == QLatin1String("name") && lowerTagName == QLatin1String("img"))
        return AttributeKind::never;
    if (isUrlAttribute(name) || (name == QLatin1String("srcset") && (anyElement || lowerTagName == QLatin1String("img"))))
        return AttributeKind::address;
    if (isOneOf(name, {"id", "class", "slot"})
        || (name == QLatin1String("name") && (anyElement || lowerTagName == QLatin1String("a"))))
        return AttributeKind::name;
    if (isStyleAttribute(name))
        return AttributeKind::noteStyle;
    if (isPresentationAttributeWithAddress(name) || isAnimationValueAttribute(name))
        return AttributeKind::declaration;
    return AttributeKind::plain;
}

// What becomes of an attribute as written: kept, dropped, or written anew
// with `value` (plain text).
struct Judgement
{
    enum Outcome { kept, dropped, rewritten } outcome = kept;
    QString value;
};

// The one rule for every attribute a note writes.
Judgement judged(const QString &lowerTagName, const Attribute &attribute, const HtmlSanitizer::Options &options)
{
    const AttributeKind kind = kindOf(lowerTagName, attribute.name);
    if (kind == AttributeKind::never)
        return {Judgement::dropped, {}};
    const QString name = asciiLower(attribute.name);
    if (attribute.hasValue && !isSafeValue(lowerTagName, name, attribute.value))
        return {Judgement::dropped, {}};
    // An id a page script looks an element up by.
    if (name == QLatin1String("id") && attribute.hasValue && PageOwnNames::isOwnId(decodeReferences(attribute.value)))
        return {Judgement::dropped, {}};
    if (options.dropStyles && kind == AttributeKind::noteStyle)
        return {Judgement::dropped, {}};
    if (!options.idPrefix.isEmpty() && attribute.hasValue) {
        if (std::optional<QString> moved = withIdPrefix(lowerTagName, name, attribute.value, options.idPrefix))
            return {Judgement::rewritten, std::move(*moved)};
    }
    if (!attribute.hasValue || (name != QLatin1String("style") && name != QLatin1String("class")))
        return {};
    // Read as the browser reads it, and written back escaped: no reference
    // the filter does not know can spell what it took out.
    const QString plain = decodeReferences(attribute.value);
    QString kept = name == QLatin1String("style") ? DocumentStyleFilter::filtered(plain) : withoutProgramClasses(plain);
    if (kept != plain || attribute.value.contains(QLatin1Char('&')))
        return {Judgement::rewritten, std::move(kept)};
    return {};
}

// The SVG elements that change another element while the page shows: they
// set one of its attributes (or its motion), or take it out of the page.
bool isAnimationElement(const QString &lowerName)
{
    return isOneOf(lowerName, {"set", "animate", "animatemotion", "animatetransform", "animatecolor", "discard"});
}

// Whether a begin or end list of an animation holds only times and events
// of the element it animates: nothing that names another element
// ("shape.click", "other.end") and nothing this reading cannot make out.
bool timesOnlyItself(const QString &plain)
{
    static const QRegularExpression clock(QStringLiteral("[0-9:.]+(?:h|min|s|ms)?"));
    static const QRegularExpression own(
        QStringLiteral("^(?:[+-]?%1|indefinite|[a-z][a-z0-9]*(?:\\([a-z0-9]*\\))?(?:[+-]%1)?)$")
            .arg(clock.pattern()),
        QRegularExpression::CaseInsensitiveOption);
    QString compact = plain;
    compact.removeIf([](QChar c) { return isHtmlSpace(c); });
    const QStringList items = compact.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::all_of(items.begin(), items.end(), [](const QString &item) { return own.match(item).hasMatch(); });
}

// An SVG animation sets what the note could write itself, and only the look:
// the attribute it names must be of the kinds kept as written or judged as a
// style declaration, and each value it gives must pass the attribute rule
// above as written, on any element, in this piece's options (and, as the
// property of that name, the style rules). So what a note may not write, it
// may not animate, whatever the sanitizer learns to drop later. The element
// it changes is its own parent: one that names another element (a target
// elsewhere, or times taken from another element's events) could reach past
// the note into the page's own markup or a note embedded with it.
bool setsOnlyTheLook(const QString &lowerTagName, const Tag &tag, const HtmlSanitizer::Options &options)
{
    QStringList names;
    QStringList values;
    for (const Attribute &attribute : tag.attributes) {
        const QString name = asciiLower(attribute.name);
        if (name == QLatin1String("href") || name == QLatin1String("xlink:href"))
            return false;
        if (!attribute.hasValue)
            continue;
        const QString plain = decodeReferences(attribute.value);
        if ((name == QLatin1String("begin") || name == QLatin1String("end")) && !timesOnlyItself(plain))
            return false;
        if (name == QLatin1String("attributename")) {
            names << plain.trimmed();
        } else if (isAnimationValueAttribute(name)) {
            if (judged(lowerTagName, attribute, options).outcome == Judgement::dropped)
                return false;
            if (name == QLatin1String("values"))
                values << plain.split(QLatin1Char(';'));
            else
                values << plain;
        }
    }
    for (const QString &written : std::as_const(names)) {
        if (written.isEmpty())
            continue;
        // A prefixed name is judged by its local name too.
        QStringList judgedNames{written};
        if (written.contains(QLatin1Char(':')))
            judgedNames << written.section(QLatin1Char(':'), -1);
        for (const QString &name : std::as_const(judgedNames)) {
            const AttributeKind kind = kindOf(QString(), name);
            if (kind != AttributeKind::plain && kind != AttributeKind::declaration)
                return false;
            for (const QString &value : std::as_const(values)) {
                const QString item = value.trimmed();
                if (item.isEmpty())
                    continue;
                const QString escaped = escapedValue(item);
                if (judged(QString(), Attribute{name, escaped, true}, options).outcome != Judgement::kept)
                    return false;
                const QString declaration = name + QLatin1Char(':') + item;
                if (DocumentStyleFilter::filtered(declaration) != declaration)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

namespace HtmlSanitizer {

QString closeForeignContent(const QString &html)
{
    if (!holdsForeignContent(html))
        return html;
    QString out;
    out.reserve(html.size() + 64);
    // The open SVG and MathML elements, outermost first; empty in HTML.
    QStringList foreign;
    const auto closeAll = [&] {
        while (!foreign.isEmpty())
            out += QLatin1String("</") + foreign.takeLast() + QLatin1Char('>');
    };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = copyTextUpToTag(out, html, i);
        if (lt < 0)
            break;
        i = lt;
        const QChar next = lt + 1 < n ? html.at(lt + 1) : QChar();
        const bool endTag = next == QLatin1Char('/') && lt + 2 < n && isAsciiLetter(html.at(lt + 2));
        if (next == QLatin1Char('!') || next == QLatin1Char('?') || (next == QLatin1Char('/') && !endTag)) {
            const qsizetype end = endOfDeclaration(html, lt, !foreign.isEmpty());
            out += QStringView(html).mid(lt, end - lt);
            i = end;
            continue;
        }
        const std::optional<Tag> tag = (isAsciiLetter(next) || endTag) ? readTag(html, lt) : std::nullopt;
        if (!tag) {
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        const QString name = asciiLower(tag->name);
        const QStringView written = QStringView(html).mid(lt, tag->end - lt);
        if (isOneOf(name, {"mglyph", "malignmark"})) {
            i = tag->end;
            continue;
        }
        if (foreign.isEmpty()) {
            out += written;
            i = tag->end;
            if (tag->isEnd || tag->selfClosing)
                continue;
            if (name == QLatin1String("svg") || name == QLatin1String("math")) {
                foreign.append(name);
            } else if (holdsRawText(name)) {
                // Text up to the end tag, never markup.
                const qsizetype end = indexOfEndTag(html, i, name);
                const qsizetype stop = end < 0 ? n : end;
                out += QStringView(html).mid(i, stop - i);
                i = stop;
            }
            continue;
        }
        if (isBreakout(name, *tag)) {
            // Closed here as the parser closes them on the first reading;
            // the tag is read again as HTML.
            closeAll();
            continue;
        }
        i = tag->end;
        if (tag->isEnd) {
            const qsizetype open = foreign.lastIndexOf(name);
            // An end tag that matches no open foreign element would close
            // HTML elements around them on one reading and not on another.
            if (open < 0)
                continue;
            out += written;
            foreign.resize(open);
            continue;
        }
        if (writesTextLiterally(name)) {
            // Here its content is markup, yet it is written out as text: it
            // stays only when neither reading can make an element of it.
            const qsizetype end = indexOfEndTag(html, i, name);
            const QStringView content = QStringView(html).mid(i, (end < 0 ? n : end) - i);
            if (end < 0 || content.contains(QLatin1Char('<')) || content.contains(QLatin1Char('&'))) {
                if (end >= 0) {
                    const std::optional<Tag> endTag = readTag(html, end);
                    i = endTag ? endTag->end : n;
                } else {
                    i = n;
                }
                continue;
            }
        }
        out += written;
        if (!tag->selfClosing)
            foreign.append(name);
    }
    closeAll();
    return out;
}


QString withJumpsIntoEmbeds(const QString &body)
{
    if (!body.contains(QLatin1String("embed")))
        return body;
    const QList<PlacedTag> tags = startTagsOf(body);
    // The page's own places, and for each name an embedded note gives a
    // place, the prefix of the first note that gives it at the least depth.
    static const QRegularExpression embedded(QStringLiteral("^((?:embed[0-9]+_)+)(.+)$"));
    QSet<QString> places;
    QHash<QString, QString> embeddedPrefix;
    for (const PlacedTag &placed : tags) {
        for (const Attribute &attribute : placed.tag.attributes) {
            const std::optional<QString> place = placeNamedBy(placed, attribute);
            if (!place)
                continue;
            places.insert(*place);
            const QRegularExpressionMatch m = embedded.match(*place);
            if (!m.hasMatch())
                continue;
            const QString prefix = m.captured(1);
            const auto known = embeddedPrefix.constFind(m.captured(2));
            if (known == embeddedPrefix.cend() || known->count(QLatin1Char('_')) > prefix.count(QLatin1Char('_')))
                embeddedPrefix.insert(m.captured(2), prefix);
        }
    }
    if (embeddedPrefix.isEmpty())
        return body;

    QString out;
    qsizetype copied = 0;
    for (const PlacedTag &placed : tags) {
        if (placed.lowerName != QLatin1String("a") && placed.lowerName != QLatin1String("area"))
            continue;
        // The first href is the one a browser follows.
        const auto href = std::find_if(placed.tag.attributes.cbegin(), placed.tag.attributes.cend(),
                                       [](const Attribute &attribute) {
                                           return attribute.hasValue && asciiLower(attribute.name) == QLatin1String("href");
                                       });
        if (href == placed.tag.attributes.cend())
            continue;
        const QString link = decodeReferences(href->value);
        if (!link.startsWith(QLatin1Char('#')) || link.size() < 2)
            continue;
        const QString name = link.mid(1);
        const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
        if (places.contains(name) || places.contains(decoded))
            continue;
        const QString prefix = embeddedPrefix.value(name, embeddedPrefix.value(decoded));
        if (prefix.isEmpty())
            continue;
        Tag moved = placed.tag;
        const QString value = escapedValue(QLatin1Char('#') + prefix + name);
        moved.attributes[href - placed.tag.attributes.cbegin()].value = value;
        out += QStringView(body).mid(copied, placed.start - copied);
        appendRebuilt(out, moved, QList<bool>(moved.attributes.size(), true));
        copied = placed.tag.end;
    }
    if (copied == 0)
        return body;
    out += QStringView(body).mid(copied);
    return out;
}

namespace {

// Whether some attribute of the body may be a link's target or name a place
// of an embedded note. Both have a value: an "=" follows the one's name and
// comes before the other's value (which may start with a reference that
// reads as "embed"). Looking at the "="s alone spares a pass over every
// character of a long paragraph's words, which hold few or none, at every
// key typed there.
JumpParts attributesMayHold(QStringView body)
{
    JumpParts may;
    for (qsizetype at = body.indexOf(u'='); at >= 0 && !(may.placeLinks && may.embeddedPlaces);
         at = body.indexOf(u'=', at + 1)) {
        qsizetype nameEnd = at;
        while (nameEnd > 0 && body.at(nameEnd - 1).isSpace())
            --nameEnd;
        if (nameEnd >= 4 && body.sliced(nameEnd - 4, 4).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0)
            may.placeLinks = true;
        qsizetype value = at + 1;
        while (value < body.size()
               && (body.at(value).isSpace() || body.at(value) == u'"' || body.at(value) == u'\''))
            ++value;
        const QStringView rest = body.sliced(value);
        if (rest.startsWith(QLatin1String("embed")) || rest.startsWith(u'&'))
            may.embeddedPlaces = true;
    }
    return may;
}

} // namespace

JumpParts jumpPartsOf(const QString &body)
{
    JumpParts parts;
    const JumpParts may = attributesMayHold(body);
    const bool mayLink = may.placeLinks;
    const bool mayPlace = may.embeddedPlaces;
    if (!mayLink && !mayPlace)
        return parts;
    static const QRegularExpression embedded(QStringLiteral("^((?:embed[0-9]+_)+)(.+)$"));
    for (const PlacedTag &placed : startTagsOf(body)) {
        const bool link = placed.lowerName == QLatin1String("a") || placed.lowerName == QLatin1String("area");
        bool firstHref = true;
        for (const Attribute &attribute : placed.tag.attributes) {
            if (mayPlace && !parts.embeddedPlaces) {
                if (const std::optional<QString> place = placeNamedBy(placed, attribute))
                    parts.embeddedPlaces = embedded.match(*place).hasMatch();
            }
            if (link && firstHref && attribute.hasValue && asciiLower(attribute.name) == QLatin1String("href")) {
                firstHref = false;
                const QString target = decodeReferences(attribute.value);
                parts.placeLinks = parts.placeLinks || (target.startsWith(QLatin1Char('#')) && target.size() >= 2);
            }
        }
        if (parts.placeLinks && (parts.embeddedPlaces || !mayPlace))
            break;
    }
    return parts;
}

bool isScriptURL(QStringView url)
{
    return startsWithScriptScheme(normalizedForSchemeCheck(url));
}

QString relativeReference(const QString &target)
{
    // What a URL parser reads: leading controls and spaces dropped, tabs and
    // line breaks dropped anywhere.
    QString seen;
    for (const QChar c : target) {
        if ((seen.isEmpty() && c.unicode() <= 0x20) || c == QLatin1Char('\t') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r'))
            continue;
        seen += c;
    }
    bool needsPrefix = seen.startsWith(QLatin1Char('/')) || seen.startsWith(QLatin1Char('\\'));
    if (!needsPrefix && !seen.isEmpty() && isAsciiLetter(seen.front())) {
        for (const QChar c : std::as_const(seen)) {
            if (c == QLatin1Char(':')) {
                needsPrefix = true;
                break;
            }
            const bool schemeChar = isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                    || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
            if (!schemeChar)
                break;
        }
    }
    return needsPrefix ? QLatin1String("./") + target : target;
}

bool isDataURL(QStringView url)
{
    return normalizedForSchemeCheck(url).startsWith(QLatin1String("data:"));
}

QString sanitize(const QString &html, const ImageSourceResolver &resolveImageSource)
{
    return sanitize(html, Options{resolveImageSource, false, QString()});
}

QString sanitize(const QString &html, const Options &options)
{
    const ImageSourceResolver &resolveImageSource = options.resolveImageSource;
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype lt = copyTextUpToTag(out, html, i);
        if (lt < 0)
            break;
        i = lt;
        const bool startsTag = lt + 1 < n
                               && (isAsciiLetter(html.at(lt + 1))
                                   || (html.at(lt + 1) == QLatin1Char('/') && lt + 2 < n && isAsciiLetter(html.at(lt + 2))));
        if (!startsTag) {
            out += QLatin1Char('<');
            ++i;
            continue;
        }
        std::optional<Tag> tag = readTag(html, lt);
        if (!tag) {
            // A tag that does not end here would swallow whatever a browser
            // reads next; shown as text instead.
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        // As written, for what closes it; as the parser makes it, for what
        // it may hold.
        const QString writtenName = asciiLower(tag->name);
        const QString lowerName = tag->isEnd ? writtenName : elementMadeOf(writtenName);
        switch (treatmentOf(lowerName)) {
        case Treatment::dropElement:
            i = tag->isEnd ? tag->end : endOfElement(html, tag->end, writtenName);
            continue;
        case Treatment::dropTag:
            i = tag->end;
            continue;
        case Treatment::keep:
            break;
        }
        if (isPragma(lowerName, *tag) || isStyleSheetLink(lowerName, *tag)) {
            i = tag->end;
            continue;
        }
        if (!tag->isEnd && isAnimationElement(lowerName) && !setsOnlyTheLook(lowerName, *tag, options)) {
            // Gone whole, with its end tag when the piece holds it.
            const qsizetype end = tag->selfClosing ? -1 : indexOfEndTag(html, tag->end, writtenName);
            const std::optional<Tag> endTag = end < 0 ? std::nullopt : readTag(html, end);
            i = endTag ? endTag->end : tag->end;
            continue;
        }
        QList<bool> keep(tag->attributes.size(), true);
        bool rebuild = false;
        // Values written anew (styles, classes, prefixed names) live here while the tag is written.
        QStringList rewritten;
        rewritten.reserve(tag->attributes.size());
        for (qsizetype a = 0; a < tag->attributes.size(); ++a) {
            Attribute &attribute = tag->attributes[a];
            const Judgement judgement = judged(lowerName, attribute, options);
            if (judgement.outcome == Judgement::kept)
                continue;
            rebuild = true;
            if (judgement.outcome == Judgement::dropped) {
                keep[a] = false;
                continue;
            }
            rewritten << escapedValue(judgement.value);
            attribute.value = rewritten.constLast();
        }
        // The source of an image is read from the parsed attribute (the first
        // src, as browsers take it) and written back escaped, so no text that
        // stood inside another attribute's value can ever become an attribute.
        QString resolvedSource;
        if (resolveImageSource && !tag->isEnd && lowerName == QLatin1String("img")) {
            for (qsizetype a = 0; a < tag->attributes.size(); ++a) {
                Attribute &attribute = tag->attributes[a];
                if (asciiLower(attribute.name) != QLatin1String("src"))
                    continue;
                if (!keep[a] || !attribute.hasValue)
                    break;
                const QString source = decodeReferences(attribute.value);
                const QString resolved = resolveImageSource(source);
                if (resolved != source) {
                    resolvedSource = escapedValue(resolved);
                    attribute.name = u"src";
                    attribute.value = resolvedSource;
                    if (writtenName == lowerName)
                        tag->name = u"img";
                    rebuild = true;
                }
                break;
            }
        }
        const QStringView inner = QStringView(html).mid(lt + 1, tag->end - lt - 2);
        if (inner.contains(QLatin1Char('<')) || inner.contains(QLatin1Char('>')))
            rebuild = true;
        // "<style/>" opens a sheet all the same in HTML, where a browser
        // ignores the slash.
        if (lowerName == QLatin1String("style") && !tag->isEnd) {
            // A style sheet is kept only whole within its piece, as plain
            // style text: a sheet left open would take in what follows.
            const qsizetype end = indexOfEndTag(html, tag->end, writtenName);
            if (end < 0) {
                i = tag->end;
                continue;
            }
            if (options.dropStyles) {
                const std::optional<Tag> endTag = readTag(html, end);
                i = endTag ? endTag->end : n;
                continue;
            }
            const QStringView sheet = QStringView(html).mid(tag->end, end - tag->end);
            static const QRegularExpression reference(QStringLiteral("&[#a-zA-Z]"));
            const bool plainText = !sheet.contains(QLatin1Char('<')) && !reference.match(sheet).hasMatch();
            appendRebuilt(out, *tag, keep);
            if (plainText)
                out += DocumentStyleFilter::filtered(sheet);
            i = end;
            continue;
        }
        if (rebuild)
            appendRebuilt(out, *tag, keep);
        else
            out += QStringView(html).mid(lt, tag->end - lt);
        i = tag->end;
    }
    if (options.closesOpenContent)
        out += closingOfOpenContent(out);
    return out;
}

QString closingOf(const QString &html)
{
    return closingOfOpenContent(html);
}

QString droppedElementLeftOpen(const QString &html)
{
    const qsizetype n = html.size();
    for (qsizetype i = html.indexOf(QLatin1Char('<')); i >= 0 && i < n; i = html.indexOf(QLatin1Char('<'), i)) {
        const bool startTag = i + 1 < n && isAsciiLetter(html.at(i + 1));
        const std::optional<Tag> tag = startTag ? readTag(html, i) : std::nullopt;
        if (!tag) {
            ++i;
            continue;
        }
        i = tag->end;
        const QString name = asciiLower(tag->name);
        if (treatmentOf(name) != Treatment::dropElement && name != QLatin1String("style"))
            continue;
        const qsizetype end = indexOfEndTag(html, tag->end, name);
        if (end < 0)
            return name;
        i = end + 2;
    }
    return {};
}

} // namespace HtmlSanitizer
