#pragma once

#include "ai/engine/ChatRecords.h"

// A message of `role` holding `content`, the rest as a new message has it.
inline ChatMessage chatMessage(ChatRole role, const QString &content)
{
    ChatMessage message;
    message.role = role;
    message.content = content;
    return message;
}
