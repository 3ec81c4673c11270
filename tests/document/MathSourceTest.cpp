// Formulas are found in the Markdown source, so the TeX inside the math
// elements is exactly what the user wrote (escaped once for HTML).
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString body(const QString &markdown)
{
    HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
    return renderer.renderBody(MarkdownParser().parse(markdown), ThemeManager::defaultTheme());
}

// "display:TeX" or "inline:TeX" for every math element, in order.
QStringList formulasOf(const QString &html)
{
    static const QRegularExpression element(
        QStringLiteral(R"re(<(?:div|span) class="math-(display|inline)"[^>]*>(.*?)</(?:div|span)>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << m.captured(1) + QLatin1Char(':') + m.captured(2);
    }
    return found;
}

} // namespace

TEST(MathSource, TexReachesTheElementAsWritten)
{
    const struct
    {
        const char *markdown;
        QStringList formulas;
    } cases[] = {
        {"$\\{a,b\\}$", {"inline:\\{a,b\\}"}},
        {"$x^2 + y^2$", {"inline:x^2 + y^2"}},
        {"$\\frac{a}{b}\\,dx$", {"inline:\\frac{a}{b}\\,dx"}},
        {"$$\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$$",
         {"display:\\begin{pmatrix} a &amp; b \\\\ c &amp; d \\end{pmatrix}"}},
        {"It is $50\\%$ off", {"inline:50\\%"}},
        {"$a*b*c$ and $a_1 + b_1$", {"inline:a*b*c", "inline:a_1 + b_1"}},
        {"$x < y$ and $a > b$", {"inline:x &lt; y", "inline:a &gt; b"}},
        // The rules of the dollar signs.
        // Prices: an opening "$" has a non-space after it, a closing one a
        // non-space before it and no digit after it.
        {"It costs $5 and $10", {}},
        {"$5 and the big one $10", {}},
        {"$ x$ and $x $", {}},
        {"$a$1", {}},
        {"$x$, $y$.", {"inline:x", "inline:y"}},
        {"It costs $5 and the big one $10, while $x^2$ stays math.", {"inline:x^2"}},
        {"$a \\$ b$ and $5 or $6", {"inline:a \\$ b"}},
        {"\\$5 and $x$", {"inline:x"}},
        {"$a\nb$", {}},
        {"$$x$$$y$", {"display:x", "inline:y"}},
        {"a $$x+y$$ b", {"display:x+y"}},
        // Containers.
        {"- item $x^2$\n- $$\n  a \\\\\n  b\n  $$", {"inline:x^2", "display:\na \\\\\nb\n"}},
        {"> quoted $y_1$\n>\n> $$\n> a \\\\\n> b\n> $$", {"inline:y_1", "display:\na \\\\\nb\n"}},
        {"| h | i |\n|---|---|\n| $x^2$ | $\\|v\\|$ |\n| $5 | $6 |", {"inline:x^2", "inline:|v|"}},
        // Code and raw HTML keep their dollar signs.
        {"`$x$` and ``a $y$ b``", {}},
        {"```\n$$x$$\n$y$\n```", {}},
        {"    $x$ indented code", {}},
        {"<div>\n$x$\n</div>", {}},
        {"<!-- $x$ -->", {}},
        {"`$` costs $5", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formulasOf(body(QString::fromUtf8(c.markdown))), c.formulas) << c.markdown;
}

TEST(MathSource, PlacementAndLinesStayRight)
{
    // Display math inside a paragraph is a display element inside it.
    EXPECT_EQ(body(QStringLiteral("a $$x+y$$ b")),
              QStringLiteral("<p data-source-line=\"1\">a <div class=\"math-display\">x+y</div> b</p>\n"));
    // A formula over five lines keeps the blocks after it on their lines.
    const QString html = body(QStringLiteral("$$\na\n\\\\\nb\n$$\n\n# After\n\nText $z$ *em*\n\n```\n$w$\n```\n"));
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<p data-source-line=\"1\"><div class=\"math-display\">\na\n\\\\\nb\n</div></p>\n")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<h1 id=\"after\" data-source-line=\"7\">After</h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<p data-source-line=\"9\">Text <span class=\"math-inline\">z</span> <em>em</em></p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<pre data-source-line=\"11\"><code>$w$</code></pre>")));
}

TEST(MathSource, OtherTextOfTheTreeKeepsTheSourceAsWritten)
{
    const MarkdownAST ast = MarkdownParser().parse(
        QStringLiteral("# Sum $x^2$\n\n[l](/a$b$c \"costs $5 or $6\") ![an $x_1$ image](p.png) `$c$`"));
    const QString html = body(QStringLiteral("[l](/a$b$c \"costs $5 or $6\") ![an $x_1$ image](p.png)"));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"/a$b$c\" title=\"costs $5 or $6\">l</a>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("alt=\"an $x_1$ image\""))) << html.toStdString();
    EXPECT_EQ(MarkdownNode::plainTextOfNodes(ast.nodes.front().content), QStringLiteral("Sum $x^2$"));
    HTMLRenderer renderer;
    renderer.renderBody(ast, ThemeManager::defaultTheme());
    ASSERT_EQ(renderer.headingAnchors().size(), 1);
    EXPECT_EQ(renderer.headingAnchors().front().id, QStringLiteral("sum-x2"));
    EXPECT_EQ(renderer.headingAnchors().front().text, QStringLiteral("Sum $x^2$"));
    // Characters the parser uses to hide formulas never come from the document.
    EXPECT_EQ(formulasOf(body(QString::fromUtf8("\uFDD0$x$\uFDD1 \uFDD3" "0\uFDD4"))), QStringList{"inline:x"});
}
