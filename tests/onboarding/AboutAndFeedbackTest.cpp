// The About card's geometry and clock, its music rules, and the feedback
// form's report.
#include "document/ThemeColor.h"
#include "onboarding/AboutEffects.h"
#include "onboarding/AboutMusicPlayer.h"
#include "onboarding/AboutView.h"
#include "onboarding/ContactFormView.h"

#include "DrawnContrast.h"
#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the sound: counts starts and stops.
struct FakeAudio : AboutAudio
{
    // The counters belong to the test. The card owns the fake and may destroy it, so the counts
    // have to live outside it.
    int *starts;
    int *stops;
    bool playing = false;
    FakeAudio(int *s, int *t) : starts(s), stops(t) {}
    // Takes no notice of the path and reports success, so the tests need neither a sound file nor
    // a sound device.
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

// Valid input with awkward edges: blanks and a tab to trim, an ampersand and an apostrophe to
// encode, and a message whose newline must stay when the space after it goes.
void fillIn(ContactFormView &form)
{
    form.nameField()->setText(QStringLiteral("  Ann\t"));
    form.emailField()->setText(QStringLiteral("ann@example.org "));
    form.messageField()->setPlainText(QStringLiteral("It works & it's fast\n "));
}

} // namespace


TEST(AboutKeptGlowEffectTest, LooksLikeQtsDropShadowAndFollowsItsWidget)
{
    // The glow is made once and kept, yet must look exactly like the drop
    // shadow it replaces, at both pixel ratios, and follow a change of text.
    const QColor blue(0x5B, 0x9C, 0xF6);
    // A window holding one label that wears the given effect. The label takes ownership of the
    // effect, so each Card needs a new one.
    struct Card
    {
        QWidget host;
        QLabel *label;
        explicit Card(QGraphicsEffect *effect)
            : label(new QLabel(&host))
        {
            host.resize(220, 60);
            label->setGeometry(40, 20, 140, 20);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0x5B, 0x9C, 0xF6));
            label->setPalette(palette);
            label->setGraphicsEffect(effect);
            // A change repaints (and so renews the glow) only on screen.
            host.show();
            // Waits until the window is really on screen; a change of text before that would not
            // renew the glow.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        }
        // Renders the window at a pixel ratio: at 2 the 220 × 60 window fills 440 × 120 pixels
        // while painting still uses window coordinates. The black ground is the same for both
        // cards, so differences come from the effects.
        QImage picture(qreal ratio)
        {
            QImage image(host.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            host.render(&image);
            return image;
        }
    };
    // Qt's own drop shadow with no offset, in the same colour and blur radius as the kept glow,
    // serves as the reference.
    const auto qtGlow = [&] {
        auto *effect = new QGraphicsDropShadowEffect;
        effect->setColor(blue);
        effect->setBlurRadius(8);
        effect->setOffset(0, 0);
        return effect;
    };
    // Composed once and then drawn, the glow may round a channel differently.
    const auto difference = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return 255;
        int most = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                most = std::max({most, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                 std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
        }
        return most;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        Card kept(new AboutKeptGlowEffect(blue, 8));
        kept.label->setText(QStringLiteral("VERSION 0.1.0"));
        Card shadowed(qtGlow());
        shadowed.label->setText(QStringLiteral("VERSION 0.1.0"));
        const QImage first = kept.picture(ratio);
        EXPECT_LE(difference(first, shadowed.picture(ratio)), 2) << ratio;
        // Here equality is exact, with no rounding allowance: both pictures come from the same
        // kept glow.
        EXPECT_EQ(kept.picture(ratio), first) << ratio; // drawn again from what was kept

        kept.label->setText(QStringLiteral("BUILD 42"));
        shadowed.label->setText(QStringLiteral("BUILD 42"));
        EXPECT_LE(difference(kept.picture(ratio), shadowed.picture(ratio)), 2) << ratio;
        // Shows that the two texts give clearly different pictures, so the comparison above could
        // not have passed with the first text's glow.
        EXPECT_GT(difference(kept.picture(ratio), first), 100) << ratio;
    }
}

TEST(AboutEffectsTest, GeometryAtTheStart)
{
    // Measured from the centre (200, 200), corner 6 lies 80 to the right and 80 down, but corner 0
    // only 40 to the left and 40 up, as perspective draws the far side smaller.
    const QList<QPointF> cube = AboutWireframeView::projectedVertices(QSizeF(400, 400), 0);
    ASSERT_EQ(cube.size(), 8);
    EXPECT_EQ(cube.at(6), QPointF(280, 280));
    EXPECT_EQ(cube.at(0), QPointF(160, 160));
    EXPECT_EQ(cube.at(5), QPointF(280, 120));

    for (int bar = 0; bar < 5; ++bar) {
        // The centres swing about the middle, 540 / 2 = 270, by 0.4 × 540 = 216. At time 0 bar 0
        // sits at 270 and bar 1 at 270 + 216 · sin 1, about 451.8.
        EXPECT_NEAR(AboutRasterBarsView::barCentre(bar, 540, 0), 270 + 216 * std::sin(bar), 1e-9);
        EXPECT_EQ(AboutRasterBarsView::barHeight(bar), 30 + 5 * bar);
    }
    // One line for every 3 points of height: 540 / 3 = 180.
    EXPECT_EQ(AboutCRTOverlay::lineCount(540), 180);

    const auto glyphs = AboutSineScroller::glyphs(QStringLiteral("ABC"), QSizeF(100, 40), 1);
    ASSERT_FALSE(glyphs.isEmpty());
    // Offset (60 · 1) mod 42 = 18: the first character sits at -18.
    EXPECT_EQ(glyphs.first().character, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(glyphs.first().centre.x(), -18);
    EXPECT_DOUBLE_EQ(glyphs.first().centre.y(), 20 + 8 * std::sin(3.0));
    // Characters are given only within 20 points of the 100-point width on either side, so a
    // partly visible one is still drawn at the edges.
    for (const auto &glyph : glyphs)
        EXPECT_TRUE(glyph.centre.x() > -20 && glyph.centre.x() < 120);
    // An empty text has no length to repeat over, and must give no characters.
    EXPECT_TRUE(AboutSineScroller::glyphs(QString(), QSizeF(100, 40), 1).isEmpty());

    const auto lines = AboutRetroGridView::horizontalLines(QSizeF(560, 540), 0);
    for (const auto &line : lines)
        EXPECT_LT(line.y, 540);
    // At time 0 the first line is fully transparent.
    EXPECT_DOUBLE_EQ(lines.first().opacity, 0);
}

TEST(AboutEffectsTest, AStarThatDriftsOffTheLeftComesBackOnTheRight)
{
    // Position is given as a fraction of the sky, followed by depth and size: 0.01 × 560 puts the
    // left edge at 5.6, and half the size, 2, is added to reach the centre.
    const AboutStar star{0.01, 0.5, 1.0, 4};
    const QSizeF size(560, 540);
    const auto before = AboutStarfieldView::dot(star, size, 0);
    // 4 points a second at full depth: after one second it has crossed the edge.
    const auto after = AboutStarfieldView::dot(star, size, 2);
    EXPECT_DOUBLE_EQ(before.centre.x(), 5.6 + 2);
    // Two seconds move the star 8 points, to 5.6 - 8 = -2.4. Adding the width of 560 brings it
    // back at 557.6, so its centre is at 559.6.
    EXPECT_DOUBLE_EQ(after.centre.x(), 560 + 5.6 - 8 + 2);
    EXPECT_DOUBLE_EQ(after.centre.y(), before.centre.y());
}

TEST(AboutViewTest, MusicStartsOnceAndStopsOnCloseAndTheClockRunsOnlyWhileShown)
{
    int starts = 0;
    int stops = 0;
    int closes = 0;
    QTemporaryDir dir;
    // The card reads time through this variable and not the real clock. It starts at 1000 so that
    // an animation time of 0 shows the card counts from its own start.
    double now = 1000;
    AboutView card([&] { ++closes; }, [&] { return std::make_unique<FakeAudio>(&starts, &stops); },
                   [&] { return now; });
    EXPECT_EQ(card.animationTime(), 0);
    card.show();
    // The second show() must not start the music again.
    card.show();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(card.clockTimer().isActive());
    card.close();
    EXPECT_EQ(closes, 1);
    // Compared with the starts, not with 1, so the rule is that every start has its stop.
    EXPECT_EQ(stops, starts);
    card.hide();
    EXPECT_FALSE(card.clockTimer().isActive());
}

TEST(AboutViewTest, TheSmallPrintReadsOnTheCardAsItMoves)
{
    int starts = 0;
    int stops = 0;
    AboutView card([] {}, [&] { return std::make_unique<FakeAudio>(&starts, &stops); }, [] { return 0.0; });
    // Applies style and fonts, which Qt otherwise leaves until a widget is first shown; this card
    // is never shown.
    card.ensurePolished();
    const QStringList lines{QStringLiteral("Thanks to everyone who writes in plain text"), QStringLiteral("PDF · KaTeX"),
                            QStringLiteral("tallowPress contributors")};
    // Skies the card may strew (each card takes a fresh seed), and the worst
    // one: stars of the largest size at full depth packed over the whole card,
    // so that some shine at full brightness behind every word.
    QList<QList<AboutStar>> skies;
    // Fixed seeds make the same 24 skies on every run, so a failure can be repeated from the sky
    // number in the trace.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        QRandomGenerator random(seed);
        skies.append(AboutStarfieldView::makeStars(random));
    }
    QList<AboutStar> bright;
    // The grid matches the star size: over 560 × 540 points, 94 columns and 90 rows lie about 6
    // points apart, so stars 6 wide leave hardly a gap.
    for (int row = 0; row < 90; ++row) {
        for (int column = 0; column < 94; ++column)
            bright.append(AboutStar{column / 94.0, row / 90.0, 1.0, 6.0});
    }
    skies.append(bright);
    QList<QLabel *> smallPrint;
    for (const QString &line : lines) {
        const QList<QLabel *> labels = card.findChildren<QLabel *>();
        // Finds the label by part of its text, since a label may hold more than the line looked
        // for. A missing one ends the test before the end iterator is used.
        const auto found = std::find_if(labels.begin(), labels.end(),
                                        [&line](QLabel *label) { return label->text().contains(line); });
        ASSERT_NE(found, labels.end()) << line.toStdString();
        smallPrint.append(*found);
    }
    // Paints the card as it stands at the given time into an image, without a window or a running
    // clock.
    const auto frame = [&card](double time) {
        QImage image(card.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        card.paintFrame(painter, time);
        return image;
    };
    for (qsizetype sky = 0; sky < skies.size(); ++sky) {
        card.setStars(skies.at(sky));
        // The card's art moves behind the words; at each moment the words'
        // own pixels (the middle of the strongest half, so that the soft
        // edges of the glyphs do not count) read at 4.5:1 on what is drawn
        // right behind them.
        for (const double time : {0.0, 0.9, 2.3, 4.1}) {
            const QImage withWords = frame(time);
            for (QLabel *label : smallPrint) {
                SCOPED_TRACE(label->text().toStdString() + " at " + std::to_string(time) + " in sky "
                             + std::to_string(sky));
                // The words are made transparent instead of hiding the label, so the layout stays
                // put and the second frame differs only in the words. The palette is put back at
                // once, as the next frame needs them.
                const QPalette shown = label->palette();
                QPalette hidden = shown;
                hidden.setColor(QPalette::WindowText, Qt::transparent);
                label->setPalette(hidden);
                const QImage withoutWords = frame(time);
                label->setPalette(shown);
                // The label's place is mapped to the card, because both frames use the card's
                // coordinates.
                const QList<double> contrasts =
                    wordContrasts(withWords, withoutWords, QRect(label->mapTo(&card, QPoint(0, 0)), label->size()));
                ASSERT_FALSE(contrasts.isEmpty());
                // With 200 contrasts this reads index 150. The check above is needed: an empty
                // list would have no index 0 to read.
                ASSERT_GE(contrasts.at(contrasts.size() * 3 / 4), ThemeColor::readableContrast);
            }
        }
    }
}

TEST(ContactFormTest, ValidationAndTheReport)
{
    // The rows fix the trimming rule: blanks and tabs do not count as text but newlines do, so a
    // message of two newlines is valid. The email needs no more than an @.
    const struct
    {
        const char *name;
        const char *email;
        const char *message;
        bool valid;
        QStringList missing; // as the form names it
    } rows[] = {
        {"Ann", "a@b", "Hi", true, {}},
        {" \t", "a@b", "Hi", false, {"name"}},
        {"Ann", "ab", "Hi", false, {"an @ in the email"}},
        {"Ann", "@", "Hi", true, {}},
        {"Ann", "a@b", " \t ", false, {"message"}},
        {"Ann", "a@b", "\n\n", true, {}},
        {"", " ", "", false, {"name", "email", "message"}},
    };
    for (const auto &row : rows) {
        const FeedbackReport report{row.name, row.email, row.message};
        EXPECT_EQ(report.isValid(), row.valid) << row.name << row.message;
        EXPECT_EQ(report.missingParts(), row.missing) << row.name << row.message;
        // Copying sends nothing: a message is enough.
        EXPECT_EQ(report.canCopy(), !row.missing.contains(QStringLiteral("message"))) << row.message;
    }

    const FeedbackReport report{QStringLiteral("  Zoë\t"), QStringLiteral(" z@x.org "),
                                QStringLiteral("  Line one & two?\nC++ #3 ünïcode\n ")};
    const QString text = report.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name: Zoë\nEmail: z@x.org\nApp: tallowPress\nVersion: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Platform: Linux ")));
    // Trimming takes the two leading blanks and the last one but stops at the newline. The report
    // then adds a newline of its own, which makes two at the end.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Message:\nLine one & two?\nC++ #3 ünïcode\n\n")));

    const QUrl link = report.mailLink(QStringLiteral("team@example.org"));
    const QByteArray encoded = link.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:team@example.org?subject=tallowPress%20feedback&body="));
    // The 6 is the length of `&body=`. An ampersand left bare in the message would end the body
    // there and start another field.
    EXPECT_FALSE(encoded.mid(encoded.indexOf("&body=") + 6).contains('&'));
    // A bare `#` would start the link's fragment and cut the message off before `3 ünïcode`.
    EXPECT_FALSE(encoded.contains('#'));
    EXPECT_TRUE(encoded.contains("%0D%0A"));
    const QString body = QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // Decoding gives back the whole report with its line breaks as CR LF, the form a mailto body
    // uses, so the plus signs of C++ and the accents survive too.
    EXPECT_EQ(body, QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n")));
}

TEST(ContactFormTest, ComposeHandsTheLinkOverOrCopiesTheReport)
{
    for (const bool openerWorks : {true, false}) {
        int dismissed = 0;
        // The form address is empty and only the mail address is set, so Compose is offered and
        // Send is not.
        ContactFormView form([&] { ++dismissed; }, FeedbackDestination{{}, QStringLiteral("team@example.org")});
        QList<QUrl> opened;
        // Keeps the link instead of starting a mail program, and returns whether opening worked,
        // which decides between the two endings below.
        form.setUrlOpener([&](const QUrl &url) {
            opened.append(url);
            return openerWorks;
        });
        EXPECT_FALSE(form.composeButton()->isEnabled());
        EXPECT_TRUE(form.composeButton()->isVisibleTo(&form));
        EXPECT_FALSE(form.sendButton()->isVisibleTo(&form));
        // The form says what keeps Compose disabled.
        form.emailField()->setText(QStringLiteral("ann"));
        EXPECT_TRUE(form.missingNote()->isVisibleTo(&form));
        EXPECT_EQ(form.missingNote()->text(),
                  QStringLiteral("Needed to send: name, an @ in the email, message."));
        fillIn(form);
        ASSERT_TRUE(form.composeButton()->isEnabled());
        EXPECT_FALSE(form.missingNote()->isVisibleTo(&form));
        // Emptied first, so text found on the clipboard afterwards was put there by this click.
        QGuiApplication::clipboard()->clear();
        form.composeButton()->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().toEncoded().startsWith("mailto:team@example.org?"));
        EXPECT_TRUE(opened.first().toEncoded().contains("It%20works%20%26%20it%27s%20fast"));
        EXPECT_TRUE(form.isShowingThanks());
        if (openerWorks) {
            EXPECT_EQ(form.thanksText(), QStringLiteral("Your mail program has the message ready to send."));
        } else {
            EXPECT_EQ(form.thanksText(),
                      QStringLiteral("The report is on the clipboard. Paste it into an email to team@example.org."));
            EXPECT_EQ(QGuiApplication::clipboard()->text(), form.report().text());
        }
        // Thanking does not close the form; the dismiss callback has not been called at this
        // point.
        EXPECT_EQ(dismissed, 0);
    }
}

// The report goes to the form address as one JSON object, and the form
// shows what the service answered: its status, a transfer that failed, an
// address that is no URL.
TEST(ContactFormTest, SubmissionShowsWhatTheServiceAnswered)
{
    LoopbackHttpServer server;
    // Rows with a status get a route that answers with it. Rows with 0 never reach the server: the
    // port is closed, or the address is refused before anything is sent.
    const struct
    {
        const char *name;
        QString address;
        int status; // the route's answer; 0: no route is asked
        const char *error; // empty: the thank-you view; "*" ends a prefix
    } rows[] = {
        {"accepted", server.origin() + "/f/ok200", 200, ""},
        {"accepted, no content", server.origin() + "/f/ok204", 204, ""},
        {"multiple choices", server.origin() + "/f/c300", 300, "Server error (code 300)"},
        {"unknown form", server.origin() + "/f/c404", 404, "Server error (code 404)"},
        {"service broken", server.origin() + "/f/c500", 500, "Server error (code 500)"},
        {"nothing listening", QStringLiteral("http://127.0.0.1:%1/f/x").arg(LoopbackHttpServer::closedPort()), 0,
         "Network error: *"},
        {"not a URL", QStringLiteral("form address"), 0, "Invalid form URL"},
        {"no host", QStringLiteral("https:///f/x"), 0, "Invalid form URL"},
        {"not the web", QStringLiteral("ftp://127.0.0.1/f/x"), 0, "Invalid form URL"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.status)
            server.route(QUrl(row.address).path().toUtf8(), LoopbackHttpServer::json(row.status, ""));
        // The server is shared by all rows, so each one counts from where the last left off.
        const qsizetype requestsBefore = server.requests().size();
        ContactFormView form([] {}, FeedbackDestination{row.address, {}});
        EXPECT_TRUE(form.sendButton()->isVisibleTo(&form));
        EXPECT_FALSE(form.composeButton()->isVisibleTo(&form));
        EXPECT_FALSE(form.noAddressNote()->isVisibleTo(&form));
        fillIn(form);
        // Set up before the click, as a refused address could finish the submission during the
        // click itself.
        QSignalSpy finished(&form, &ContactFormView::submissionFinished);
        form.sendButton()->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 60000));
        EXPECT_FALSE(form.isSubmitting());
        EXPECT_TRUE(form.nameField()->isEnabled());
        const QString error = QString::fromUtf8(row.error);
        if (error.isEmpty()) {
            EXPECT_TRUE(form.isShowingThanks());
            EXPECT_EQ(form.thanksHeading(), QStringLiteral("Thanks for your feedback!"));
            EXPECT_EQ(form.thanksText(), QStringLiteral("We'll get back to you soon."));
        } else {
            EXPECT_FALSE(form.isShowingThanks());
            // The text after the prefix comes from the network layer and can vary, so only the
            // part before the star is compared.
            if (error.endsWith(QLatin1Char('*')))
                EXPECT_TRUE(form.errorText().startsWith(error.chopped(1))) << form.errorText().toStdString();
            else
                EXPECT_EQ(form.errorText(), error);
            // What was typed stays, to send again.
            EXPECT_EQ(form.nameField()->text(), QStringLiteral("  Ann\t"));
        }
        // Exactly one request for a routed row, so an error status is not tried again, and none
        // for the others.
        EXPECT_EQ(server.requests().size(), requestsBefore + (row.status ? 1 : 0));
    }

    // What the service gets.
    const LoopbackHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/f/ok200");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // The count keeps other fields from slipping in beside the six read here.
    EXPECT_EQ(body.size(), 6);
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(body.value("email").toString(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(body.value("message").toString(), QStringLiteral("It works & it's fast\n"));
    EXPECT_EQ(body.value("app").toString(), QStringLiteral("tallowPress"));
    EXPECT_EQ(body.value("version").toString(), FeedbackReport::appVersion());
    EXPECT_TRUE(body.value("platform").toString().startsWith(QStringLiteral("Linux ")));

    // A second send after an error first takes the old error line away.
    server.route("/f/later", LoopbackHttpServer::json(500, ""));
    ContactFormView form([] {}, FeedbackDestination{server.origin() + "/f/later", {}});
    fillIn(form);
    QSignalSpy finished(&form, &ContactFormView::submissionFinished);
    form.sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 60000));
    EXPECT_EQ(form.errorText(), QStringLiteral("Server error (code 500)"));
    // The same path now answers 201, so the same form succeeds on its second try without being
    // filled in again.
    server.route("/f/later", LoopbackHttpServer::json(201, ""));
    form.sendButton()->click();
    // Checked before the event loop runs again, so the answer cannot have been handled yet and the
    // form is still in its sending state.
    EXPECT_TRUE(form.isSubmitting());
    EXPECT_EQ(form.errorText(), QString());
    EXPECT_FALSE(form.sendButton()->isEnabled());
    EXPECT_EQ(form.sendButton()->text(), QStringLiteral("Sending..."));
    // The spy still holds the first submission, so the second one brings the count to 2.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 60000));
    EXPECT_TRUE(form.isShowingThanks());

    // While a report is on its way (here: a service that never answers), a
    // spinner turns in the button where the paper plane was.
    LoopbackHttpServer::Script silent;
    silent.silent = true;
    server.route("/f/silent", silent);
    ContactFormView waiting([] {}, FeedbackDestination{server.origin() + "/f/silent", {}});
    fillIn(waiting);
    // An icon's cache key changes with its picture. The list starts with the idle icon.
    QList<qint64> icons{waiting.sendButton()->icon().cacheKey()};
    waiting.sendButton()->click();
    EXPECT_TRUE(waitUntil([&] {
        const qint64 key = waiting.sendButton()->icon().cacheKey();
        if (!icons.contains(key))
            icons.append(key);
        // Three different icons are the idle one and two more, so the picture keeps changing and
        // was not merely swapped once.
        return icons.size() >= 3;
    }, 20000));
    EXPECT_TRUE(waiting.isSubmitting());
}

// With neither a form nor a mail address the form sends nothing and says
// so: Copy Report is all it offers, and copying claims no sending.
TEST(ContactFormTest, ABuildWithNoAddressOnlyCopiesTheReport)
{
    ContactFormView form([] {}, FeedbackDestination{});
    int opened = 0;
    // The comma expression counts the call and then reports success, so a link handed over by
    // mistake would show in `opened`.
    form.setUrlOpener([&](const QUrl &) { return ++opened, true; });
    EXPECT_FALSE(form.sendButton()->isVisibleTo(&form));
    EXPECT_FALSE(form.composeButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.copyButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.noAddressNote()->isVisibleTo(&form));
    EXPECT_TRUE(form.noAddressNote()->text().contains(QStringLiteral("no feedback address")));
    // Nothing is sent, so a message is all the report needs.
    EXPECT_FALSE(form.copyButton()->isEnabled());
    EXPECT_EQ(form.missingNote()->text(), QStringLiteral("Write a message to copy the report."));
    form.messageField()->setPlainText(QStringLiteral("Tables look great"));
    EXPECT_TRUE(form.copyButton()->isEnabled());
    EXPECT_FALSE(form.missingNote()->isVisibleTo(&form));
    // Everything is valid from here on, so the next two calls are not stopped by missing input but
    // by the missing addresses.
    fillIn(form);
    // Called directly because the buttons for both are hidden in this state.
    form.composeEmail();
    form.submit();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(form.isShowingThanks());

    // Emptied first, so the match below can only come from the click on Copy Report.
    QGuiApplication::clipboard()->clear();
    form.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form.report().text());
    ASSERT_TRUE(form.isShowingThanks());
    EXPECT_EQ(form.thanksHeading(), QStringLiteral("Report Copied"));
    EXPECT_EQ(form.thanksText(),
              QStringLiteral("The report is on the clipboard. This build has no feedback address, so nothing was sent."));
}
