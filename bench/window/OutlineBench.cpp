// The outline on a 1 MB text: extraction with 5,000 headings and with none,
// and the outline's main-thread share of one edit while it is shown.
#include "BenchSupport.h"

#include "editor/MarkdownEditorCoordinator.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/OutlineHeadings.h"
#include "window/OutlineSidebar.h"
#include "window/WindowOutline.h"
#include "window/WindowState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

QString megabyte(int headings)
{
    QString text;
    const int lines = 1'000'000 / 50;
    const int every = headings > 0 ? lines / headings : lines + 1;
    for (int i = 0; i < lines; ++i) {
        if (headings > 0 && i % every == 0)
            text += QStringLiteral("## Heading number %1 of the document\n").arg(i);
        else
            text += QStringLiteral("Some body text with a # inside and words %1.\n").arg(i);
    }
    return text;
}

void BM_OutlineExtract(benchmark::State &state)
{
    const QString text = megabyte(int(state.range(0)));
    qsizetype found = 0;
    for (auto _ : state)
        found = OutlineHeadings::extract(text).size();
    state.counters["headings"] = double(found);
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_OutlineExtract)->Arg(5000)->Arg(0)->Unit(benchmark::kMillisecond);

// What one edit costs the outline while it is shown: the editor's text read,
// extraction and the rows brought up to date (main-thread processor time); an edit in a body
// line (offset 60) and in a heading (offset 10, one row redrawn).
void BM_OutlineEditWhileShown(benchmark::State &state)
{
    const QString text = megabyte(5000);
    MainWindowView window(MainWindowView::Document{QString(), text}, WindowSettings{});
    window.resize(1200, 800);
    window.show();
    window.state()->setShowOutlineSidebar(true);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    MarkdownEditorCoordinator *editor = window.editorCoordinator();
    int round = 0;
    for (auto _ : state) {
        {
            // The edit itself is not the outline's: it is told below, and reads the text then.
            const QSignalBlocker quiet(window.editorPane());
            editor->replaceText({int(state.range(0)), 1}, QString(QChar(u'a' + (round++ % 20))));
        }
        const qint64 start = threadCpuNs();
        window.outline()->textChanged();
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(double(threadCpuNs() - start) / 1e9);
    }
    state.counters["rows"] = double(window.outline()->sidebar()->model()->rowCount());
}
BENCHMARK(BM_OutlineEditWhileShown)->Arg(60)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
