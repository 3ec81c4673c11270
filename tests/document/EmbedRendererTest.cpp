/*
 * Checks the HTML that an embed turns into, for images, sound, video, tables, text files and
 * notes, and the cache that keeps file bytes between renders. The helpers at the top build the
 * expected markup, so the tests can compare whole strings. A note embed calls back into a note
 * renderer, which runs the post-processing passes with a new embedder that carries the chain of
 * notes being rendered; that chain is what ends recursion. The vault must have finished scanning
 * before a name is looked up, so the tests open it through one helper that waits.
 */
#include "document/EmbedFileCache.h"
#include "document/EmbedRenderer.h"
#include "document/HTMLRenderer.h"
#include "document/HTMLPostProcessor.h"
#include "vault/VaultManager.h"

#include "FileBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The name goes in as given, without escaping, so a test passes it in the form it expects to see
// on the page.
QString notFound(const QString &name)
{
    return "<div class=\"embed-link\">\U0001F4CE " + name + " <span class=\"embed-aside\">(not found)</span></div>";
}

// The marker is a parameter because it differs by kind: text files carry a page, a PDF carries a
// book.
QString cannotRead(const QString &marker, const QString &name)
{
    return "<div class=\"embed-link\">" + marker + " " + name + " <span class=\"embed-aside\">(cannot read)</span></div>";
}

QString limitReached(const QString &name)
{
    return "<div class=\"embed-link\">\U0001F4C4 " + name
        + " <span class=\"embed-aside\">(embed limit reached)</span></div>";
}

// The body is inserted as finished HTML. Text files use the same card as notes, and cards nest
// when one note embeds another.
QString noteCard(const QString &name, const QString &body)
{
    return "<div class=\"embed-note\" style=\"border-left:3px solid var(--accent-color,#60adee);padding:8px 12px;"
           "margin:8px 0;opacity:0.85;\"><div style=\"font-size:0.75em;opacity:0.5;margin-bottom:4px;\">"
        + name + "</div>" + body + "</div>";
}

// The three values are given to a single arg call, which replaces them in one pass, so a percent
// sign followed by a digit in the cell text is not taken for a place marker. The element name is
// used twice, to open and to close the cell.
QString cell(const char *element, const char *background, const QString &text)
{
    return QStringLiteral("<%1 style=\"padding:6px 10px;border:1px solid rgba(255,255,255,0.1);text-align:left;%2\">%3</%1>")
        .arg(QLatin1String(element), QLatin1String(background), text);
}

// Empty rows still give the wrapper and an empty table, which is what an empty CSV file is
// expected to show.
QString table(const QString &rows)
{
    return "<div style=\"overflow-x:auto;margin:8px 0;\"><table style=\"width:100%;border-collapse:collapse;"
           "font-size:12px;\">"
        + rows + "</table></div>";
}

// Backgrounds by row: the first row of a file is the header, the first row below it is odd and has
// no background, and the second is even and slightly lighter.
const char *header = "background:rgba(255,255,255,0.08);";
const char *odd = "";
const char *even = "background:rgba(255,255,255,0.03);";

// A vault manager over a folder, scanned.
void openVault(VaultManager &vault, const QString &folder)
{
    // The path is made absolute because the fixture folder may be given relative to the working
    // directory.
    vault.openVault(QUrl::fromLocalFile(QDir(folder).absolutePath()));
    // Names are found only after the scan, which goes on after openVault returns. A failed
    // assertion here leaves only this helper: the test is marked as failed but its body still runs
    // on.
    ASSERT_TRUE(waitUntil([&vault] { return !vault.isScanning(); }));
}

} // namespace

// Embeds over the fixture vault tests/document/data/embed-vault; embedded notes
// are "rendered" by a stand-in that wraps the escaped note text in a paragraph
// and runs the passes over it with the chain it was given, as the renderer does.
class EmbedRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openVault(vault, testDataPath(QStringLiteral("embed-vault")));
        // Recursion runs through this lambda: embedder hands it to a renderer, which calls it with
        // the embedded note's text and a chain, and it builds the next embedder from that chain.
        // Dropping the chain here would let a note that embeds itself recurse without end. The
        // return type is spelled out so that the string becomes an optional.
        renderNote = [this](const QString &text, const QUrl &, const QStringList &chain) -> std::optional<QString> {
            ++noteRenders;
            return HTMLPostProcessor::postProcess("<p>" + HTMLRenderer::escapeHTML(text.trimmed()) + "</p>", embedder(chain));
        };
    }

    // Each call makes a new renderer over the same vault and cache, so anything remembered between
    // two renders has to come from the cache.
    EmbedRenderer embedder(const QStringList &chain = {}, EmbedRenderer::Options options = {})
    {
        return EmbedRenderer(&vault, options, chain, renderNote, &cache);
    }

    QString embed(const QString &name, EmbedRenderer::Options options = {})
    {
        return embedder({}, options).render(name);
    }

    VaultManager vault;
    // GoogleTest builds a new fixture object for each test, so the count of disk reads starts from
    // zero in each of them.
    EmbedFileCache cache;
    // Held as a member because renderers made later, inside nested notes, are given it again.
    EmbedRenderer::NoteBodyRenderer renderNote;
    int noteRenders = 0;
};

// One row for each way an embed can end: inlined media, a link card, a text card, a table, or a
// card telling that the file cannot be read or found. The CSV rows show that an empty field keeps
// its cell, that a quoted comma does not split one, and that cell text is escaped. A size suffix
// as in "image.png|300" is treated as part of the name, so nothing is found.
TEST_F(EmbedRendererTest, CardsByKind)
{
    const QString page = QStringLiteral("\U0001F4C4");
    const struct
    {
        QString name;
        QString expected;
    } cases[] = {
        {"photo.PNG", "<img src=\"data:image/png;base64,iVBORw0K\" alt=\"photo.PNG\" style=\"max-width:100%;border-radius:6px;\">"},
        {"pic.bmp", "<img src=\"data:image/png;base64,Qk0=\" alt=\"pic.bmp\" style=\"max-width:100%;border-radius:6px;\">"},
        {"sound.mp3", "<audio controls src=\"data:audio/mpeg;base64,SUQz\" style=\"width:100%;border-radius:6px;\"></audio>"},
        {"clip.mp4",
         "<div style=\"position:relative;border-radius:8px;overflow:hidden;margin:8px 0;background:#0a0a0a;\">\n"
         "    <video controls preload=\"metadata\" src=\"data:video/mp4;base64,AAAAGGZ0eXA=\" "
         "style=\"width:100%;display:block;border-radius:6px;\"></video>\n</div>"},
        // A PDF that does not open (a header and nothing else); a real one
        // is shown page by page (the preview's tests).
        {"doc.pdf", cannotRead(QStringLiteral("\U0001F4D5"), "doc.pdf")},
        {"archive.zip", "<div class=\"embed-link\"><a class=\"wikilink\" href=\"archive.zip.md\">\U0001F4CE archive.zip</a></div>"},
        {"notes.txt", noteCard("notes.txt", "&lt;b&gt;bold?&lt;/b&gt;<br>second line")},
        {"letter.rtf", noteCard("letter.rtf", "Dear &lt;friend&gt; &amp; \u00e9t\u00e9<br>Caf\u00e9 {ok}\tend")},
        {"latin1.txt", cannotRead(page, "latin1.txt")},
        {"bad.rtf", cannotRead(page, "bad.rtf")},
        {"empty.csv", table({})},
        {"cells.csv", table("<tr>" + cell("th", header, "h1") + cell("th", header, "h2") + cell("th", header, "h3") + "</tr>"
                            + "<tr>" + cell("td", odd, "a") + cell("td", odd, "") + cell("td", odd, "b") + "</tr>"
                            + "<tr>" + cell("td", even, "&lt;i&gt;x&lt;/i&gt;") + cell("td", even, "&")
                            + cell("td", even, "q,r") + "</tr>")},
        {"cells.tsv", table("<tr>" + cell("th", header, "h1") + cell("th", header, "h2") + "</tr>" + "<tr>"
                            + cell("td", odd, "a,b") + cell("td", odd, "c") + "</tr>")},
        {"image.png|300", notFound("image.png|300")},
        {"missing.png", notFound("missing.png")},
        {"../embed-outside/secret.txt", notFound("../embed-outside/secret.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(embed(c.name), c.expected) << qPrintable(c.name);
}

TEST_F(EmbedRendererTest, CsvShowsTheFirstHundredRows)
{
    // The header counts as a row, both in the limit and in the total. The 100 rows shown are
    // therefore the header and row1 to row99; row100 is the 101st and is cut.
    const QString long101 = embed(QStringLiteral("table101.csv"));
    EXPECT_EQ(long101.count(QLatin1String("<tr>")), 100);
    EXPECT_TRUE(long101.contains(cell("td", odd, "row99")));
    EXPECT_FALSE(long101.contains(QLatin1String("row100")));
    EXPECT_TRUE(long101.endsWith(QLatin1String(
        "</table></div><div style=\"font-size:10px;opacity:0.4;text-align:center;\">Showing first 100 of 101 rows</div>")));

    // Exactly at the limit nothing is cut, so the page must end with the table and carry no line
    // about hidden rows.
    const QString exactly100 = embed(QStringLiteral("table100.csv"));
    EXPECT_EQ(exactly100.count(QLatin1String("<tr>")), 100);
    EXPECT_TRUE(exactly100.endsWith(QLatin1String("</table></div>")));
}

TEST_F(EmbedRendererTest, NamesAreLookedUpUnescaped)
{
    // The text emitter escapes the apostrophe, the ampersand and the quotes.
    const QString escaped = QStringLiteral("Tom&#39;s &quot;Q&quot; &amp; Co");
    // Two forms of the name are in play: the lookup needs the unescaped one to find the file,
    // while the card's title keeps the escaped one, since it goes straight into HTML.
    EXPECT_EQ(embed(escaped), noteCard(escaped, "<p>Quoted name</p>"));
}

TEST_F(EmbedRendererTest, NoteEmbedsStopAtNotesAlreadyBeingRendered)
{
    // The tag inside the card shows that the passes ran over the embedded note's text.
    EXPECT_EQ(embed(QStringLiteral("Note")), noteCard("Note", "<p># Note\n\nHello <span class=\"tag\">#tag</span></p>"));

    // The note is shown once, and the embed inside it becomes the limit card, because the note is
    // already in the chain by then.
    EXPECT_EQ(embed(QStringLiteral("Self")), noteCard("Self", "<p>Self " + limitReached("Self") + "</p>"));

    // A cycle over two notes: A shows B, and B's embed of A stops. The chain must hold the notes
    // further out as well, not just the nearest one.
    EXPECT_EQ(embed(QStringLiteral("A")),
              noteCard("A", "<p>A " + noteCard("B", "<p>B " + limitReached("A") + "</p>") + "</p>"));
}

TEST_F(EmbedRendererTest, EmbedOutputIsNotProcessedAgain)
{
    // The text holds something for several passes: a hash inside code, a finished tag, math, a
    // wiki link and an embed. Any pass that ran over it again would change it, and the last embed
    // would be expanded once more.
    const QString finished = QStringLiteral(
        "<pre><code>#include</code></pre><p><span class=\"tag\">#t</span> $x$ [[w]] ![[Note]]</p>");
    const EmbedRenderer fixedNote(&vault, {}, {},
                                  [&](const QString &, const QUrl &, const QStringList &) { return finished; }, &cache);
    // The tag after the embed must still be marked, which shows that the passes do run on the
    // surrounding page and leave out just the embed's output.
    EXPECT_EQ(HTMLPostProcessor::postProcess(QStringLiteral("<p>![[Note]] #after</p>"), fixedNote),
              "<p>" + noteCard("Note", finished) + " <span class=\"tag\">#after</span></p>");
}

TEST_F(EmbedRendererTest, NoteThatFailsToRenderShowsItsText)
{
    // A renderer that returns no value makes the card fall back to the note's text. The embed in
    // it stays as written, because no pass has run over it.
    const EmbedRenderer failing(&vault, {}, {},
                                [](const QString &, const QUrl &, const QStringList &) { return std::nullopt; }, &cache);
    EXPECT_EQ(failing.render(QStringLiteral("Leak")), noteCard("Leak", "Leak ![[../embed-outside/secret.txt]]\n"));
}

TEST_F(EmbedRendererTest, LeakingEmbedInsideANoteIsNotFound)
{
    // The limits of the vault hold for embeds inside notes too: the outer card is normal, and the
    // path that leaves the folder gives the not found card.
    EXPECT_EQ(embed(QStringLiteral("Leak")),
              noteCard("Leak", "<p>Leak " + notFound("../embed-outside/secret.txt") + "</p>"));
}

TEST_F(EmbedRendererTest, RepeatedRendersReadFilesOnce)
{
    const QString page = QStringLiteral("<p>![[photo.PNG]] ![[table101.csv]] ![[Note]]</p>");
    const QString first = HTMLPostProcessor::postProcess(page, embedder());
    const int readsAfterFirst = cache.diskReads();
    // One read for each of the three files: the image, the table and the note's text.
    EXPECT_EQ(readsAfterFirst, 3);
    // A new embedder with the same cache must give the same page without raising the count.
    EXPECT_EQ(HTMLPostProcessor::postProcess(page, embedder()), first);
    EXPECT_EQ(cache.diskReads(), readsAfterFirst);
}

TEST(EmbedDepthTest, ChainsOfNotesStopAtTheDepthLimit)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Three notes more than the limit, so that the depth stops the chain and not a missing file.
    const int notes = EmbedRenderer::maxNoteDepth + 3;
    for (int i = 0; i < notes; ++i) {
        QFile file(temp.filePath(QStringLiteral("D%1.md").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Note i embeds note i + 1. No note occurs twice, so the check for repeated notes cannot
        // be what ends this chain. The last file names a note that does not exist, but rendering
        // stops before it.
        file.write(QStringLiteral("![[D%1]]").arg(i + 1).toUtf8());
    }
    VaultManager vault;
    openVault(vault, temp.path());
    EmbedFileCache cache;
    // The type is written out because the lambda uses its own variable, which auto would not
    // allow. Captures are by reference, so vault, cache and the function itself must outlive the
    // render.
    EmbedRenderer::NoteBodyRenderer renderNote = [&](const QString &text, const QUrl &, const QStringList &chain) {
        return std::optional(
            HTMLPostProcessor::postProcess(text, EmbedRenderer(&vault, {}, chain, renderNote, &cache)));
    };
    const QString html = EmbedRenderer(&vault, {}, {}, renderNote, &cache).render(QStringLiteral("D0"));
    // The cards are those of D0 up to the note just below the limit. The note whose number equals
    // the limit is the first to be refused, so its name stands in the limit card.
    EXPECT_EQ(html.count(QLatin1String("class=\"embed-note\"")), EmbedRenderer::maxNoteDepth);
    EXPECT_TRUE(html.contains(limitReached(QStringLiteral("D%1").arg(EmbedRenderer::maxNoteDepth))));
}

TEST(EmbedVideoTest, LargeVideosAndPrintPagesShowACard)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile big(temp.filePath(QStringLiteral("big.mov")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 50 * 1024 * 1024 is 52428800, so this file is one byte above 50 MB and still reads as 50.0
    // MB in the caption.
    ASSERT_TRUE(big.resize(52'428'801)); // sparse: nothing is written
    big.close();
    QFile small(temp.filePath(QStringLiteral("small.webm")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    // 1258291 / 1048576 is just under 1.2, which also shows that sizes are counted in units of
    // 1024.
    ASSERT_TRUE(small.resize(1'258'291)); // 1.2 MB
    small.close();

    VaultManager vault;
    openVault(vault, temp.path());
    EmbedFileCache cache;
    // Cuts from the clapper sign to the end of its div. A page that plays the video instead of
    // showing a card has no such sign and gives an empty string.
    const auto caption = [](const QString &html) {
        const qsizetype start = html.indexOf(QStringLiteral("\U0001F3AC "));
        return start < 0 ? QString() : html.mid(start, html.indexOf(QLatin1String("</div>"), start) - start);
    };
    // The same small file plays on screen but becomes a card in print and in a page with embedded
    // scripts. No note renderer is passed, since only videos are embedded here.
    const EmbedRenderer screen(&vault, {}, {}, {}, &cache);
    const EmbedRenderer print(&vault, {.isPDFRender = true}, {}, {}, &cache);
    const EmbedRenderer standalone(&vault, {.embedScripts = true}, {}, {}, &cache);

    EXPECT_EQ(caption(screen.render(QStringLiteral("big.mov"))), "\U0001F3AC 50.0 MB \u2014 open in File Manager to play");
    EXPECT_EQ(caption(print.render(QStringLiteral("small.webm"))), "\U0001F3AC 1.2 MB video");
    EXPECT_EQ(caption(standalone.render(QStringLiteral("small.webm"))), "\U0001F3AC 1.2 MB video");
    EXPECT_TRUE(screen.render(QStringLiteral("small.webm")).contains(QLatin1String("<video controls preload=\"metadata\" src=\"data:video/webm;base64,")));
}

TEST(EmbedFileCacheTest, ReadsAgainOnlyWhenTheFileChanged)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("data.csv"));
    // The bytes are flushed before the time is set; left in the buffer, they would be written on
    // closing and move the modification time again.
    const auto write = [&path](const QByteArray &bytes, const QDateTime &modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // A minute in the past, so the later time five seconds on is still a past time and does not
    // depend on how fast the test runs.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-60);
    write("a,b", first);

    EmbedFileCache cache;
    EXPECT_EQ(cache.read(path), QByteArray("a,b"));
    EXPECT_EQ(cache.read(path), QByteArray("a,b"));
    EXPECT_EQ(cache.diskReads(), 1);

    // The size stays at three bytes, so the newer time alone has to cause this read.
    write("c,d", first.addSecs(5)); // same size, newer
    EXPECT_EQ(cache.read(path), QByteArray("c,d"));
    EXPECT_EQ(cache.diskReads(), 2);

    // Another program's bytes of the same size under the time the file had.
    ASSERT_TRUE(putFileBytesUnderTheOldTime(path, "e,f"));
    // Size and modification time both match the cached entry here, so a cache that compared just
    // those two would still return "c,d". The second read then comes from the cache again, which
    // keeps the count at 3.
    EXPECT_EQ(cache.read(path), QByteArray("e,f"));
    EXPECT_EQ(cache.read(path), QByteArray("e,f"));
    EXPECT_EQ(cache.diskReads(), 3);

    // A missing file gives an empty result, not empty bytes, so callers can tell it from a file
    // without content.
    EXPECT_FALSE(cache.read(temp.filePath(QStringLiteral("missing.csv"))));
}
