// The chat in a real window: "Format with AI" from presentation mode sends
// the document to a loopback model and types the answer into the editor as
// one undo step, while another window's Stop leaves it alone.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/PresentationLauncher.h"
#include "window/WindowState.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The editor coordinator may not exist yet when the window is shown, so this waits for it before
// handing the window over.
std::unique_ptr<MainWindowView> shownWindow(const QString &content)
{
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{QString(), content}, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    return window;
}

QByteArray event(const QString &text)
{
    // QJsonDocument takes an array or object at the top, so the text is wrapped in an array and
    // the two brackets are cut off again, leaving a quoted, escaped string. Line breaks become
    // escapes, which keeps the event on one data line; the blank line after it ends the event.
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

// The standard store's connection keys, put back afterwards.
struct LoopbackModel
{
    // Members are built before the constructor body runs, so the server can already give its
    // origin there.
    LoopbackHttpServer server;
    LoopbackModel()
    {
        UserDefaults &store = UserDefaults::standard();
        store.setValue(LLMSettings::baseURLKey, server.origin() + QStringLiteral("/v1"));
        store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback"));
        store.setValue(AIChatViewModel::streamIntoEditorKey, true);
    }
    ~LoopbackModel()
    {
        UserDefaults::standard().remove(LLMSettings::baseURLKey);
        UserDefaults::standard().remove(LLMSettings::modelNameKey);
    }
};

} // namespace

TEST(ChatWiringTest, FormatWithAIStreamsIntoTheEditorAsOneUndoStep)
{
    // Declared before the windows, so the settings are in place when they are built and the server
    // outlives them.
    LoopbackModel model;
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = {event(QStringLiteral("\n\n# Slide one\n")), event(QStringLiteral("\n---\n\n")),
                     event(QStringLiteral("# Slide two\n")), "data: [DONE]\n\n"};
    // Pacing keeps the answer under way long enough for the other window's Stop to come in the
    // middle of it.
    script.paceMs = 150;
    model.server.route("/v1/chat/completions", script);

    const QString original = QStringLiteral("Intro text.\nMore text.");
    auto window = shownWindow(original);
    auto other = shownWindow(QStringLiteral("Other"));
    // Showing the second window activated it, so the first is made active again.
    window->activateWindow();
    MarkdownEditorCoordinator *editor = window->editorCoordinator();
    // An empty selection at the end of the text, position 22 here, so the answer lands after the
    // original and replaces nothing.
    editor->setSelectedRange({int(original.size()), 0});

    PresentationLauncher::Inputs inputs;
    // Stands in for the real overlay and keeps a copy of its inputs, so the test can call the
    // format action directly.
    window->presentation()->setOverlayFactory([&](const PresentationLauncher::Inputs &given) {
        inputs = given;
        return new QWidget;
    });
    window->presentation()->startPresentation(PlayMode::slides);
    ASSERT_TRUE(inputs.onFormatWithAI);
    inputs.onFormatWithAI();

    // No events have been processed since the action, so the panel and both flags must be set
    // within the call itself.
    EXPECT_TRUE(window->chat()->isPanelVisible());
    EXPECT_TRUE(window->chat()->isLoading());
    EXPECT_TRUE(window->state()->isAIStreamingIntoEditor());
    ASSERT_TRUE(waitUntil([&] { return !model.server.requests().isEmpty(); }, 30000));
    const QByteArray sent = model.server.requests().first().body;
    EXPECT_TRUE(sent.contains("Context from current document (document):"));
    EXPECT_TRUE(sent.contains("Format this document for presentation mode"));

    // Stop in the other window touches only that window.
    other->chat()->stopGenerating();
    // The wait ends when the whole answer is in; by then the streaming flag and the editor's lock
    // must both be released.
    ASSERT_TRUE(waitUntil([&] { return !window->chat()->isLoading(); }, 30000));
    EXPECT_FALSE(window->state()->isAIStreamingIntoEditor());
    EXPECT_FALSE(editor->textView()->isStreamLocked);
    const QString answered = editor->textView()->documentText();
    // The three content pieces joined in order, with nothing added or trimmed between them; the
    // closing marker leaves no text.
    EXPECT_EQ(answered, original + QStringLiteral("\n\n# Slide one\n\n---\n\n# Slide two\n"));
    EXPECT_EQ(window->chat()->lastResponse(), QStringLiteral("\n\n# Slide one\n\n---\n\n# Slide two\n"));

    // One Undo takes the whole answer out.
    window->presentation()->exitPresentation();
    editor->textView()->setFocus();
    // The answer came in three pieces. If each were its own undo step, a single Ctrl+Z would leave
    // the first two in the text.
    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return editor->textView()->documentText() == original; }));
}
