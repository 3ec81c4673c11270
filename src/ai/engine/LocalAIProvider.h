#pragma once

#include "platform/RawValueTable.h"

#include <QList>
#include <QString>

#include <array>

// The language-model providers the AI settings offer, in the order they are
// listed and scan results are sorted. The raw value is the display name.
enum class LocalAIProvider {
    appleIntelligence,
    ollama,
    lmStudio,
    mlx,
    vllm,
    openRouter,
    anthropic,
};

template <>
struct RawValues<LocalAIProvider> {
    static constexpr std::array<std::pair<LocalAIProvider, const char *>, 7> table{{
        {LocalAIProvider::appleIntelligence, "Apple Intelligence"},
        {LocalAIProvider::ollama, "Ollama"},
        {LocalAIProvider::lmStudio, "LM Studio"},
        {LocalAIProvider::mlx, "MLX (mlx-lm)"},
        {LocalAIProvider::vllm, "vLLM"},
        {LocalAIProvider::openRouter, "OpenRouter"},
        {LocalAIProvider::anthropic, "Claude (Anthropic)"},
    }};
};

namespace LocalAIProviders {

// The four servers the scan looks for on this computer.
QList<LocalAIProvider> localProviders();
QList<LocalAIProvider> cloudProviders();

// The port shown under a local server's name (443 for the cloud services, 0
// for the on-device model).
int port(LocalAIProvider provider);
// Where chat requests go; empty for the on-device model. No trailing "/".
QString baseURL(LocalAIProvider provider);
// Where the provider lists its models; empty for the on-device model.
QString modelsURL(LocalAIProvider provider);
// The symbol name shown beside the provider.
QString icon(LocalAIProvider provider);

// Position in the declaration order, for sorting.
int order(LocalAIProvider provider);

} // namespace LocalAIProviders
