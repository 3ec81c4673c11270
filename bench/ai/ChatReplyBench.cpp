// Showing an AI answer over a 10,000-note vault: the candidate table (built
// when the set of vault paths changes), the vault-link rewrite of a 4 KB
// answer, and the whole render (rewrite, parse, document build, layout at
// 360 px).
#include "ai/panel/ChatMarkdownBuilder.h"
#include "ai/panel/ChatVaultLinks.h"
#include "document/MarkdownParser.h"

#include "BenchSupport.h"
#include "VaultGenerator.h"
#include "vault/VaultFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Vault
{
    QList<VaultFile> files;
    QStringList names; // some file names, for the answer to mention
};

const Vault &vault()
{
    static const Vault v = [] {
        QTemporaryDir dir;
        GeneratedVaultSpec spec;
        spec.totalBytes = 5'000'000; // only the paths matter here
        const GeneratedVault generated = generateVault(dir.path(), spec);
        Vault result;
        for (const QString &path : generated.notePaths) {
            VaultFile file;
            file.relativePath = path;
            file.ext = QStringLiteral("md");
            result.files.append(file);
        }
        for (int i = 0; i < generated.notePaths.size(); i += 997)
            result.names << generated.notePaths.at(i).section(u'/', -1);
        return result;
    }();
    return v;
}

// A 4 KB answer: headings, lists, a fenced block, some inline code, a few
// note names and wikilinks, the rest prose.
QString answer()
{
    const Vault &v = vault();
    QString text = QStringLiteral("## Summary\n\nHere is what your notes say about the plan.\n\n");
    int i = 0;
    while (text.size() < 4096) {
        const QString name = v.names.at(i % v.names.size());
        text += QStringLiteral("- Point %1: as %2 explains, the next step is to review the `draft` and "
                               "write down what changed since last week.\n")
                    .arg(i)
                    .arg(name);
        if (i % 5 == 4)
            text += QStringLiteral("\n```sh\nls notes/ && grep -r plan .\n```\n\nSee also [[%1]] for details.\n\n")
                        .arg(name.chopped(3));
        ++i;
    }
    return text;
}

void BM_ChatCandidateTable(benchmark::State &state)
{
    const QList<VaultFile> &files = vault().files;
    for (auto _ : state) {
        ChatVaultLinks::CandidateTable table(files);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ChatCandidateTable)->Unit(benchmark::kMillisecond);

void BM_ChatRewrite4KB(benchmark::State &state)
{
    const ChatVaultLinks::CandidateTable table(vault().files);
    const QString text = answer();
    for (auto _ : state) {
        const QString rewritten = ChatVaultLinks::rewrite(text, table);
        benchmark::DoNotOptimize(rewritten);
    }
}
BENCHMARK(BM_ChatRewrite4KB)->Unit(benchmark::kMicrosecond);

void BM_ChatRenderAnswer360(benchmark::State &state)
{
    const ChatVaultLinks::CandidateTable table(vault().files);
    const QString text = answer();
    const MarkdownParser parser;
    for (auto _ : state) {
        ChatMarkdownBuilder::ReplyDocument document;
        ChatMarkdownBuilder::build(document, parser.parseBlocks(ChatVaultLinks::rewrite(text, table), 0).ast);
        document.setTextWidth(360);
        benchmark::DoNotOptimize(document.size());
    }
}
BENCHMARK(BM_ChatRenderAnswer360)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
void BM_ChatOccurring4KB(benchmark::State &state)
{
    const ChatVaultLinks::CandidateTable table(vault().files);
    const QString text = answer();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.occurringIn(text));
}
BENCHMARK(BM_ChatOccurring4KB)->Unit(benchmark::kMicrosecond);
void BM_ChatWikilinks4KB(benchmark::State &state)
{
    const QString text = answer();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatVaultLinks::convertWikilinks(text));
}
BENCHMARK(BM_ChatWikilinks4KB)->Unit(benchmark::kMicrosecond);
}

