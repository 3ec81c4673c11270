// The About card and the feedback form, reached as a user reaches them.
#include "LoopbackHttpServer.h"
#include "ShownDocumentWindow.h"

#include "app/AboutWindow.h"
#include "app/AppCommands.h"
#include "app/FeedbackWindow.h"
#include "onboarding/AboutView.h"
#include "onboarding/ContactFormView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

struct CountingAudio : AboutAudio
{
    static inline int starts = 0;
    static inline int stops = 0;
    bool playing = false;
    // The path is ignored and success reported, so no sound file or audio device is needed.
    bool start(const QString &) override
    {
        ++starts;
        playing = true;
        return true;
    }
    bool isPlaying() const override { return playing; }
    void stop() override
    {
        ++stops;
        playing = false;
    }
};

// Compares the raw action text, so the dots in "Send Feedback..." must match exactly. Gives null
// when the menu or the item is missing, which callers assert on before triggering.
QAction *helpItem(ShownDocumentWindow &shown, const QString &text)
{
    QMenu *help = shown.menu(QStringLiteral("&Help"));
    if (!help)
        return nullptr;
    for (QAction *action : help->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The form is looked up among the application's top-level widgets. Hidden ones are passed over, so
// a closed form still waiting for deletion is not mistaken for the open one.
FeedbackWindow *shownFeedbackWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<FeedbackWindow *>(top); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

TEST(AboutFeedbackWiringTest, AboutIsOneCardWithItsMusicOnceAndStopsWhenClosedOrMinimised)
{
    AboutMusicPlayer::setDefaultAudioFactory([] { return std::make_unique<CountingAudio>(); });
    // The counters outlive each audio object, so they start from zero here whatever ran before.
    CountingAudio::starts = CountingAudio::stops = 0;
    ShownDocumentWindow shown;
    QAction *about = helpItem(shown, QStringLiteral("About tallowPress"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    // The second trigger must reuse the open card: a second start of the music would make the
    // count below 2.
    about->trigger();
    AboutWindow *window = shown.delegate.commands().aboutWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(CountingAudio::starts, 1);
    AboutView *card = window->card();
    EXPECT_TRUE(card->clockTimer().isActive());

    // A click on the background (away from every text and button) closes it.
    QPointer<AboutWindow> closing = window;
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
    EXPECT_EQ(CountingAudio::stops, 1);
    EXPECT_EQ(shown.delegate.commands().aboutWindow(), nullptr);
    // The card can still be read here because its window's deletion is deferred. This check has to
    // stay above the flush on the next line.
    EXPECT_FALSE(card->clockTimer().isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());

    // Opened again, then minimised: the clock stops.
    about->trigger();
    // Fetched again, since the earlier window has been deleted and its pointer dangles.
    window = shown.delegate.commands().aboutWindow();
    ASSERT_TRUE(waitUntil([&] { return window->card()->clockTimer().isActive(); }));
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(waitUntil([&] { return !window->card()->clockTimer().isActive(); }));
    window->closeAbout();
    AboutMusicPlayer::setDefaultAudioFactory({});
}

// About floats above the other windows: what opens while it is up comes
// above it instead of hiding (and, for a modal dialog, taking all input)
// behind it. Once About is gone, a dialog belongs to its own window again.
TEST(AboutFeedbackWiringTest, DialogsAndWindowsOpenedOverAboutComeAboveIt)
{
    AboutMusicPlayer::setDefaultAudioFactory([] { return std::make_unique<CountingAudio>(); });
    ShownDocumentWindow shown;
    QAction *about = helpItem(shown, QStringLiteral("About tallowPress"));
    QAction *updates = helpItem(shown, QStringLiteral("Check for Updates..."));
    QAction *feedback = helpItem(shown, QStringLiteral("Send Feedback..."));
    ASSERT_TRUE(about && updates && feedback);
    about->trigger();
    QPointer<AboutWindow> window = shown.delegate.commands().aboutWindow();
    // The native handle is waited for as well, because the owner checks below compare window
    // handles and a null one would prove nothing.
    ASSERT_TRUE(window && waitUntil([&] { return window->isVisible() && window->windowHandle(); }));

    // The owner of the modal box the menu item opens, read while it is open.
    const auto updatesOwner = [&] {
        QWindow *owner = nullptr;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks that come before the box is on screen are skipped; the next one tries again 10
            // ms later.
            if (!box || !box->isVisible())
                return;
            owner = box->windowHandle()->transientParent();
            box->accept();
        });
        poll.start(10);
        updates->trigger(); // returns once the box is closed
        return owner;
    };
    EXPECT_EQ(updatesOwner(), window->windowHandle());

    feedback->trigger();
    FeedbackWindow *form = shownFeedbackWindow();
    ASSERT_NE(form, nullptr);
    // The transient parent is what tells the window system which window the form must stay above.
    EXPECT_EQ(form->windowHandle()->transientParent(), window->windowHandle());
    form->close();

    window->closeAbout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(updatesOwner(), shown.window->windowHandle());
    AboutMusicPlayer::setDefaultAudioFactory({});
}

// A sheet of a document window (the keyboard shortcuts, a window-modal
// dialog such as the export sheet) cannot leave its window:
// About steps down below it while it shows, and floats again once it goes.
TEST(AboutFeedbackWiringTest, AboutStepsDownWhileASheetShows)
{
    AboutMusicPlayer::setDefaultAudioFactory([] { return std::make_unique<CountingAudio>(); });
    ShownDocumentWindow shown;
    QAction *about = helpItem(shown, QStringLiteral("About tallowPress"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    QPointer<AboutWindow> window = shown.delegate.commands().aboutWindow();
    ASSERT_TRUE(window && waitUntil([&] { return window->isVisible() && window->windowHandle(); }));
    // Reads the flag from the native window, not from the widget, and needs About alive at each
    // call.
    const auto floats = [&] { return bool(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint); };
    ASSERT_TRUE(floats());

    const struct
    {
        const char *sheet;
        std::function<void()> open;
        std::function<void()> close;
    } sheets[] = {
        {"keyboard shortcuts", [&] { helpItem(shown, QStringLiteral("Keyboard Shortcuts"))->trigger(); },
         [&] { shown.view->state()->setShowKeyboardShortcuts(false); }},
    };
    for (const auto &sheet : sheets) {
        sheet.open();
        EXPECT_TRUE(waitUntil([&] { return !floats(); })) << sheet.sheet;
        // Stepping down must only drop the flag; About itself stays on screen.
        EXPECT_TRUE(window->isVisible()) << sheet.sheet;
        sheet.close();
        // Floating has to be back before the next sheet opens, or that sheet's wait for it to stop
        // would pass at once.
        EXPECT_TRUE(waitUntil([&] { return floats(); })) << sheet.sheet;
    }

    QDialog dialog(shown.window);
    // Set before show(), since Qt does not apply a modality change to a dialog already visible.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    EXPECT_TRUE(waitUntil([&] { return !floats(); })) << "window-modal dialog";
    dialog.hide();
    EXPECT_TRUE(waitUntil([&] { return floats(); })) << "window-modal dialog";

    window->closeAbout();
    AboutMusicPlayer::setDefaultAudioFactory({});
}

// A build names no feedback address by default: the form offers only Copy
// Report, says that nothing is sent, and copying claims no sending.
TEST(AboutFeedbackWiringTest, FeedbackWithoutAnAddressCopiesTheReport)
{
    ShownDocumentWindow shown;
    QAction *feedback = helpItem(shown, QStringLiteral("Send Feedback..."));
    ASSERT_NE(feedback, nullptr);
    feedback->trigger();
    FeedbackWindow *window = shownFeedbackWindow();
    ASSERT_NE(window, nullptr);
    ContactFormView *form = window->form();
    int opened = 0;
    // Counts each request to open an address and reports success, so no outside program starts and
    // the zero below shows that copying opened nothing.
    form->setUrlOpener([&](const QUrl &) { return ++opened, true; });
    EXPECT_FALSE(form->sendButton()->isVisible());
    EXPECT_FALSE(form->composeButton()->isVisible());
    EXPECT_TRUE(form->copyButton()->isVisible());
    EXPECT_TRUE(form->noAddressNote()->isVisible());
    QTest::keyClicks(form->nameField(), QStringLiteral("Ann"));
    QTest::keyClicks(form->emailField(), QStringLiteral("ann@example.org"));
    QTest::keyClicks(form->messageField(), QStringLiteral("Tables & #tags"));
    // Return in a field sends nothing.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    EXPECT_FALSE(form->isShowingThanks());
    // Emptied first, so the text compared below can only come from the click on Copy Report.
    QApplication::clipboard()->clear();
    QTest::mouseClick(form->copyButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), form->report().text());
    EXPECT_TRUE(form->isShowingThanks());
    EXPECT_EQ(form->thanksHeading(), QStringLiteral("Report Copied"));
    // Escape closes the window in every state.
    QPointer<FeedbackWindow> guard = window;
    QTest::keyClick(form->nameField(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome counts as closed: deleted already, or still there but hidden. The null test
    // comes first because it guards the call after it.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    QApplication::clipboard()->clear();
}

TEST(AboutFeedbackWiringTest, Screenshots)
{
    // Unset and empty both give an empty string and skip the test. With a folder set it only
    // writes pictures to look at and expects nothing.
    const QString folder = qEnvironmentVariable("TP_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_WINDOW_SCREENSHOTS to a folder to look at the window";
    // The factory hands back no audio object, so the card is drawn without sound, and the
    // animation time set below is the same fixed number the last argument returns.
    AboutView card({}, [] { return std::unique_ptr<AboutAudio>(); }, [] { return 123456.75; });
    card.show();
    card.setAnimationTime(123456.75);
    QTest::qWait(600);
    card.grab().save(folder + QStringLiteral("/about.png"));
    ContactFormView form([] {});
    form.show();
    form.nameField()->setText(QStringLiteral("Ann"));
    form.emailField()->setText(QStringLiteral("ann@example.org"));
    form.messageField()->setPlainText(QStringLiteral("The outline is lovely."));
    form.grab().save(folder + QStringLiteral("/feedback-form.png"));
    form.copyReport();
    form.grab().save(folder + QStringLiteral("/feedback-copied.png"));

    // A build with a form address, while a report is on its way.
    LoopbackHttpServer server;
    LoopbackHttpServer::Script silent;
    silent.silent = true;
    server.route("/f/wait", silent);
    ContactFormView sending([] {}, FeedbackDestination{server.origin() + QStringLiteral("/f/wait"), {}});
    sending.show();
    // Taken before the fields are filled, to show the form with an address in its empty state.
    sending.grab().save(folder + QStringLiteral("/feedback-empty.png"));
    sending.nameField()->setText(QStringLiteral("Ann"));
    sending.emailField()->setText(QStringLiteral("ann@example.org"));
    sending.messageField()->setPlainText(QStringLiteral("The outline is lovely."));
    sending.sendButton()->click();
    // Runs the event loop for a moment so the form can show its sending state; the route gives no
    // answer that would end it.
    QTest::qWait(300);
    sending.grab().save(folder + QStringLiteral("/feedback-sending.png"));
}
