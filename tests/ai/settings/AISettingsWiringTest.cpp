/*
 * Drives the real settings window through its AI page against a loopback HTTP server, so that
 * widgets, model, settings store and keyring are checked together. The fixture answers the model
 * list and chat requests with fixed JSON and builds a new model and view whenever the window asks
 * for the AI page. The one test runs in a fixed order, each step using what the last one left:
 * fetch models, test the connection, save, read the store, leave and reopen the page, then move
 * the panel. Network and keyring results arrive later, so those steps poll with waitUntil before
 * they assert.
 */
#include "AISettingsTestSupport.h"

#include "ai/engine/LLMSettings.h"
#include "ai/settings/AISettingsView.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsView.h"
#include "style/StyleKit.h"
#include "window/SharedWindowSettings.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Both the type and the accessible name choose the widget: "Model" is a QComboBox after a fetch
// and a QLineEdit on a fresh page. Hidden widgets are skipped, so a null result can also mean that
// the widget exists but is not shown.
template <typename T>
T *named(QWidget *root, const QString &accessibleName)
{
    for (T *widget : root->findChildren<T *>()) {
        if (widget->accessibleName() == accessibleName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

// Writes `colour` on a match and leaves it untouched otherwise, so the caller must check the
// result before using it.
bool showsLabel(QWidget *root, const QString &text, QColor *colour = nullptr)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisible()) {
            if (colour)
                *colour = label->palette().color(QPalette::WindowText);
            return true;
        }
    }
    return false;
}

class AISettingsWiringTest : public AISettingsFixture
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, before a route is set or the window shown, and the test
        // body does not run; the inherited TearDown still does.
        if (!inPrivateBus("keyring"))
            GTEST_SKIP() << "runs only in the private bus with a keyring";
        server.route("/v1/models", LoopbackHttpServer::json(200, R"({"data":[{"id":"m1"},{"id":"m2"}]})"));
        server.route("/v1/chat/completions",
                     LoopbackHttpServer::json(200, R"({"model":"m1","choices":[{"message":{"content":"Hi"}}]})"));
        // Local providers are probed at a closed port, so a model server that happens to run on
        // the machine cannot be discovered and change what the page shows.
        for (LocalAIProvider provider : LocalAIProviders::localProviders())
            discovery.setProbeURL(provider, QStringLiteral("http://127.0.0.1:%1/none")
                                                .arg(LoopbackHttpServer::closedPort()));
        // The view takes the model by reference, so the model has to exist first. Making it a
        // child of the page afterwards ties their lifetimes: Qt deletes children after the view's
        // own destructor body has run.
        window.setAIPageFactory([this] {
            auto *model = new AISettingsModel(store, conversations, discovery);
            auto *page = new AISettingsView(*model, nullptr);
            model->setParent(page);
            return page;
        });
        window.show();
    }

    // The assertion returns from this helper alone. A null widget fails the test, but the caller
    // carries on, so callers that use the pointer themselves check it first.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    void openAITab() { click(window.tabButton(SettingsTab::ai)); }
    QWidget *page() const { return window.currentPage(); }

    // Members are destroyed in reverse order, so the window and its page go before the server they
    // talk to.
    LoopbackHttpServer server;
    SettingsView window{store};
    // Shares its store with the settings window, which is how a choice made on the page can be
    // observed here.
    SharedWindowSettings windows{store};
};

TEST_F(AISettingsWiringTest, FetchTestSaveAndReadBack)
{
    openAITab();
    ASSERT_TRUE(qobject_cast<AISettingsView *>(page()));
    auto *url = named<QLineEdit>(page(), QStringLiteral("Base URL"));
    ASSERT_NE(url, nullptr);
    // Typing replaces the selected text; without the selection the address would be added to
    // whatever the field already holds.
    url->selectAll();
    QTest::keyClicks(url, server.origin() + QStringLiteral("/v1"));

    click(named<QToolButton>(page(), QStringLiteral("Fetch available models")));
    // The picker appears once the fetched list has arrived, so its presence is the sign that the
    // request is done. Its two entries are m1 and m2 from the route in SetUp.
    ASSERT_TRUE(waitUntil([&] { return named<QComboBox>(page(), QStringLiteral("Model")) != nullptr; }, 30000));
    auto *picker = named<QComboBox>(page(), QStringLiteral("Model"));
    ASSERT_EQ(picker->count(), 2);
    // No model was named: the list's first one is, instead of a blank field.
    EXPECT_EQ(picker->currentText(), QStringLiteral("m1"));
    // The wheel over the list is left to the page that scrolls, until the
    // list is clicked.
    const QPoint centre = picker->rect().center();
    // An angle of -120 is one wheel notch down, which would move the choice from m1 to m2 if the
    // unfocused picker took it. An event left unaccepted can pass on to the scrolling page.
    QWheelEvent wheel(centre, picker->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(picker->currentText(), QStringLiteral("m1"));
    picker->setFocus();
    // Down goes from m1 to m2 and Up back again, so the steps below still work with m1.
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Up);
    ASSERT_EQ(picker->currentText(), QStringLiteral("m1"));

    click(button(page(), QStringLiteral("Test")));
    QColor colour;
    ASSERT_TRUE(waitUntil([&] { return showsLabel(page(), QStringLiteral("Connected - m1"), &colour); }, 30000));
    EXPECT_EQ(colour, StyleKit::systemGreen());

    auto *key = named<QLineEdit>(page(), QStringLiteral("API Key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QTest::keyClicks(key, QStringLiteral("sk-wired"));
    // Save at the foot of the page: the row of saved configurations a first
    // Save adds above it must not push the answer out of sight.
    QPushButton *save = button(page(), QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    auto *scroll = window.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // With margins of 0 the page scrolls just far enough to show Save, which leaves little room
    // below it for the answer.
    scroll->ensureWidgetVisible(save, 0, 0);
    click(save);
    ASSERT_TRUE(waitUntil([&] { return showsLabel(page(), QStringLiteral("Settings saved")); }, 30000));
    QLabel *saved = nullptr;
    // Visibility is not asked for here, unlike in showsLabel; the last label with this text wins.
    for (QLabel *label : page()->findChildren<QLabel *>())
        saved = label->text() == QStringLiteral("Settings saved") ? label : saved;
    ASSERT_NE(saved, nullptr);
    // The layout may settle after the label appears, hence the wait. The label's rectangle is
    // mapped into viewport coordinates and must lie inside it entirely, not just overlap it.
    EXPECT_TRUE(waitUntil([&] {
        const QRect shown(saved->mapTo(scroll->viewport(), QPoint(0, 0)), saved->size());
        return scroll->viewport()->rect().contains(shown);
    }));

    // A second LLMSettings on the same store sees what Save wrote, independent of the page's
    // model. The key must be known to it and yet be absent from the synced settings file.
    LLMSettings settings(store);
    EXPECT_EQ(settings.baseURL(), server.origin() + QStringLiteral("/v1"));
    EXPECT_EQ(settings.modelName(), QStringLiteral("m1"));
    EXPECT_TRUE(settings.hasAPIKey());
    EXPECT_FALSE(settingsFileText().contains(QStringLiteral("sk-wired")));
    ASSERT_EQ(settings.loadSavedConfigs().size(), 1);
    EXPECT_EQ(settings.loadSelectedConfigID(), settings.loadSavedConfigs().constFirst().id);

    // Away and back: the page is built again from what was stored.
    click(window.tabButton(SettingsTab::general));
    openAITab();
    // Widgets of the earlier page, such as `url` and `key`, are not touched from here on; each one
    // is looked up again on the new page.
    auto *again = qobject_cast<AISettingsView *>(page());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(named<QLineEdit>(page(), QStringLiteral("Base URL"))->text(), server.origin() + QStringLiteral("/v1"));
    EXPECT_EQ(named<QLineEdit>(page(), QStringLiteral("Model"))->text(), QStringLiteral("m1"));
    // The key is read from the keyring in the background, so the field can still be empty when the
    // page opens.
    ASSERT_TRUE(waitUntil([&] { return named<QLineEdit>(page(), QStringLiteral("API Key"))->text() == QStringLiteral("sk-wired"); },
                          30000));
    EXPECT_EQ(named<QComboBox>(page(), QStringLiteral("Saved Configuration"))->currentText(),
              QStringLiteral("m1@127.0.0.1:%1").arg(server.port()));

    // "Right" moves the AI panel of the open windows.
    ASSERT_TRUE(windows.aiPanelOnLeft());
    auto *side = named<SegmentedPicker>(page(), QStringLiteral("Panel Position"));
    ASSERT_NE(side, nullptr);
    // Segments count from 0, so 1 is the second one, "Right".
    click(side->segment(1));
    EXPECT_FALSE(windows.aiPanelOnLeft());
    // True stands for the left side. The default passed is also true, so a choice that was never
    // stored would fail here.
    EXPECT_FALSE(store.boolValue(QStringLiteral("aiPanelSide"), true));
}

} // namespace
