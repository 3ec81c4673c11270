// A formula written in the editor reaches KaTeX in the preview page exactly
// as written: a matrix keeps its two rows.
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
