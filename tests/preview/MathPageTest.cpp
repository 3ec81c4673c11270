// Formulas and diagrams in the preview page. A formula written in the editor
// reaches KaTeX exactly as written: a matrix keeps its two rows.
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"

#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "platform/Resources.h"

#include "PageEvaluation.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(MathPageTest, KatexRendersTheMatrixWithTwoRows)
{
    if (Resources::read(QStringLiteral("katex.min"), QStringLiteral("js"), QStringLiteral("KaTeX")).isEmpty())
        GTEST_SKIP() << "KaTeX is not installed";
    MarkdownPageRequest request;
    request.text = QStringLiteral("# Matrix\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\n"
                                  "Set $\\{a,b\\}$ with $x^2 + y^2$ and $50\\%$.\n");
    request.theme = ThemeManager::defaultTheme();
    PreviewPaneView::Inputs inputs;
    inputs.html = renderMarkdownPage(MarkdownParser(), request).page;
    PreviewPaneView pane(inputs, nullptr);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }, 20000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(coordinator, "document.querySelectorAll('.math-display .katex, .math-inline .katex').length")
                       .toInt()
                == 4;
        },
        20000));

    EXPECT_EQ(evaluateInPage(coordinator, "document.querySelectorAll('.katex-error').length").toInt(), 0);
    EXPECT_EQ(evaluateInPage(coordinator, "document.querySelectorAll('.math-display mtr').length").toInt(), 2);
    // KaTeX keeps the source it was given beside its rendering.
    EXPECT_EQ(evaluateInPage(coordinator, "Array.from(document.querySelectorAll('.math-inline annotation'))"
                                          ".map(function (a) { return a.textContent; }).join('|')")
                  .toString(),
              QStringLiteral("\\{a,b\\}|x^2 + y^2|50\\%"));
}

// In a long page, formulas are drawn in the runs near the view, including a
// run that was brought back for a patch while away from the view and then
// scrolled to.
TEST(MathPageTest, FormulasOfALongPageAreDrawnWhereTheReaderLooks)
{
    if (Resources::read(QStringLiteral("katex.min"), QStringLiteral("js"), QStringLiteral("KaTeX")).isEmpty())
        GTEST_SKIP() << "KaTeX is not installed";
    MarkdownPageRequest request;
    for (int i = 1; i <= 600; ++i)
        request.text += QStringLiteral("Paragraph %1 with $x_{%1}^2$ in it.\n\n").arg(i);
    request.theme = ThemeManager::defaultTheme();
    PreviewPaneView::Inputs inputs;
    inputs.html = renderMarkdownPage(MarkdownParser(), request).page;
    PreviewPaneView pane(inputs, nullptr);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }, 20000));

    // Per run: formulas drawn / formulas held ("-" for a parked run).
    const auto runs = [&] {
        return evaluateInPage(coordinator,
                              "Array.prototype.map.call(document.querySelectorAll('article > .tp-run'), function(r) {"
                              "  return r.childElementCount ? r.querySelectorAll('.math-inline .katex').length + '/'"
                              "    + r.querySelectorAll('.math-inline').length : '-'; }).join(' ')")
            .toString();
    };
    const auto drawnAt = [&](int index) {
        const QStringList list = runs().split(' ');
        return index < list.size() && list.at(index) == QStringLiteral("50/50");
    };
    ASSERT_TRUE(waitUntil([&] { return drawnAt(0); }, 20000)) << runs().toStdString();
    EXPECT_TRUE(runs().endsWith('-')) << runs().toStdString();

    evaluateInPage(coordinator, "window.scrollTo(0, document.documentElement.scrollHeight)");
    ASSERT_TRUE(waitUntil([&] { return drawnAt(11) && runs().startsWith('-'); }, 20000)) << runs().toStdString();

    request.text.replace(QStringLiteral("Paragraph 3 with"), QStringLiteral("Paragraph three with"));
    QSignalSpy patched(coordinator, &PreviewPaneCoordinator::pagePatched);
    inputs.html = renderMarkdownPage(MarkdownParser(), request).page;
    pane.update(inputs);
    ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, 20000));

    evaluateInPage(coordinator, "window.scrollTo(0, 0)");
    ASSERT_TRUE(waitUntil([&] { return drawnAt(0); }, 20000)) << runs().toStdString();
    EXPECT_TRUE(evaluateInPage(coordinator, "document.querySelector('article').textContent.indexOf('Paragraph three') >= 0")
                    .toBool());
}

// The diagram library goes only into pages with diagrams, and draws them.
TEST(MathPageTest, OnlyPagesWithDiagramsGetTheDiagramLibrary)
{
    if (Resources::read(QStringLiteral("mermaid.min"), QStringLiteral("js"), QString()).isEmpty())
        GTEST_SKIP() << "Mermaid is not installed";
    MarkdownPageRequest request;
    request.theme = ThemeManager::defaultTheme();
    request.text = QStringLiteral("# Plain\n\nNo diagram here.\n");
    PreviewPaneView::Inputs inputs;
    inputs.html = renderMarkdownPage(MarkdownParser(), request).page;
    PreviewPaneView pane(inputs, nullptr);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }, 20000));
    EXPECT_EQ(evaluateInPage(coordinator, "typeof mermaid").toString(), QStringLiteral("undefined"));
    EXPECT_EQ(evaluateInPage(coordinator, "typeof morphdom").toString(), QStringLiteral("function"));

    request.text += QStringLiteral("\n```mermaid\ngraph TD\n  A --> B\n```\n");
    inputs.html = renderMarkdownPage(MarkdownParser(), request).page;
    pane.update(inputs);
    ASSERT_TRUE(waitUntil(
        [&] { return evaluateInPage(coordinator, "!!document.querySelector('pre.mermaid svg')").toBool(); }, 20000));
}
