/*
 * Maps each provider to its fixed facts: port, chat address, model list address, symbol and sort
 * position. The addresses build on one another, with local servers taking theirs from port()
 * through loopback() and cloud services extending baseURL(). Nothing is stored, so the functions
 * can be called in any order.
 */
#include "ai/engine/LocalAIProvider.h"

#include "ai/engine/ProviderEndpoint.h"

namespace LocalAIProviders {

namespace {

QString loopback(int port, const char *path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
}

} // namespace

QList<LocalAIProvider> localProviders()
{
    return {LocalAIProvider::ollama, LocalAIProvider::lmStudio, LocalAIProvider::mlx, LocalAIProvider::vllm};
}

QList<LocalAIProvider> cloudProviders()
{
    return {LocalAIProvider::openRouter, LocalAIProvider::anthropic};
}

int port(LocalAIProvider provider)
{
    switch (provider) {
    case LocalAIProvider::appleIntelligence:
        return 0;
    case LocalAIProvider::ollama:
        return 11434;
    case LocalAIProvider::lmStudio:
        return 1234;
    case LocalAIProvider::mlx:
        return 8080;
    case LocalAIProvider::vllm:
        return 8000;
    case LocalAIProvider::openRouter:
    case LocalAIProvider::anthropic:
        return 443;
    }
    return 0;
}

QString baseURL(LocalAIProvider provider)
{
    switch (provider) {
    case LocalAIProvider::appleIntelligence:
        return {};
    case LocalAIProvider::openRouter:
        return QStringLiteral("https://openrouter.ai/api/v1");
    case LocalAIProvider::anthropic:
        return ProviderEndpoint::anthropicRoot();
    // A provider added to the enumeration lands here without a compiler warning and is treated as
    // a local server, so a cloud service needs its own case here and in modelsURL().
    default:
        return loopback(port(provider), "/v1");
    }
}

QString modelsURL(LocalAIProvider provider)
{
    switch (provider) {
    case LocalAIProvider::appleIntelligence:
        return {};
    case LocalAIProvider::ollama:
        // Ollama's models are listed outside the "/v1" path that its chat requests use.
        return loopback(port(provider), "/api/tags");
    case LocalAIProvider::openRouter:
        return baseURL(provider) + QStringLiteral("/models");
    case LocalAIProvider::anthropic:
        // The Anthropic base is the bare root, so the version belongs in this path; OpenRouter's
        // base already ends in "/v1".
        return baseURL(provider) + QStringLiteral("/v1/models");
    default:
        return loopback(port(provider), "/v1/models");
    }
}

QString icon(LocalAIProvider provider)
{
    switch (provider) {
    case LocalAIProvider::appleIntelligence:
        return QStringLiteral("apple.intelligence");
    case LocalAIProvider::ollama:
        return QStringLiteral("hare");
    case LocalAIProvider::lmStudio:
        return QStringLiteral("desktopcomputer");
    case LocalAIProvider::mlx:
        return QStringLiteral("apple.logo");
    case LocalAIProvider::vllm:
        return QStringLiteral("bolt");
    case LocalAIProvider::openRouter:
        return QStringLiteral("globe");
    case LocalAIProvider::anthropic:
        return QStringLiteral("brain.head.profile");
    }
    return {};
}

int order(LocalAIProvider provider)
{
    // Follows the declaration, from 0 for appleIntelligence to 6 for anthropic, so reordering the
    // enumeration changes the sorting.
    return static_cast<int>(provider);
}

} // namespace LocalAIProviders
