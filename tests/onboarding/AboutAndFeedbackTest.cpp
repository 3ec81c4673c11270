// The About card's geometry and clock, its music rules, and the feedback
// form's report.
#include "onboarding/AboutEffects.h"
#include "onboarding/AboutMusicPlayer.h"
#include "onboarding/AboutView.h"
#include "onboarding/ContactFormView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stands in for the sound: counts starts and stops.
struct FakeAudio : AboutAudio
{
    int *starts;
    int *stops;
    bool playing = false;
    FakeAudio(int *s, int *t) : starts(s), stops(t) {}
    bool start(const QString &) override
    {
        ++*starts;
        playing = true;
        return true;
    }
    bool isPlaying() const override { return playing; }
    void stop() override
    {
        ++*stops;
        playing = false;
    }
};

} // namespace

TEST(AboutEffectsTest, GeometryAtTheStart)
{
    const QList<QPointF> cube = AboutWireframeView::projectedVertices(QSizeF(400, 400), 0);
    ASSERT_EQ(cube.size(), 8);
    EXPECT_EQ(cube.at(6), QPointF(280, 280));
    EXPECT_EQ(cube.at(0), QPointF(160, 160));
    EXPECT_EQ(cube.at(5), QPointF(280, 120));

    for (int bar = 0; bar < 5; ++bar) {
        EXPECT_NEAR(AboutRasterBarsView::barCentre(bar, 540, 0), 270 + 216 * std::sin(bar), 1e-9);
        EXPECT_EQ(AboutRasterBarsView::barHeight(bar), 30 + 5 * bar);
    }
    EXPECT_EQ(AboutCRTOverlay::lineCount(540), 180);

    const auto glyphs = AboutSineScroller::glyphs(QStringLiteral("ABC"), QSizeF(100, 40), 1);
    ASSERT_FALSE(glyphs.isEmpty());
    // Offset (60 · 1) mod 42 = 18: the first character sits at -18.
    EXPECT_EQ(glyphs.first().character, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(glyphs.first().centre.x(), -18);
    EXPECT_DOUBLE_EQ(glyphs.first().centre.y(), 20 + 8 * std::sin(3.0));
    for (const auto &glyph : glyphs)
        EXPECT_TRUE(glyph.centre.x() > -20 && glyph.centre.x() < 120);
    EXPECT_TRUE(AboutSineScroller::glyphs(QString(), QSizeF(100, 40), 1).isEmpty());

    const auto lines = AboutRetroGridView::horizontalLines(QSizeF(560, 540), 0);
    for (const auto &line : lines)
        EXPECT_LT(line.y, 540);
    EXPECT_DOUBLE_EQ(lines.first().opacity, 0);
}

TEST(AboutEffectsTest, AStarThatDriftsOffTheLeftComesBackOnTheRight)
{
    const AboutStar star{0.01, 0.5, 1.0, 4};
    const QSizeF size(560, 540);
    const auto before = AboutStarfieldView::dot(star, size, 0);
    // 4 points a second at full depth: after one second it has crossed the edge.
    const auto after = AboutStarfieldView::dot(star, size, 2);
    EXPECT_DOUBLE_EQ(before.centre.x(), 5.6 + 2);
    EXPECT_DOUBLE_EQ(after.centre.x(), 560 + 5.6 - 8 + 2);
    EXPECT_DOUBLE_EQ(after.centre.y(), before.centre.y());
}

TEST(AboutViewTest, MusicStartsOnceAndStopsOnCloseAndTheClockRunsOnlyWhileShown)
{
    int starts = 0;
    int stops = 0;
    int closes = 0;
    QTemporaryDir dir;
    double now = 1000;
    AboutView card([&] { ++closes; }, [&] { return std::make_unique<FakeAudio>(&starts, &stops); },
                   [&] { return now; });
    EXPECT_EQ(card.animationTime(), 0);
    card.show();
    card.show();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(card.clockTimer().isActive());
    card.close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stops, starts);
    card.hide();
    EXPECT_FALSE(card.clockTimer().isActive());
}

TEST(ContactFormTest, ValidationAndTheReport)
{
    const struct
    {
        const char *name;
        const char *email;
        const char *message;
        bool valid;
    } rows[] = {
        {"Ann", "a@b", "Hi", true},     {" \t", "a@b", "Hi", false}, {"Ann", "ab", "Hi", false},
        {"Ann", "@", "Hi", true},       {"Ann", "a@b", " \t ", false}, {"Ann", "a@b", "\n\n", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ((FeedbackReport{row.name, row.email, row.message}.isValid()), row.valid) << row.name << row.message;

    const FeedbackReport report{QStringLiteral("  Zoë\t"), QStringLiteral(" z@x.org "),
                                QStringLiteral("  Line one & two?\nC++ #3 ünïcode\n ")};
    const QString text = report.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name: Zoë\nEmail: z@x.org\nApp: tallowPress\nVersion: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Platform: Linux ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Message:\nLine one & two?\nC++ #3 ünïcode\n\n")));

    const QUrl link = report.mailLink(QStringLiteral("team@example.org"));
    const QByteArray encoded = link.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:team@example.org?subject=tallowPress%20feedback&body="));
    EXPECT_FALSE(encoded.mid(encoded.indexOf("&body=") + 6).contains('&'));
    EXPECT_FALSE(encoded.contains('#'));
    EXPECT_TRUE(encoded.contains("%0D%0A"));
    const QString body = QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_EQ(body, QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n")));
}

TEST(ContactFormTest, ComposeHandsTheLinkOverOrCopiesTheReport)
{
    for (const bool openerWorks : {true, false}) {
        int dismissed = 0;
        ContactFormView form([&] { ++dismissed; });
        QList<QUrl> opened;
        form.setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return openerWorks;
        });
        EXPECT_FALSE(form.composeButton()->isEnabled());
        form.nameField()->setText(QStringLiteral("Ann"));
        form.emailField()->setText(QStringLiteral("ann@example.org"));
        form.messageField()->setPlainText(QStringLiteral("It works & it's fast"));
        ASSERT_TRUE(form.composeButton()->isEnabled());
        QGuiApplication::clipboard()->clear();
        form.composeButton()->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().toEncoded().contains("It%20works%20%26%20it%27s%20fast"));
        EXPECT_TRUE(form.isShowingThanks());
        if (openerWorks) {
            EXPECT_EQ(form.thanksText(), QStringLiteral("Your mail program has the message ready to send."));
        } else {
            EXPECT_EQ(form.thanksText(), QStringLiteral("The report is on the clipboard. Paste it into an email."));
            EXPECT_EQ(QGuiApplication::clipboard()->text(), form.report().text());
        }
        EXPECT_EQ(dismissed, 0);
    }
}
