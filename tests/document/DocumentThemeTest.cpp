/*
 * Follows a document theme from its stored values to the colours a browser engine shows. Themes
 * are built from the default or a built-in one, changed in a few fields, and then checked as CSS
 * text, as JSON, against the validation rules, or as whole rendered pages loaded into
 * QWebEnginePage. The store tests give each CustomThemeManager a settings file in a temporary
 * directory, except for the lookup test, which changes the shared manager and has to put its
 * themes back. The page tests need a running event loop, since loading and scripts answer later.
 */
#include "document/CustomThemeManager.h"
#include "document/DocumentTheme.h"
#include "document/HTMLPageWrapper.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeColor.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"

#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives an empty string when the file cannot be opened, so callers must check for that to tell a
// missing fixture from a wrong one.
QString readFixture(const QString &name)
{
    QFile file(testDataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A copy of the default theme under its own id, so it is valid unless `background` is not. Tests
// pass a broken background to get a theme that must be refused.
DocumentTheme userTheme(const QString &id, const QString &background = QStringLiteral("#123456"))
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    theme.id = id;
    theme.name = id;
    theme.displayName = QStringLiteral("Mine ") + id;
    theme.backgroundColor = background;
    return theme;
}

class ThemeStore : public ::testing::Test
{
protected:
    // Declared before `defaults`, which needs its path: members are built in this order and
    // destroyed in reverse, so the directory outlives the settings that use it.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};

    // Takes well-formed JSON only: QJsonDocument::fromJson turns anything else into a null
    // document. A test that needs broken text in the settings has to write it with setValue.
    void storeRaw(const QByteArray &json)
    {
        defaults.setJSON(QStringLiteral("customDocumentThemes"), QJsonDocument::fromJson(json));
    }
    // A missing key and a stored value that is no array both give an empty array.
    QJsonArray storedArray() const
    {
        return defaults.json(QStringLiteral("customDocumentThemes")).value_or(QJsonDocument()).array();
    }
};

// A user theme made from Sepia and turned dark: its code background (the box
// of callouts, quotes and tags) stays Sepia's beige while the text and the
// links went light.
DocumentTheme darkThemeFromSepia()
{
    // Dereferenced without a check, so a built-in theme with the id "sepia" has to exist. Every
    // colour not set below stays Sepia's, which is the mix this theme is for.
    DocumentTheme theme = *ThemeManager::shared().theme(QStringLiteral("sepia"));
    theme.id = theme.name = QStringLiteral("custom-dark-sepia-1A2B");
    theme.backgroundColor = QStringLiteral("#103040");
    theme.bodyTextColor = QStringLiteral("#E0E8F0");
    theme.headingColor = QStringLiteral("#FFFFFF");
    theme.linkColor = theme.linkHoverColor = QStringLiteral("#8FD0FF");
    return theme;
}

// For each element `selectors` name (first match), its text colour and the
// colour of the nearest box behind it, as "#rrggbb" pairs.
QList<std::pair<QString, QString>> shownColours(const QString &page, const QStringList &selectors)
{
    QWebEnginePage view;
    bool loaded = false;
    // Connected before setHtml, so that the signal cannot be missed. It is enough that loading
    // ended; whether it succeeded is not asked.
    QObject::connect(&view, &QWebEnginePage::loadFinished, &view, [&loaded] { loaded = true; });
    view.setHtml(page, QUrl(QStringLiteral("about:blank")));
    // On a timeout the empty list makes the caller's size check fail, instead of the test waiting
    // for ever.
    if (!waitUntil([&] { return loaded; }, 30000))
        return {};
    // The selectors go in as a JSON array, which is also a JavaScript array. Computed colours read
    // "rgb(18, 52, 86)", which becomes "#123456". An alpha of 0 gives null, and the search for the
    // box moves on to the parent; any other alpha is ignored and the colour taken as it stands. A
    // selector that matches nothing gives two empty strings, so the answers keep the order and
    // number of the selectors.
    const QString script = QStringLiteral(R"((function (selectors) {
        function hex(css) {
            var m = css.match(/rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)/);
            if (!m || m[4] === '0')
                return null;
            return '#' + [m[1], m[2], m[3]].map(function (v) { return (+v).toString(16).padStart(2, '0'); }).join('');
        }
        return selectors.map(function (selector) {
            var element = document.querySelector(selector);
            if (!element)
                return ['', ''];
            var box = null;
            for (var at = element; at && !box; at = at.parentElement)
                box = hex(getComputedStyle(at).backgroundColor);
            return [hex(getComputedStyle(element).color) || '', box || ''];
        });
    })(%1))")
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(selectors)).toJson()));
    // Empty until the script has answered, which tells "no answer yet" from an answer that is an
    // invalid QVariant.
    std::optional<QVariant> answer;
    view.runJavaScript(script, [&answer](const QVariant &value) { answer = value; });
    // The result is not needed: after a timeout `answer` is still empty, and the list below comes
    // out empty too.
    waitUntil([&] { return answer.has_value(); }, 30000);
    QList<std::pair<QString, QString>> colours;
    for (const QVariant &pair : answer.value_or(QVariant()).toList())
        colours.append({pair.toList().value(0).toString(), pair.toList().value(1).toString()});
    return colours;
}

} // namespace

// Renders one document in each theme, once for the screen and once for print, and measures each
// probed text against the box behind it. Checking the colours of the theme alone would not do,
// since a link may stand on the page, in a callout or in a highlight, each with another
// background.
TEST(DocumentThemeCss, ColouredTextReadsOnItsBoxInEveryThemeAndSheet)
{
    // Holds an element for each probe below. The first paragraph comes first for a reason:
    // selectors such as "p > mark" take the first match in the document, which must be the one on
    // the page and not the one in the callout.
    const QString markdown = QStringLiteral(
        "A [link](https://example.org), a [[Note]], a #tag, `code`, ==marked==, "
        "<mark>a <a href=\"https://example.org\">link</a> in a mark</mark> and a mark[^1].\n\n"
        "> A quote with a [link](https://example.org).\n\n"
        "> [!warning] Careful\n"
        "> Text with a [link](https://example.org), a [[Note]], a #tag, `code`, a mark[^2] and "
        "<mark>a <a href=\"https://example.org\">link</a> in a mark</mark>.\n"
        ">\n"
        "> ## A heading\n\n"
        "| Head [link](https://example.org) |\n|---|\n| cell |\n\n"
        "###### Small heading\n\n"
        "```js\n// comment\nconst x = \"s\";\n```\n\n"
        "![[missing.pdf]]\n\n"
        "[^1]: The first note.\n[^2]: The second note.\n");
    // The numbers in the code block's selectors count the spans the highlighter makes of the two
    // JavaScript lines above: comment first, keyword third, string fifth. Changing that snippet
    // can shift them.
    const struct
    {
        const char *text;
        const char *selector;
    } probes[] = {
        {"text in a callout", ".callout-content p"},
        {"link on the page", "p > a[href^=\"https\"]"},
        {"wikilink on the page", "p > .wikilink"},
        {"footnote mark on the page", "p > .footnote-ref a"},
        {"tag", "p > .tag"},
        {"inline code", "p > code"},
        {"highlighted text", "p > mark"},
        {"link in a highlight", "p > mark a"},
        {"level-6 heading", "h6"},
        {"quote", "blockquote p"},
        {"link in a quote", "blockquote a"},
        {"link in a callout", ".callout-content p > a[href^=\"https\"]"},
        {"wikilink in a callout", ".callout .wikilink"},
        {"footnote mark in a callout", ".callout .footnote-ref a"},
        {"tag in a callout", ".callout .tag"},
        {"code in a callout", ".callout code"},
        {"link in a highlight in a callout", ".callout mark a"},
        {"heading in a callout", ".callout h2"},
        {"table header", "th"},
        {"link in a table header", "th a"},
        {"code block", "pre code"},
        {"code comment", "pre code span:nth-child(1)"},
        {"code keyword", "pre code span:nth-child(3)"},
        {"code string", "pre code span:nth-child(5)"},
        {"footnotes", ".footnotes li p"},
        {"footnote back link", ".footnote-backref"},
        {"what an embed's card adds", ".embed-link .embed-aside"},
    };
    // Kept in the order of `probes`, since the colours are matched to their probes by index.
    QStringList selectors;
    for (const auto &probe : probes)
        selectors.append(QString::fromLatin1(probe.selector));

    // A copy, so that the extra theme is not added to the list of built-in ones.
    QList<DocumentTheme> themes = ThemeManager::builtInThemes();
    themes.append(darkThemeFromSepia());
    // Parsed once: the theme plays a part only in rendering.
    const MarkdownAST ast = MarkdownParser().parse(markdown);
    for (const DocumentTheme &theme : std::as_const(themes)) {
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        const QList<std::pair<const char *, QString>> pages{
            {"screen", renderer.render(ast, theme)},
            {"print", renderer.renderForPDF(ast, theme, ExportSettings::defaults())}};
        for (const auto &[sheet, page] : pages) {
            SCOPED_TRACE(theme.id.toStdString() + " " + sheet);
            const QList<std::pair<QString, QString>> colours = shownColours(page, selectors);
            // Has to stop the test here: the loop reads `probes` by the same index, and a page
            // that never loaded gives an empty list that would otherwise pass without a single
            // check.
            ASSERT_EQ(colours.size(), qsizetype(std::size(probes)));
            for (qsizetype i = 0; i < colours.size(); ++i) {
                const auto &[text, box] = colours.at(i);
                // An empty text colour means the selector found no element, and an empty box that
                // nothing behind it has a background. Both point to a probe that no longer fits
                // the page, not to poor contrast.
                ASSERT_TRUE(QColor::isValidColorName(text) && QColor::isValidColorName(box))
                    << probes[i].text << ": \"" << text.toStdString() << "\" on \"" << box.toStdString() << "\"";
                EXPECT_GE(ThemeColor::contrastRatio(QColor(text), QColor(box)), ThemeColor::readableContrast)
                    << probes[i].text << ": " << text.toStdString() << " on " << box.toStdString();
            }
        }
    }
}

// Text that already reads, or a pair with a colour that cannot be told, must come back exactly as
// given. In the other rows the new shade must land in a narrow band: at least the readable
// contrast, but less than 0.25 above it, so that a jump straight to black or white fails.
TEST(ThemeColor, ReadableShadeKeepsTheHueAndGoesNoFurtherThanNeeded)
{
    const struct
    {
        const char *background;
        const char *colour;
        const char *expected; // nullptr: a new shade
    } cases[] = {
        {"#FFFFFF", "#0066cc", "#0066cc"},  // reads already
        {"#EDE4D1", "#8FD0FF", nullptr},    // light blue on beige: a darker blue
        {"#1c2026", "#0066cc", nullptr},    // dark blue on near-black: a lighter blue
        {"#fff3cd", "#a9c7ff", nullptr},
        {"#FFFFFF", "#999", nullptr},       // a grey stays grey
        {"rgb(1, 2, 3)", "#8FD0FF", "#8FD0FF"}, // a surface that cannot be told
        {"#EDE4D1", "currentColor", "currentColor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " on " + c.background);
        const QString shade = ThemeColor::readableShade(QString::fromLatin1(c.background), QString::fromLatin1(c.colour));
        if (c.expected) {
            EXPECT_EQ(shade, QString::fromLatin1(c.expected));
            continue;
        }
        // Dereferenced without a check: a row that expects a new shade must use colours pageColor
        // can read, as the hex ones here are.
        const QColor background = *ThemeColor::pageColor(QString::fromLatin1(c.background));
        const QColor given = *ThemeColor::pageColor(QString::fromLatin1(c.colour));
        const QColor made(shade);
        const double ratio = ThemeColor::contrastRatio(made, background);
        EXPECT_GE(ratio, ThemeColor::readableContrast);
        EXPECT_LT(ratio, ThemeColor::readableContrast + 0.25);
        // Hue runs from 0 to 1, so 0.02 is about 7 degrees. Qt gives -1 for a colour without hue,
        // so for "#999" this holds only if the new shade is a grey as well.
        EXPECT_NEAR(made.hslHueF(), given.hslHueF(), 0.02);
    }
}

TEST(DocumentThemeCss, EveryBuiltInThemeMatchesItsGoldenSheet)
{
    const QList<DocumentTheme> &themes = ThemeManager::builtInThemes();
    // Stops the test when a theme is added or taken away, before `ids` is read with an index it
    // may not have.
    ASSERT_EQ(themes.size(), 5);
    const QStringList ids{"academic", "modern", "sepia", "night", "synthetic-editorial"};
    for (int i = 0; i < themes.size(); ++i) {
        EXPECT_EQ(themes[i].id, ids[i]);
        // With this variable set, the sheets are written first and then compared with themselves:
        // such a run records new golden files and proves nothing about the old ones.
        if (qEnvironmentVariableIsSet("TP_WRITE_GOLDEN")) {
            QFile out(testDataPath(QStringLiteral("theme-%1.css").arg(ids[i])));
            out.open(QIODevice::WriteOnly);
            out.write(themes[i].css().toUtf8());
        }
        const QString golden = readFixture(QStringLiteral("theme-%1.css").arg(ids[i]));
        // A missing fixture reads as empty and is reported here, rather than as a difference over
        // the whole sheet.
        ASSERT_FALSE(golden.isEmpty()) << ids[i].toStdString();
        EXPECT_EQ(themes[i].css().toStdString(), golden.toStdString()) << ids[i].toStdString();
    }
}

// The space below a heading is half the space above in whole numbers, so 25 gives 12. A line
// height of 2 is written "2.0", with a decimal place, while 1.25 keeps both of its digits.
TEST(DocumentThemeCss, NumbersAreWrittenAsSpecified)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    theme.headingSpacing = 25;
    theme.lineHeight = 2;
    theme.paragraphSpacing = 10;
    const QString css = theme.css();
    EXPECT_TRUE(css.contains(QStringLiteral("    margin-top: 25px;\n    margin-bottom: 12px;\n")));
    EXPECT_TRUE(css.contains(QStringLiteral("    line-height: 2.0;\n")));
    EXPECT_TRUE(css.contains(QStringLiteral("    margin: 20px 0;\n")));  // hr: twice the spacing
    EXPECT_TRUE(css.contains(QStringLiteral("    margin: 10px 0;\n")));
    theme.lineHeight = 1.25;
    EXPECT_TRUE(theme.css().contains(QStringLiteral("    line-height: 1.25;\n")));
}

TEST(DocumentThemeCss, SameThemeGivesSameText)
{
    EXPECT_EQ(ThemeManager::defaultTheme().css(), ThemeManager::defaultTheme().css());
}

// Blanks around the value and a "0x" prefix do not stop white from being read as light. The name
// "white" and an empty text both come out as dark.
TEST(DocumentTheme, IsDarkReadsTheBackground)
{
    const struct
    {
        const char *background;
        bool dark;
    } cases[] = {
        {"#10141a", true}, {"#1E1E1E", true}, {"#FFFFFF", false}, {"#F4ECD8", false},
        {"  #ffffff \n", false}, {"white", true}, {"", true}, {"0xffffff", false},
    };
    for (const auto &c : cases) {
        DocumentTheme theme = ThemeManager::defaultTheme();
        theme.backgroundColor = QString::fromLatin1(c.background);
        EXPECT_EQ(theme.isDark(), c.dark) << c.background;
    }
}

// The values are written into the page's style block as they are, so one that could end its
// declaration, its block or the style element is refused. Colours are held to their syntax as
// well: 3, 4, 6 or 8 hex digits pass but 5 do not, and "rgb(0,0)" lacks an argument. Commas and
// quotes stay allowed in font families, which need them.
TEST(DocumentTheme, ValidationRejectsValuesThatCouldLeaveTheStyleBlock)
{
    const struct
    {
        // A pointer to the member the row changes, so one table can cover colours and font
        // families alike.
        QString DocumentTheme::*field;
        const char *value;
        bool valid;
    } cases[] = {
        {&DocumentTheme::backgroundColor, "#fff", true},
        {&DocumentTheme::backgroundColor, "#ffff", true},
        {&DocumentTheme::backgroundColor, "#A0b1C2", true},
        {&DocumentTheme::backgroundColor, "#A0b1C2ff", true},
        {&DocumentTheme::backgroundColor, "red", true},
        {&DocumentTheme::backgroundColor, "RebeccaPurple", true},
        {&DocumentTheme::backgroundColor, "transparent", true},
        {&DocumentTheme::linkColor, "rgb(26, 43, 60)", true},
        {&DocumentTheme::linkColor, "rgba(26,43,60,0.5)", true},
        {&DocumentTheme::linkColor, "rgb(10% 20% 30% / 50%)", true},
        {&DocumentTheme::linkColor, "hsl(270deg 50% 40%)", true},
        {&DocumentTheme::linkColor, "hsla(270, 50%, 40%, .5)", true},
        {&DocumentTheme::linkColor, "oklch(0.6 0.1 250)", true},
        {&DocumentTheme::backgroundColor, "notacolour", false},
        {&DocumentTheme::backgroundColor, "red;", false},
        {&DocumentTheme::backgroundColor, "red } body {", false},
        {&DocumentTheme::backgroundColor, "rgb(0,0,0)}", false},
        {&DocumentTheme::backgroundColor, "rgb(0 0 0 /**/)", false},
        {&DocumentTheme::backgroundColor, "/**/red", false},
        {&DocumentTheme::backgroundColor, "url(https://example.com/x.png)", false},
        {&DocumentTheme::backgroundColor, "rgb(url(x),0,0)", false},
        {&DocumentTheme::backgroundColor, "expression(alert(1))", false},
        {&DocumentTheme::backgroundColor, "rgb(0,0)", false},
        {&DocumentTheme::backgroundColor, "#12345", false},
        {&DocumentTheme::linkColor, "#123456; } body { display:none", false},
        {&DocumentTheme::tableHeaderBackground, "#gggggg", false},
        {&DocumentTheme::codeTextColor, " #123456", false},
        {&DocumentTheme::bodyFontFamily, "Georgia, 'Times New Roman', serif", true},
        {&DocumentTheme::bodyFontFamily, "x</style><script>alert(1)</script>", false},
        {&DocumentTheme::headingFontFamily, "serif; color: red", false},
        {&DocumentTheme::codeFontFamily, "mono } body {", false},
        {&DocumentTheme::codeFontFamily, "mono {", false},
    };
    for (const auto &c : cases) {
        // Starts from the valid default each time, so the result depends on the one field changed.
        DocumentTheme theme = ThemeManager::defaultTheme();
        theme.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(theme.isValid(), c.valid) << c.value;
    }
}

TEST(DocumentTheme, JsonRoundTripAndStrictDecoding)
{
    const DocumentTheme theme = ThemeManager::builtInThemes().at(1);
    const QJsonObject json = theme.toJson();
    // Fails when a field is added to the JSON or dropped from it, as a reminder that decoding is
    // strict: with a new required key, themes stored earlier would no longer load.
    EXPECT_EQ(json.size(), 25);
    EXPECT_EQ(DocumentTheme::fromJson(json), theme);

    // Each of the next three objects differs from a good one in a single entry: a key left out, a
    // number given as text, and 2.5 where a whole number is needed. None is mended with a default;
    // the whole theme is refused.
    QJsonObject missing = json;
    missing.remove(QStringLiteral("pageMarginRight"));
    EXPECT_FALSE(DocumentTheme::fromJson(missing));

    QJsonObject wrongType = json;
    wrongType.insert(QStringLiteral("baseFontSize"), QStringLiteral("12"));
    EXPECT_FALSE(DocumentTheme::fromJson(wrongType));

    QJsonObject fraction = json;
    fraction.insert(QStringLiteral("headingSpacing"), 2.5);
    EXPECT_FALSE(DocumentTheme::fromJson(fraction));
}

TEST_F(ThemeStore, LookupFindsBuiltInsFirstThenUserThemes)
{
    CustomThemeManager &store = CustomThemeManager::shared();
    // The manager is shared by the whole process, so its themes are put back at the end, or later
    // tests would see the ones from here.
    const QList<DocumentTheme> saved = store.themes;
    DocumentTheme impostor = userTheme(QStringLiteral("night"));
    store.themes = {impostor, userTheme(QStringLiteral("mine"))};

    // The built-in theme wins although the user's list holds the same id, so a user theme cannot
    // replace one of the program's.
    EXPECT_EQ(ThemeManager::shared().theme(QStringLiteral("night"))->displayName, QStringLiteral("Night"));
    EXPECT_EQ(ThemeManager::shared().theme(QStringLiteral("mine"))->displayName, QStringLiteral("Mine mine"));
    EXPECT_FALSE(ThemeManager::shared().theme(QString()));
    EXPECT_FALSE(ThemeManager::shared().theme(QStringLiteral("Night")));
    EXPECT_EQ(ThemeManager::shared().themeOrDefault(QStringLiteral("gone")).id,
              QStringLiteral("synthetic-editorial"));

    // Put straight into the list, past the check in saveTheme: the lookup must refuse an invalid
    // theme by itself.
    store.themes = {userTheme(QStringLiteral("bad"), QStringLiteral("red; } body {"))};
    EXPECT_FALSE(ThemeManager::shared().theme(QStringLiteral("bad")));
    store.themes = saved;
}

// What saveTheme returns is empty when it worked. Saving "a" again with another background must
// change the first entry and not add a third, so the order the user sees stays the same.
TEST_F(ThemeStore, SaveReplacesInPlaceOrAppendsAndRoundTrips)
{
    CustomThemeManager store(defaults);
    EXPECT_TRUE(store.themes.isEmpty());
    EXPECT_TRUE(store.saveTheme(userTheme(QStringLiteral("a"))).isEmpty());
    EXPECT_TRUE(store.saveTheme(userTheme(QStringLiteral("b"))).isEmpty());
    DocumentTheme changed = userTheme(QStringLiteral("a"), QStringLiteral("#abcdef"));
    EXPECT_TRUE(store.saveTheme(changed).isEmpty());
    ASSERT_EQ(store.themes.size(), 2);
    EXPECT_EQ(store.themes[0], changed);

    // A second manager on the same settings sees only what the first has written, not what it
    // holds in memory.
    CustomThemeManager reloaded(defaults);
    EXPECT_EQ(reloaded.themes, store.themes);
}

// A refused theme must leave no trace: a message comes back, the list stays as it was, and the key
// is not even created in the settings.
TEST_F(ThemeStore, SaveRefusesAThemeThatCouldBreakThePage)
{
    CustomThemeManager store(defaults);
    DocumentTheme hostile = userTheme(QStringLiteral("x"));
    hostile.bodyFontFamily = QStringLiteral("a</style><script>alert(1)</script>");
    EXPECT_FALSE(store.saveTheme(hostile).isEmpty());
    EXPECT_TRUE(store.themes.isEmpty());
    EXPECT_FALSE(defaults.contains(QStringLiteral("customDocumentThemes")));
}

TEST_F(ThemeStore, BadStoredEntriesAreSkippedAndKeptUntilTheNextSave)
{
    QJsonObject incomplete = userTheme(QStringLiteral("broken")).toJson();
    incomplete.remove(QStringLiteral("pageMarginRight"));
    QJsonObject hostile = userTheme(QStringLiteral("hostile")).toJson();
    hostile.insert(QStringLiteral("linkColor"), QStringLiteral("#fff; } * { display: none"));
    // One good theme among three entries that cannot be used: one lacks a key, one is not an
    // object, and one decodes but has a link colour that fails validation.
    const QJsonArray stored{userTheme(QStringLiteral("good")).toJson(), incomplete, 42, hostile};
    defaults.setJSON(QStringLiteral("customDocumentThemes"), QJsonDocument(stored));

    CustomThemeManager store(defaults);
    ASSERT_EQ(store.themes.size(), 1);
    EXPECT_EQ(store.themes[0].id, QStringLiteral("good"));
    EXPECT_EQ(storedArray(), stored);  // loading writes nothing

    EXPECT_TRUE(store.saveTheme(userTheme(QStringLiteral("new"))).isEmpty());
    const QJsonArray after = storedArray();
    // The four stored entries and the new one. The usable themes come first, then the skipped
    // entries unchanged and in their old order, so a save does not destroy what this program could
    // not read.
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("good"));
    EXPECT_EQ(after[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("new"));
    EXPECT_EQ(after[2], QJsonValue(incomplete));
    EXPECT_EQ(after[3], QJsonValue(42));
    EXPECT_EQ(after[4], QJsonValue(hostile));
}

// Covers text that is not JSON at all and JSON that is an object instead of an array. Neither may
// be taken for a theme or stop the manager from being built.
TEST_F(ThemeStore, StoredTextThatIsNoArrayGivesNoThemes)
{
    defaults.setValue(QStringLiteral("customDocumentThemes"), QStringLiteral("{not json"));
    CustomThemeManager store(defaults);
    EXPECT_TRUE(store.themes.isEmpty());
    storeRaw(R"({"id": "x"})");
    // Reads the settings again, since the manager loaded them before the object was stored.
    store.loadThemes();
    EXPECT_TRUE(store.themes.isEmpty());
}
