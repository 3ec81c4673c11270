// Putting a chat turn together on the main thread: the vault outline over a
// 10,000-note vault (its notes put in order by the scan, on the scan's
// worker; then an outline per request, the first after a scan included), and
// one whole turn with a 50,000-character document, five passages, the outline
// and the preview hint (the vault search itself runs on a worker).
#include "ai/engine/ChatPromptAssembly.h"

#include "BenchSupport.h"
#include "VaultGenerator.h"
#include "vault/VaultFile.h"
#include "vault/VaultNoteOrder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QList<VaultFile> &vaultFiles()
{
    static const QList<VaultFile> files = [] {
        QTemporaryDir dir;
        GeneratedVaultSpec spec;
        spec.totalBytes = 5'000'000; // only the paths matter here
        const GeneratedVault vault = generateVault(dir.path(), spec);
        QList<VaultFile> list;
        for (const QString &path : vault.notePaths) {
            VaultFile file;
            file.relativePath = path;
            file.ext = QStringLiteral("md");
            list.append(file);
            VaultFile image = file; // a vault holds more than notes
            image.relativePath = path + QStringLiteral(".png");
            image.ext = QStringLiteral("png");
            list.append(image);
        }
        return list;
    }();
    return files;
}

// The scan's worker putting the notes in the outline's order, once per file
// list (no longer on the main thread).
void BM_ScanOrdersNotesForTheOutline(benchmark::State &state)
{
    const QList<VaultFile> &files = vaultFiles();
    for (auto _ : state) {
        const QStringList sorted = VaultNoteOrder::markdownPathsInCodePointOrder(files);
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_ScanOrdersNotesForTheOutline)->Unit(benchmark::kMillisecond);

// A request's outline from the list the scan brought: what the main thread
// pays, for the first request after a scan as for any other.
void BM_VaultStructureOutline(benchmark::State &state)
{
    const QStringList sorted = ChatPromptAssembly::sortedMarkdownPaths(vaultFiles());
    for (auto _ : state) {
        const QString outline = ChatPromptAssembly::vaultStructureOutline(sorted, 50);
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(BM_VaultStructureOutline)->Unit(benchmark::kMillisecond);

void BM_AssembleOneTurn(benchmark::State &state)
{
    const QString document = QString::fromUtf8(makeGfmText(50000, true)).left(50000);
    const QStringList sorted = ChatPromptAssembly::sortedMarkdownPaths(vaultFiles());
    QList<ChatPromptAssembly::VaultPassage> passages;
    for (int i = 0; i < 5; ++i)
        passages.append({sorted.at(i * 7), document.mid(i * 900, 900)});
    QList<ChatMessage> history;
    for (int i = 0; i < 60; ++i) {
        ChatMessage message;
        message.role = i % 2 ? ChatRole::Assistant : ChatRole::User;
        message.content = document.mid(i * 500, 500);
        history.append(message);
    }
    for (auto _ : state) {
        QStringList parts;
        const ChatPromptAssembly::PreparedContext context = ChatPromptAssembly::prepareContextText(document, 50000);
        parts.append(ChatPromptAssembly::documentContextPart(QStringLiteral("Document"), context.text));
        parts.append(ChatPromptAssembly::vaultStructureOutline(sorted, 50));
        parts.append(*ChatPromptAssembly::relevantPassagesPart(passages, 5000));
        parts.append(*ChatPromptAssembly::previewThemePart(QStringLiteral("a dark background (#1e1e1e)")));
        ChatMessage system;
        system.role = ChatRole::System;
        system.content = ChatPromptAssembly::joinParts(parts);
        QList<ChatMessage> messages = history;
        messages.append(system);
        const QList<ChatMessage> sent = ChatPromptAssembly::requestMessages(messages, 50);
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_AssembleOneTurn)->Unit(benchmark::kMillisecond);

} // namespace
