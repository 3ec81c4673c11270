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

#include <memory>

namespace {

// As long as the other page tests wait: a page process started beside a busy
// suite can take most of a minute before it draws its first diagram.
constexpr int TimeoutMs = 60000;

bool installed(const char *library, const char *subfolder)
{
    return !Resources::read(QString::fromLatin1(library), QStringLiteral("js"), QString::fromLatin1(subfolder)).isEmpty();
}

// A shown preview pane with the page of a Markdown text.
struct MarkdownPreview
{
    std::unique_ptr<PreviewPaneView> pane;
    PreviewPaneCoordinator *coordinator = nullptr;

    bool show(const QString &text)
    {
        PreviewPaneView::Inputs inputs;
        inputs.html = notePage(text);
        pane = std::make_unique<PreviewPaneView>(inputs, nullptr);
        pane->resize(800, 600);
        pane->show();
        coordinator = pane->coordinator();
        QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
        return waitUntil([&] { return finished.count() >= 1; }, TimeoutMs);
    }

    // The page of the new text, patched in place or loaded again.
    void change(const QString &text)
    {
        PreviewPaneView::Inputs inputs;
        inputs.html = notePage(text);
        pane->update(inputs);
    }

    QVariant evaluate(const char *script) { return evaluateInPage(coordinator, QString::fromLatin1(script)); }
};

TEST(MathPageTest, KatexRendersTheMatrixWithTwoRows)
{
    if (!installed("katex.min", "KaTeX"))
        GTEST_SKIP() << "KaTeX is not installed";
    MarkdownPreview preview;
    ASSERT_TRUE(preview.show(QStringLiteral("# Matrix\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\n"
                                            "Set $\\{a,b\\}$ with $x^2 + y^2$ and $50\\%$.\n")));
    ASSERT_TRUE(waitUntil(
        [&] {
            return preview.evaluate("document.querySelectorAll('.math-display .katex, .math-inline .katex').length")
                       .toInt()
                == 4;
        },
        TimeoutMs));

    EXPECT_EQ(preview.evaluate("document.querySelectorAll('.katex-error').length").toInt(), 0);
    EXPECT_EQ(preview.evaluate("document.querySelectorAll('.math-display mtr').length").toInt(), 2);
    // KaTeX keeps the source it was given beside its rendering.
    EXPECT_EQ(preview.evaluate("Array.from(document.querySelectorAll('.math-inline annotation'))"
                               ".map(function (a) { return a.textContent; }).join('|')")
                  .toString(),
              QStringLiteral("\\{a,b\\}|x^2 + y^2|50\\%"));
}

// In a long page, formulas are drawn in the runs near the view, including a
// run that was brought back for a patch while away from the view and then
// scrolled to.
TEST(MathPageTest, FormulasOfALongPageAreDrawnWhereTheReaderLooks)
{
    if (!installed("katex.min", "KaTeX"))
        GTEST_SKIP() << "KaTeX is not installed";
    QString text;
    for (int i = 1; i <= 600; ++i)
        text += QStringLiteral("Paragraph %1 with $x_{%1}^2$ in it.\n\n").arg(i);
    MarkdownPreview preview;
    ASSERT_TRUE(preview.show(text));

    // Per run: formulas drawn / formulas held ("-" for a parked run).
    const auto runs = [&] {
        return preview
            .evaluate("Array.prototype.map.call(document.querySelectorAll('article > .tp-run'), function(r) {"
                      "  return r.childElementCount ? r.querySelectorAll('.math-inline .katex').length + '/'"
                      "    + r.querySelectorAll('.math-inline').length : '-'; }).join(' ')")
            .toString();
    };
    const auto drawnAt = [&](int index) {
        const QStringList list = runs().split(' ');
        return index < list.size() && list.at(index) == QStringLiteral("50/50");
    };
    ASSERT_TRUE(waitUntil([&] { return drawnAt(0); }, TimeoutMs)) << runs().toStdString();
    EXPECT_TRUE(runs().endsWith('-')) << runs().toStdString();

    preview.evaluate("window.scrollTo(0, document.documentElement.scrollHeight)");
    ASSERT_TRUE(waitUntil([&] { return drawnAt(11) && runs().startsWith('-'); }, TimeoutMs)) << runs().toStdString();

    QSignalSpy patched(preview.coordinator, &PreviewPaneCoordinator::pagePatched);
    preview.change(text.replace(QStringLiteral("Paragraph 3 with"), QStringLiteral("Paragraph three with")));
    ASSERT_TRUE(waitUntil([&] { return !patched.isEmpty(); }, TimeoutMs));

    preview.evaluate("window.scrollTo(0, 0)");
    ASSERT_TRUE(waitUntil([&] { return drawnAt(0); }, TimeoutMs)) << runs().toStdString();
    EXPECT_TRUE(preview.evaluate("document.querySelector('article').textContent.indexOf('Paragraph three') >= 0").toBool());
}

// The diagram library goes only into pages with diagrams, and draws them.
TEST(MathPageTest, OnlyPagesWithDiagramsGetTheDiagramLibrary)
{
    if (!installed("mermaid.min", ""))
        GTEST_SKIP() << "Mermaid is not installed";
    QString text = QStringLiteral("# Plain\n\nNo diagram here.\n");
    MarkdownPreview preview;
    ASSERT_TRUE(preview.show(text));
    EXPECT_EQ(preview.evaluate("typeof mermaid").toString(), QStringLiteral("undefined"));
    EXPECT_EQ(preview.evaluate("typeof morphdom").toString(), QStringLiteral("function"));

    preview.change(text + QStringLiteral("\n```mermaid\ngraph TD\n  A --> B\n```\n"));
    ASSERT_TRUE(waitUntil([&] { return preview.evaluate("!!document.querySelector('pre.mermaid svg')").toBool(); },
                          TimeoutMs));
}


// A page's diagrams are drawn as they come near the view, not all as the page
// loads: the one at the top at once, the one far below once scrolled to.
TEST(MathPageTest, DiagramsAreDrawnWhereTheReaderLooks)
{
    if (!installed("mermaid.min", ""))
        GTEST_SKIP() << "Mermaid is not installed";
    QString text;
    for (int i = 1; i <= 6; ++i) {
        text += QStringLiteral("```mermaid\ngraph TD\n  A%1 --> B%1\n```\n\n").arg(i);
        for (int line = 0; i < 6 && line < 60; ++line)
            text += QStringLiteral("Paragraph %1.%2 between the diagrams.\n\n").arg(i).arg(line);
    }
    MarkdownPreview preview;
    ASSERT_TRUE(preview.show(text));
    const auto drawn = [&] {
        return preview
            .evaluate("Array.prototype.map.call(document.querySelectorAll('pre.mermaid'), function(e) {"
                      "  return e.querySelector('svg') ? 'd' : '-'; }).join('')")
            .toString();
    };
    ASSERT_TRUE(waitUntil([&] { return drawn().startsWith(QLatin1Char('d')); }, TimeoutMs)) << drawn().toStdString();
    EXPECT_EQ(drawn().size(), 6);
    EXPECT_TRUE(drawn().endsWith(QLatin1Char('-'))) << drawn().toStdString();

    preview.evaluate("window.scrollTo(0, document.documentElement.scrollHeight)");
    ASSERT_TRUE(waitUntil([&] { return drawn().endsWith(QLatin1Char('d')); }, TimeoutMs)) << drawn().toStdString();
}

} // namespace
