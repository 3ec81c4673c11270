#include "document/CustomThemeManager.h"
#include "document/DocumentTheme.h"
#include "document/HTMLPageWrapper.h"
#include "document/ThemeColor.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"

#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readFixture(const QString &name)
{
    QFile file(testDataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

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
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};

    void storeRaw(const QByteArray &json)
    {
        defaults.setJSON(QStringLiteral("customDocumentThemes"), QJsonDocument::fromJson(json));
    }
    QJsonArray storedArray() const
    {
        return defaults.json(QStringLiteral("customDocumentThemes")).value_or(QJsonDocument()).array();
    }
};

// The value of `property` in the first rule of `css` whose selector is
// exactly `selector`; empty when there is none.
QString declaration(const QString &css, const QString &selector, const QString &property)
{
    const QString open = selector + QStringLiteral(" {");
    qsizetype at = css.startsWith(open) ? 0 : css.indexOf(QLatin1Char('\n') + open);
    if (at < 0)
        return {};
    const qsizetype end = css.indexOf(QLatin1Char('}'), at);
    const QString body = css.mid(at, end - at);
    const qsizetype name = body.indexOf(QStringLiteral("\n    ") + property + QStringLiteral(": "));
    if (name < 0)
        return {};
    const qsizetype value = name + 5 + property.size() + 2;
    return body.mid(value, body.indexOf(QLatin1Char(';'), value) - value);
}

} // namespace

TEST(DocumentThemeCss, CalloutTextReadsOnItsBoxInEveryThemeAndSheet)
{
    // A user theme made from Sepia and turned dark: its code background (the
    // callout's box) stays Sepia's beige while the text went light.
    DocumentTheme darkFromSepia = *ThemeManager::shared().theme(QStringLiteral("sepia"));
    darkFromSepia.id = darkFromSepia.name = QStringLiteral("custom-dark-sepia-1A2B");
    darkFromSepia.backgroundColor = QStringLiteral("#103040");
    darkFromSepia.bodyTextColor = QStringLiteral("#E0E8F0");
    darkFromSepia.headingColor = QStringLiteral("#FFFFFF");
    QList<DocumentTheme> themes = ThemeManager::builtInThemes();
    themes.append(darkFromSepia);

    for (const DocumentTheme &theme : std::as_const(themes)) {
        const QList<std::pair<const char *, QString>> sheets{
            {"screen", theme.css()}, {"print", HTMLPageWrapper::printCSS(theme, ExportSettings::defaults())}};
        for (const auto &[sheet, css] : sheets) {
            SCOPED_TRACE(theme.id.toStdString() + " " + sheet);
            const QString box = declaration(css, QStringLiteral(".callout"), QStringLiteral("background"));
            ASSERT_FALSE(box.isEmpty());
            QString text = declaration(css, QStringLiteral(".callout"), QStringLiteral("color"));
            if (text.isEmpty())
                text = declaration(css, QStringLiteral("body"), QStringLiteral("color"));
            const std::optional<QColor> boxColour = ThemeColor::pageColor(box);
            const std::optional<QColor> textColour = ThemeColor::pageColor(text);
            ASSERT_TRUE(boxColour && textColour) << box.toStdString() << " " << text.toStdString();
            EXPECT_GE(ThemeColor::contrastRatio(*textColour, *boxColour), 4.5)
                << text.toStdString() << " on " << box.toStdString();
        }
    }
}

TEST(DocumentThemeCss, EveryBuiltInThemeMatchesItsGoldenSheet)
{
    const QList<DocumentTheme> &themes = ThemeManager::builtInThemes();
    ASSERT_EQ(themes.size(), 5);
    const QStringList ids{"academic", "modern", "sepia", "night", "synthetic-editorial"};
    for (int i = 0; i < themes.size(); ++i) {
        EXPECT_EQ(themes[i].id, ids[i]);
        const QString golden = readFixture(QStringLiteral("theme-%1.css").arg(ids[i]));
        ASSERT_FALSE(golden.isEmpty()) << ids[i].toStdString();
        EXPECT_EQ(themes[i].css().toStdString(), golden.toStdString()) << ids[i].toStdString();
    }
}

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

TEST(DocumentTheme, ValidationRejectsValuesThatCouldLeaveTheStyleBlock)
{
    const struct
    {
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
        DocumentTheme theme = ThemeManager::defaultTheme();
        theme.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(theme.isValid(), c.valid) << c.value;
    }
}

TEST(DocumentTheme, JsonRoundTripAndStrictDecoding)
{
    const DocumentTheme theme = ThemeManager::builtInThemes().at(1);
    const QJsonObject json = theme.toJson();
    EXPECT_EQ(json.size(), 25);
    EXPECT_EQ(DocumentTheme::fromJson(json), theme);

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
    const QList<DocumentTheme> saved = store.themes;
    DocumentTheme impostor = userTheme(QStringLiteral("night"));
    store.themes = {impostor, userTheme(QStringLiteral("mine"))};

    EXPECT_EQ(ThemeManager::shared().theme(QStringLiteral("night"))->displayName, QStringLiteral("Night"));
    EXPECT_EQ(ThemeManager::shared().theme(QStringLiteral("mine"))->displayName, QStringLiteral("Mine mine"));
    EXPECT_FALSE(ThemeManager::shared().theme(QString()));
    EXPECT_FALSE(ThemeManager::shared().theme(QStringLiteral("Night")));
    EXPECT_EQ(ThemeManager::shared().themeOrDefault(QStringLiteral("gone")).id,
              QStringLiteral("synthetic-editorial"));

    store.themes = {userTheme(QStringLiteral("bad"), QStringLiteral("red; } body {"))};
    EXPECT_FALSE(ThemeManager::shared().theme(QStringLiteral("bad")));
    store.themes = saved;
}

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

    CustomThemeManager reloaded(defaults);
    EXPECT_EQ(reloaded.themes, store.themes);
}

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
    const QJsonArray stored{userTheme(QStringLiteral("good")).toJson(), incomplete, 42, hostile};
    defaults.setJSON(QStringLiteral("customDocumentThemes"), QJsonDocument(stored));

    CustomThemeManager store(defaults);
    ASSERT_EQ(store.themes.size(), 1);
    EXPECT_EQ(store.themes[0].id, QStringLiteral("good"));
    EXPECT_EQ(storedArray(), stored);  // loading writes nothing

    EXPECT_TRUE(store.saveTheme(userTheme(QStringLiteral("new"))).isEmpty());
    const QJsonArray after = storedArray();
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("good"));
    EXPECT_EQ(after[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("new"));
    EXPECT_EQ(after[2], QJsonValue(incomplete));
    EXPECT_EQ(after[3], QJsonValue(42));
    EXPECT_EQ(after[4], QJsonValue(hostile));
}

TEST_F(ThemeStore, StoredTextThatIsNoArrayGivesNoThemes)
{
    defaults.setValue(QStringLiteral("customDocumentThemes"), QStringLiteral("{not json"));
    CustomThemeManager store(defaults);
    EXPECT_TRUE(store.themes.isEmpty());
    storeRaw(R"({"id": "x"})");
    store.loadThemes();
    EXPECT_TRUE(store.themes.isEmpty());
}
