// Opening the chat history over a heavy user's store: 1,000 conversations of
// 40 messages. What the main thread does from the click to the first painted
// popover: the store's history list, the model, the list's layout and paint.

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/panel/ChatHistoryPopover.h"
#include "platform/UserDefaults.h"

#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A temporary store and the chat objects over it. The order of the members matters: the directory
// is made first and removed last, and the view model, which is given a pointer to the
// conversations, is destroyed before them.
struct Store
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    ConversationManager conversations{defaults, dir.filePath(QStringLiteral("data"))};
    std::unique_ptr<AIChatViewModel> chat;

    Store()
    {
        static const QStringList models = {QStringLiteral("llama3.1:8b"), QStringLiteral("gpt-4o"),
                                           QStringLiteral("claude-3-5-sonnet"), QStringLiteral("qwen2.5-7b")};
        QList<Conversation> all;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int c = 0; c < 1000; ++c) {
            Conversation conversation;
            conversation.modelName = models[c % models.size()];
            if (c % 3 == 0)
                conversation.documentName = QStringLiteral("Chapter %1").arg(c);
            conversation.isPinned = c % 50 == 0;
            // Newest first, 7 hours apart, so the last one is 999 * 7 = 6993 hours old, about 291
            // days.
            conversation.updatedAt = now.addSecs(-qint64(c) * 3600 * 7);
            for (int m = 0; m < 40; ++m) {
                ChatMessage message;
                // One system message, then 20 from the user (odd m) and 19 answers (even m).
                message.role = m == 0 ? ChatRole::System : (m % 2 ? ChatRole::User : ChatRole::Assistant);
                message.content = QStringLiteral("Message %1 of conversation %2: ").arg(m).arg(c)
                                  + QString(600, QLatin1Char('x'));
                conversation.messages << message;
            }
            all << conversation;
        }
        conversations.setConversations(all);
        AIChatViewModel::Services services;
        services.conversations = &conversations;
        chat = std::make_unique<AIChatViewModel>(defaults, services);
    }
};

// The store is filled once, outside the timing. Each iteration makes a new popover, and grab()
// lays it out and paints it without waiting for the event loop; destroying the popover falls
// inside the timed part too.
void BM_OpenChatHistory1000x40(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        ChatHistoryPopover popover(&store.conversations, *store.chat);
        popover.resize(300, 350);
        popover.show();
        const QPixmap painted = popover.grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(BM_OpenChatHistory1000x40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
