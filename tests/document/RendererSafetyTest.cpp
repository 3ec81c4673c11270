// Hostile documents against the renderer: markup that would run script, load a
// document of its own or copy a file that is not an image into the page.
#include "document/EmbedFileCache.h"
#include "document/EmbedRenderer.h"
#include "document/HTMLPostProcessor.h"
#include "document/HTMLRenderer.h"
#include "document/HtmlSanitizer.h"
#include "document/ImageFile.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString pngBytesBase64()
{
    QFile file(testDataPath(QStringLiteral("render/pic.png")));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll().toBase64());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(RendererSafety, ImageSourcesAreRewrittenOnParsedAttributes)
{
    HTMLRenderer renderer;
    renderer.documentBaseURL = QUrl::fromLocalFile(testDataPath(QStringLiteral("render")));
    const QString data = QStringLiteral("data:image/png;base64,") + pngBytesBase64();
    const struct
    {
        QString html;
        QString expected;
    } cases[] = {
        // A src inside another attribute's value is text of that value.
        {"<img title=\"a src='pic.png' onerror=alert(1) b\" src=\"x\">",
         "<img title=\"a src='pic.png' onerror=alert(1) b\" src=\"x\">"},
        {"<img alt='src=\"pic.png\" onload=alert(1)' src=pic.png>",
         "<img alt=\"src=&quot;pic.png&quot; onload=alert(1)\" src=\"" + data + "\">"},
        {"<img data-x=\"src=pic.png\" src=\"pic.png\">", "<img data-x=\"src=pic.png\" src=\"" + data + "\">"},
        // The first src is the one a browser takes.
        {"<img src=\"pic.png\" src=\"x.png\">", "<img src=\"" + data + "\" src=\"x.png\">"},
        {"<img src=\"missing.png\" title=\"src=pic.png\">", "<img src=\"missing.png\" title=\"src=pic.png\">"},
        // Character references are undone before the file is looked up.
        {"<img src=\"p&#105;c.png\">", "<img src=\"" + data + "\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(renderer.rewriteImageSources(c.html), c.expected) << c.html.toStdString();
}

TEST(RendererSafety, DataUrlsOnlyAsImagesAndUseOnlyWithinThePage)
{
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<img src=\"data:image/png;base64,AA==\">", "<img src=\"data:image/png;base64,AA==\">"},
        {"<img src=\" DATA:image/svg+xml,%3Csvg%3E\">", "<img src=\" DATA:image/svg+xml,%3Csvg%3E\">"},
        {"<img srcset=\"data:image/png;base64,AA== 1x, b.png 2x\">",
         "<img srcset=\"data:image/png;base64,AA== 1x, b.png 2x\">"},
        {"<img src=\"data:text/html,<script>alert(1)</script>\">", "<img>"},
        {"<img srcset=\"a.png 1x, data:text/html,x 2x\">", "<img>"},
        {"<svg><use href=\"data:image/svg+xml;base64,PHN2Zz4=#x\"/></svg>", "<svg><use /></svg>"},
        {"<svg><use xlink:href=\"other.svg#x\"></use></svg>", "<svg><use></use></svg>"},
        {"<svg><use href=\"#shape\"/></svg>", "<svg><use href=\"#shape\"/></svg>"},
        {"<svg><set attributeName=\"href\" to=\"data:image/svg+xml,x\"/></svg>", "<svg></svg>"},
        {"<svg><image href=\"data:image/svg+xml,x\"/></svg>", "<svg><image /></svg>"},
        {"<a href=\"data:text/html;base64,PHNjcmlwdD4=\">x</a>", "<a>x</a>"},
        {"<a href=\"da&#116;a:text/html,x\">x</a>", "<a>x</a>"},
        {"<video src=\"data:video/mp4;base64,AA==\" poster=\"data:image/png,x\"></video>", "<video></video>"},
        {"<link rel=\"icon\" href=\"data:text/css,x\">", "<link rel=\"icon\">"},
        {"<p title=\"Metadata: none\">", "<p title=\"Metadata: none\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::sanitize(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(RendererSafety, LinkTargetsOfNotesArePaths)
{
    const struct
    {
        const char *target;
        const char *reference;
    } cases[] = {
        {"Note.md", "Note.md"},
        {"sub/Note#Part.md", "sub/Note#Part.md"},
        {"My Note.md", "My Note.md"},
        {"javascript:alert(1)//.md", "./javascript:alert(1)//.md"},
        {" \tJavaScript:x.md", "./ \tJavaScript:x.md"},
        {"java\tscript:x.md", "./java\tscript:x.md"},
        {"Meeting: 9.md", "./Meeting: 9.md"},
        {"//evil.example/x.md", ".///evil.example/x.md"},
        {"\\\\evil.example\\x.md", "./\\\\evil.example\\x.md"},
        {"/etc/passwd.md", ".//etc/passwd.md"},
        {"a b:c.md", "a b:c.md"},
        {"1:2.md", "1:2.md"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlSanitizer::relativeReference(QString::fromUtf8(c.target)).toStdString(), c.reference) << c.target;
}

TEST(RendererSafety, PassesNeverWriteIntoTagsOrSchemesIntoLinks)
{
    const EmbedRenderer noVault(nullptr, {}, {}, {});
    const struct
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"<p>[[javascript:alert(1)//]]</p>",
         "<p><a class=\"wikilink\" href=\"./javascript:alert(1)//.md\">javascript:alert(1)//</a></p>"},
        {"<p>[[javascript:alert(1)//|click]]</p>",
         "<p><a class=\"wikilink\" href=\"./javascript:alert(1)//.md\">click</a></p>"},
        {"<p>[[&#106;avascript:x]]</p>", "<p><a class=\"wikilink\" href=\"&amp;#106;avascript:x.md\">&#106;avascript:x</a></p>"},
        {"<p><a href=\"/a$b$c\">l</a></p>", "<p><a href=\"/a$b$c\">l</a></p>"},
        {"<p><a href=\"x\" title=\"$5 or $6\">t</a></p>", "<p><a href=\"x\" title=\"$5 or $6\">t</a></p>"},
        {"<p>$5 <a title=\"x$\">t</a></p>", "<p>$5 <a title=\"x$\">t</a></p>"},
        {"<p><img alt=\"$$x$$\" src=\"a.png\"></p>", "<p><img alt=\"$$x$$\" src=\"a.png\"></p>"},
        {"<p><a href=\"/[[x]]\">l</a> <img alt=\"[[y|z]]\" src=\"a\"></p>",
         "<p><a href=\"/[[x]]\">l</a> <img alt=\"[[y|z]]\" src=\"a\"></p>"},
        {"<p><a href=\"/![[x.png]]\">l</a></p>", "<p><a href=\"/![[x.png]]\">l</a></p>"},
        {"<p>[[x <a title=\"]]\">t</a></p>", "<p>[[x <a title=\"]]\">t</a></p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HTMLPostProcessor::postProcess(QString::fromUtf8(c.input), noVault).toStdString(), c.expected)
            << c.input;
}

TEST(RendererSafety, OnlyImageFilesAreInlined)
{
    QTemporaryDir outside;
    QTemporaryDir folder;
    const QByteArray secret("SECRET-KEY-MATERIAL\n");
    ASSERT_TRUE(writeFile(outside.filePath(QStringLiteral("id_rsa")), secret));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("renamed.png")), secret));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("page.svg")), "<html><body>x</body></html>"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("drawing.svg")), "\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<svg/>"));
    ASSERT_TRUE(QFile::copy(testDataPath(QStringLiteral("render/pic.png")), folder.filePath(QStringLiteral("real.png"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("id_rsa")), folder.filePath(QStringLiteral("host.png"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero.png"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("real.png")), folder.filePath(QStringLiteral("alias.png"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("renamed.png")), folder.filePath(QStringLiteral("twice.png"))));

    HTMLRenderer renderer;
    renderer.documentBaseURL = QUrl::fromLocalFile(folder.path());
    const struct
    {
        const char *source;
        bool inlined;
    } cases[] = {
        {"real.png", true},   {"alias.png", true},     {"drawing.svg", true},  {"host.png", false},
        {"zero.png", false},  {"renamed.png", false},  {"twice.png", false},   {"page.svg", false},
    };
    for (const auto &c : cases) {
        const QString resolved = renderer.resolveImageSource(QString::fromUtf8(c.source));
        EXPECT_EQ(resolved.startsWith(QLatin1String("data:image/")), c.inlined) << c.source;
        if (!c.inlined) {
            EXPECT_EQ(resolved, QString::fromUtf8(c.source));
        }
    }
    // The same through a folder grant, and for raw image tags.
    renderer.folderBookmarkData = folder.path().toUtf8();
    EXPECT_EQ(renderer.resolveImageSource(QStringLiteral("host.png")), QStringLiteral("host.png"));
    EXPECT_EQ(renderer.rewriteImageSources(QStringLiteral("<img src=\"host.png\">")), QStringLiteral("<img src=\"host.png\">"));

    EXPECT_TRUE(ImageFile::hasImageSignature(QByteArray("GIF89a...")));
    EXPECT_TRUE(ImageFile::hasImageSignature(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    EXPECT_TRUE(ImageFile::hasImageSignature(QByteArray("\0\0\0\x18" "ftypheic", 12)));
    EXPECT_FALSE(ImageFile::hasImageSignature(QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----")));
    EXPECT_FALSE(ImageFile::hasImageSignature(QByteArray()));
}

TEST(RendererSafety, EmbedsShowOnlyImageFilesAsImages)
{
    QTemporaryDir vaultFolder;
    ASSERT_TRUE(QDir(vaultFolder.path()).mkdir(QStringLiteral("notes")));
    ASSERT_TRUE(writeFile(vaultFolder.filePath(QStringLiteral("notes/secret.txt")), "SECRET-NOTE"));
    ASSERT_TRUE(writeFile(vaultFolder.filePath(QStringLiteral("renamed.png")), "SECRET-TEXT"));
    ASSERT_TRUE(QFile::link(vaultFolder.filePath(QStringLiteral("notes/secret.txt")),
                            vaultFolder.filePath(QStringLiteral("linked.png"))));
    ASSERT_TRUE(QFile::copy(testDataPath(QStringLiteral("render/pic.png")), vaultFolder.filePath(QStringLiteral("real.png"))));
    VaultManager vault;
    vault.openVault(QUrl::fromLocalFile(vaultFolder.path()));
    ASSERT_TRUE(waitUntil([&vault] { return !vault.isScanning(); }));
    EmbedFileCache cache;
    const EmbedRenderer embeds(&vault, {}, {}, {}, &cache);

    EXPECT_TRUE(embeds.render(QStringLiteral("real.png")).startsWith(QLatin1String("<img src=\"data:image/png;base64,")));
    for (const char *name : {"renamed.png", "linked.png"}) {
        const QString card = embeds.render(QString::fromUtf8(name));
        EXPECT_TRUE(card.contains(QLatin1String("(cannot read)"))) << name;
        EXPECT_FALSE(card.contains(QLatin1String("data:"))) << name;
    }
}

// What is typed between a wikilink's brackets is the link's name: raw HTML
// there shows as the text it is, inside the link; Markdown there keeps its
// look, and raw HTML outside the brackets stays markup.
TEST(RendererSafety, AWikilinksNameIsTheTextTyped)
{
    const struct
    {
        const char *markdown;
        const char *link;
    } cases[] = {
        {"[[<img src=x onerror=a>]]",
         "<a class=\"wikilink\" href=\"&lt;img src=x onerror=a&gt;.md\">&lt;img src=x onerror=a&gt;</a>"},
        {"[[Note|<b>shown</b> <svg onload=a>]]",
         "<a class=\"wikilink\" href=\"Note.md\">&lt;b&gt;shown&lt;/b&gt; &lt;svg onload=a&gt;</a>"},
        {"see [[a <span title=\"t\">b</span>]] and <b>this</b>",
         "see <a class=\"wikilink\" href=\"a &lt;span title=&quot;t&quot;&gt;b&lt;/span&gt;.md\">a &lt;span "
         "title=&quot;t&quot;&gt;b&lt;/span&gt;</a> and <b>this</b>"},
        {"[[Note|**bold**]]", "<a class=\"wikilink\" href=\"Note.md\"><strong>bold</strong></a>"},
        // A lone "]" ends the brackets: no link, the markup stays markup.
        {"[[a] <b>b</b>]]", "[[a] <b>b</b>]]"},
    };
    for (const auto &c : cases) {
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        const QString body = renderer.renderBody(MarkdownParser().parse(QString::fromUtf8(c.markdown)),
                                                 ThemeManager::defaultTheme());
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.link))) << c.markdown << "\n" << body.toStdString();
    }
}

// A script or style sheet written in a paragraph comes tag by tag, with its
// body as the paragraph's text between: the body goes with the element, in
// whatever the renderer draws (preview, exports, slides, cards).
TEST(RendererSafety, TheBodyOfADroppedElementGoesWithIt)
{
    const struct
    {
        const char *markdown;
        const char *gone;
        const char *kept;
        bool withoutStyles;
    } cases[] = {
        {"before <script>alert(1)</script> after", "alert(1)", "before  after", false},
        {"before <SCRIPT type=\"x\">alert(1)</Script > after", "alert(1)", "before  after", false},
        {"before <script>*run* [x](https://evil.example/) `c`</script> after", "evil", " after", false},
        {"before <noscript>hidden</noscript> after", "hidden", " after", false},
        {"before <iframe>framed</iframe> after", "framed", " after", false},
        {"before <script>alert(1) never closed\nnext line", "alert(1)", "before ", false},
        {"before <style>p { color: red }</style> after", "color: red", "before  after", false},
        {"before <style>p { color: red }</style> after", "color: red", "before  after", true},
        {"*in <script>alert(1)</script> emphasis* after", "alert(1)", "<em>in  emphasis</em> after", false},
        // Only what the element holds goes.
        {"x <script>alert(1)</script> *after*", "alert(1)", "x  <em>after</em>", false},
        {"before <script>alert(1)\n\nnext paragraph", "alert(1)", "next paragraph", false},
        {"a <span>kept</span> b", "<script", "a <span>kept</span> b", false},
    };
    for (const auto &c : cases) {
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        renderer.withoutDocumentStyles = c.withoutStyles;
        const QString body = renderer.renderBody(MarkdownParser().parse(QString::fromUtf8(c.markdown)),
                                                 ThemeManager::defaultTheme());
        EXPECT_FALSE(body.contains(QString::fromUtf8(c.gone))) << c.markdown << "\n" << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.kept))) << c.markdown << "\n" << body.toStdString();
    }
}
