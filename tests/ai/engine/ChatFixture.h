/*
 * Joins an AIChatViewModel to a ConversationManager backed by real files and to a client that
 * sends nothing itself. The closures made by services() write requests and replies into the
 * fixture, where a test reads them, and take the time from it. They capture the fixture by
 * address, so it must outlive every chat it makes and must not be moved.
 */
#pragma once

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMReply.h"

#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

// A store in a temporary folder, a clock the test steps, and a client whose
// replies the test drives by emitting their signals.
struct ChatFixture {
    // Declared first because the store and the conversations take their paths from it. Members are
    // destroyed in reverse order, so the folder is removed only after both are gone.
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("settings.ini"))};
    ConversationManager conversations{store, dir.filePath(QStringLiteral("data"))};
    double now = 100.0;
    // One entry per client call, in step with requests. A QPointer turns null when its reply is
    // deleted, so a test can see that too.
    QList<QPointer<LLMReply>> replies;
    QList<QList<ChatMessage>> requests;

    AIChatViewModel::Services services(std::optional<QUuid> handedOver = std::nullopt)
    {
        AIChatViewModel::Services s;
        s.conversations = &conversations;
        s.client = [this](const QList<ChatMessage> &messages, QNetworkAccessManager &session) {
            requests.append(messages);
            auto *reply = new LLMReply(StreamFormat::openAICompatible, LLMReply::TimeLimits{}, &session);
            replies.append(reply);
            return reply;
        };
        s.handedOverConversationID = handedOver;
        s.clock = [this] { return now; };
        return s;
    }

    std::unique_ptr<AIChatViewModel> chat(std::optional<QUuid> handedOver = std::nullopt)
    {
        return std::make_unique<AIChatViewModel>(store, services(handedOver));
    }

    // Requires that a request was made and that its reply still exists.
    LLMReply &lastReply() { return *replies.last(); }

    // Reads from the manager and not from the view model, so it shows what was stored. The chat
    // must already have a conversation, as the optional id is dereferenced unchecked.
    QList<ChatMessage> messages(const AIChatViewModel &chat) const
    {
        return conversations.messages(*chat.windowConversationID());
    }
};
