/*
 * Drives the view model from text changes to finished pages and counts, and through themes, tab
 * visibility, document types, image notices and the browser page. A change leaves a debounced
 * render pending; flushing it starts the work, the parser runs on a background thread, and the
 * page appears in renderedHTML once the model takes it over. Tests skip the debounce by flushing
 * and then wait for the result instead of sleeping. Where order matters, they hold the parser at a
 * gate and count its parses. Models share the standard user defaults, so settings written by one
 * test reach the next unless they are removed.
 */
#include "preview/DocumentViewModel.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentStatistics.h"
#include "preview/FolderAccess.h"
#include "preview/RecentDocuments.h"
#include "preview/StartPage.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The real parser, counting its parses; while gated, each parse waits for
// one release, so a test decides when background renders finish.
class GatedParser : public MarkdownParsing
{
public:
    // Runs on the render thread while the test thread looks on, so what it records is either
    // atomic or under the mutex.
    MarkdownAST parse(const QString &text) const override
    {
        // Counted before the gate: a test that sees the number rise knows this render has begun
        // with its text, although its page cannot be finished yet.
        ++parses;
        {
            // The inner block gives the mutex back before the gate, so that a parse held there
            // does not keep it locked.
            QMutexLocker lock(&threadsMutex);
            threads.insert(QThread::currentThread());
        }
        if (gated)
            gate.acquire();
        return MarkdownParser().parse(text);
    }

    // Mutable, like the fields after it, because parse() is const in the interface.
    mutable std::atomic<int> parses{0};
    mutable QMutex threadsMutex;
    mutable QSet<QThread *> threads;
    // Permits released early are kept, so a test may release two at once for a parse that waits
    // now and one that has not started.
    mutable QSemaphore gate;
    // A test that sets this must release a permit for each parse it lets begin, or that render
    // never finishes and the waits for it run out.
    std::atomic<bool> gated{false};
};

struct Model
{
    Model()
    {
        auto ownedParser = std::make_unique<GatedParser>();
        // Taken before ownership moves into the view model. The pointer owns nothing and may be
        // used only while the model lives.
        parser = ownedParser.get();
        model = std::make_unique<DocumentViewModel>(std::move(ownedParser), std::make_unique<HTMLRenderer>());
    }

    // Runs the pending debounced render and waits for its page.
    void render()
    {
        model->flushPendingRender();
        // A fatal assertion leaves just this function: after a timeout the failure is recorded,
        // but the calling test goes on.
        ASSERT_TRUE(waitUntil([this] { return !model->isRendering(); }));
    }

    GatedParser *parser = nullptr;
    std::unique_ptr<DocumentViewModel> model;
};

// Puts back the two settings that decide how a fresh model looks. Recent documents and folder
// bookmarks are not touched here, so tests that use those clear them on their own.
void resetSettings()
{
    UserDefaults::standard().remove(QStringLiteral("selectedThemeId"));
    UserDefaults::standard().remove(QStringLiteral("textDirection"));
}

} // namespace

// Clears the settings on both sides of each test. TearDown also runs after a fatal assertion, so a
// failed test does not hand its theme or text direction to the next one.
class DocumentViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
};

TEST_F(DocumentViewModelTest, UnknownThemeIdFallsBackAndIsRewritten)
{
    // Stored before the model is built, so the model meets the unknown id as its starting theme.
    UserDefaults::standard().setValue(QStringLiteral("selectedThemeId"), QStringLiteral("no-such-theme"));
    Model m;
    EXPECT_EQ(m.model->selectedTheme().id, QStringLiteral("synthetic-editorial"));
    EXPECT_EQ(UserDefaults::standard().stringValue(QStringLiteral("selectedThemeId")),
              QStringLiteral("synthetic-editorial"));
    // The wait is shown in the theme's background, with no text of its own.
    const QString placeholder = m.model->renderedHTML();
    EXPECT_EQ(placeholder, DocumentViewModel::loadingPlaceholderPage(m.model->selectedTheme().backgroundColor));
    EXPECT_TRUE(placeholder.contains(m.model->selectedTheme().backgroundColor));
    EXPECT_FALSE(placeholder.contains(QStringLiteral("Loading")) && placeholder.contains(QStringLiteral("<h1")));
    // No text has been handed in, so there is no count yet, which is different from a count of
    // zero.
    EXPECT_FALSE(m.model->statistics().has_value());
}

TEST_F(DocumentViewModelTest, OneThemeForEveryWindowFollowsThePickAnywhere)
{
    Model here;
    Model there;
    for (Model *m : {&here, &there}) {
        m->model->updateContent(QStringLiteral("# Title\n\nText"));
        m->render();
    }
    // Two themes other than the one both show now.
    QList<DocumentTheme> themes = {there.model->selectedTheme()};
    // The theme now shown goes first and the others follow, so that entries 1 and 2 are sure to be
    // real changes.
    for (const DocumentTheme &theme : ThemeManager::builtInThemes())
        if (theme.id != themes.constFirst().id)
            themes.append(theme);
    // Three are needed: the one shown, one for the pick in a window and one for the pick through
    // the settings.
    ASSERT_GE(themes.size(), 3);
    // The spy sits on the window that is not touched, so it counts just what reaches it from
    // elsewhere: 1 after the pick in the other window, 2 after the stored key changes.
    QSignalSpy changed(there.model.get(), &DocumentViewModel::selectedThemeChanged);

    // Picked in one window (its toolbar), in the settings (the stored key).
    here.model->setSelectedTheme(themes.at(1));
    EXPECT_EQ(there.model->selectedTheme().id, themes.at(1).id);
    EXPECT_EQ(changed.size(), 1);
    there.render();
    here.render();
    // Both models hold the same text, so their pages can be equal only if the theme is equal too.
    EXPECT_EQ(there.model->renderedHTML(), here.model->renderedHTML()) << "the page shows the new theme";
    UserDefaults::standard().setValue(QStringLiteral("selectedThemeId"), themes.at(2).id);
    EXPECT_EQ(here.model->selectedTheme().id, themes.at(2).id);
    EXPECT_EQ(there.model->selectedTheme().id, themes.at(2).id);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(DocumentViewModelTest, BurstOfEditsRendersOnce)
{
    Model m;
    m.model->updateContent(QStringLiteral("# One"));
    m.model->updateContent(QStringLiteral("# One and two"));
    EXPECT_TRUE(m.model->hasPendingRender());
    // The edits have only scheduled work; nothing is parsed until the flush in render().
    EXPECT_EQ(m.parser->parses, 0);

    m.render();
    EXPECT_EQ(m.parser->parses, 1);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("One and two")));
    EXPECT_TRUE(m.model->isDirty());
}

TEST_F(DocumentViewModelTest, RendersRunOnOneLongLivedThreadOffTheMainThread)
{
    // The code highlighter keeps one engine per thread, so renders must not
    // wander between threads.
    Model m;
    for (const char *text : {"# one", "# two", "# three"}) {
        m.model->updateContent(QString::fromLatin1(text));
        m.render();
    }
    // Three parses must have happened, or a single recorded thread would prove nothing.
    EXPECT_EQ(m.parser->parses, 3);
    // The set is read without its mutex because render() has already waited for the last parse.
    ASSERT_EQ(m.parser->threads.size(), 1);
    EXPECT_NE(*m.parser->threads.cbegin(), QThread::currentThread());
}

// A document whose tab is behind another renders and counts nothing,
// whatever asks for it: keys come to it only in its own tab, but a theme
// picked anywhere, a refresh or a text handed in reached every open tab, each
// rendering on a thread of its own. Shown again, it renders its newest text
// once, in the theme picked meanwhile, and counts it.
TEST_F(DocumentViewModelTest, AModelNotShownRendersNothingUntilShownAndThenItsNewestText)
{
    Model m;
    QString editorText = QStringLiteral("# Start");
    m.model->setContentSource([&] { return editorText; });
    m.model->updateContent(editorText);
    m.render();
    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] { return m.model->statistics().has_value(); }));
    const int parses = m.parser->parses;
    QSignalSpy pages(m.model.get(), &DocumentViewModel::renderedHTMLChanged);
    QSignalSpy counts(m.model.get(), &DocumentViewModel::statisticsChanged);
    const QList<DocumentTheme> &themes = ThemeManager::builtInThemes();
    // Takes the first built-in theme unless that is the one shown, and then the last, so the pick
    // below is a change.
    const DocumentTheme picked = themes.constFirst().id != m.model->selectedTheme().id ? themes.constFirst() : themes.constLast();
    ASSERT_NE(picked.id, m.model->selectedTheme().id);

    m.model->setShown(false);
    editorText += QStringLiteral(" and more");
    m.model->contentDidChange();
    UserDefaults::standard().setValue(QStringLiteral("selectedThemeId"), picked.id);
    m.model->refreshPreview();
    m.model->flushPendingRender();
    m.model->flushPendingStatistics();
    // The condition never holds, so this simply lets the time limit pass. Work started by mistake
    // gets the chance to finish and show up in the checks below.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(m.parser->parses, parses);
    EXPECT_FALSE(m.model->hasPendingRender());
    EXPECT_FALSE(m.model->isRendering());
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_EQ(m.model->selectedTheme().id, picked.id) << "the theme is followed, the page waits";

    m.model->setShown(true);
    m.render();
    // The edit, the theme, the refresh and the flush all asked for a page while the model was
    // hidden; together they cost one parse.
    EXPECT_EQ(m.parser->parses, parses + 1);
    EXPECT_EQ(pages.count(), 1);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("Start and more")));
    EXPECT_TRUE(m.model->renderedHTML().contains(picked.backgroundColor));
    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] {
        // The expected number comes from counting the newest text directly, so a count left from
        // before the model was hidden does not end the wait.
        return m.model->statistics() && m.model->statistics()->wordCount == DocumentStatistics(editorText).wordCount;
    }));
}

// A document opened behind the tab shown (or passed over while files open
// together) does not render what it was about to, until it is shown.
TEST_F(DocumentViewModelTest, ARenderAboutToStartWaitsWhileTheModelIsNotShown)
{
    Model m;
    m.model->updateContent(QStringLiteral("# Opened"));
    ASSERT_TRUE(m.model->hasPendingRender());
    m.model->setShown(false);
    EXPECT_FALSE(m.model->hasPendingRender());
    // Showing the model asks for the render again, and hiding it at once must take that back
    // before it starts.
    m.model->setShown(true);
    m.model->setShown(false);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(m.parser->parses, 0);
    EXPECT_FALSE(m.model->statistics().has_value());

    m.model->setShown(true);
    m.render();
    EXPECT_EQ(m.parser->parses, 1);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("Opened")));
}

TEST_F(DocumentViewModelTest, SupersededRenderNeverOverwritesANewerPage)
{
    Model m;
    QSignalSpy pages(m.model.get(), &DocumentViewModel::renderedHTMLChanged);
    // Set before the first edit, so that the first render is sure to stop at the gate.
    m.parser->gated = true;

    m.model->updateContent(QStringLiteral("old text"));
    m.model->flushPendingRender();               // starts, waits at the gate
    // Without this wait the second edit could replace the first before its render began, and there
    // would be no older page to test.
    ASSERT_TRUE(waitUntil([&] { return m.parser->parses == 1; }));
    m.model->updateContent(QStringLiteral("new text"));
    m.model->flushPendingRender();               // waits for it
    // One permit for the old text and one for the new, whose render starts after the old one ends.
    m.parser->gate.release(2);
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));

    // The older page is newer than the placeholder, so it is shown on the
    // way; the newest page comes last and stays.
    EXPECT_EQ(m.parser->parses, 2);
    // One signal for the old page and one for the new.
    EXPECT_EQ(pages.count(), 2);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("new text")));
    EXPECT_FALSE(m.model->renderedHTML().contains(QStringLiteral("old text")));
}

TEST_F(DocumentViewModelTest, SlowRenderFollowedByMoreEditsStillPutsANewerPageOnScreen)
{
    // Typing faster than pages render: every finished page newer than the
    // one shown is shown while the next render waits, so the preview moves
    // on during the typing instead of only after it stops.
    Model m;
    m.model->updateContent(QStringLiteral("shown before"));
    m.render();
    m.parser->gated = true;

    m.model->updateContent(QStringLiteral("typed a"));
    m.model->flushPendingRender(); // starts, waits at the gate
    // The first parse was for the page shown before; the second is the one now held at the gate.
    ASSERT_TRUE(waitUntil([&] { return m.parser->parses == 2; }));
    for (const char *text : {"typed ab", "typed abc"}) {
        m.model->updateContent(QString::fromLatin1(text));
        m.model->flushPendingRender(); // waits for the running one
    }
    // A single permit finishes the first typed text. The render that follows stops at the gate,
    // which keeps the model rendering for the check below.
    m.parser->gate.release();
    ASSERT_TRUE(waitUntil([&] { return m.model->renderedHTML().contains(QStringLiteral("typed a")); }));
    EXPECT_TRUE(m.model->isRendering()); // the newest text is on its way

    m.model->updateContent(QStringLiteral("typed abcd"));
    m.model->flushPendingRender();
    // Enough for the render that may be waiting with the third text and for the last one; a permit
    // left over does no harm.
    m.parser->gate.release(2);
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("typed abcd")));
    // At most four: the page shown before, "typed a", "typed abc" and "typed abcd". "typed ab" was
    // replaced while it waited, so it gets no parse of its own.
    EXPECT_LE(m.parser->parses, 4);
}

TEST_F(DocumentViewModelTest, BurstDuringASlowRenderRendersOnceMoreWithTheNewestText)
{
    Model m;
    m.parser->gated = true;
    m.model->updateContent(QStringLiteral("first"));
    m.model->flushPendingRender(); // starts, waits at the gate
    ASSERT_TRUE(waitUntil([&] { return m.parser->parses == 1; }));
    // Each edit is flushed, so three renders are asked for while the first is held. They do not
    // queue up: the newest text takes the place of the one waiting, and 2 parses are enough for 4
    // texts.
    for (const char *text : {"burst a", "burst b", "burst c"}) {
        m.model->updateContent(QString::fromLatin1(text));
        m.model->flushPendingRender();
    }
    m.parser->gate.release(2);
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));
    EXPECT_EQ(m.parser->parses, 2);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("burst c")));
    for (const char *stale : {"first", "burst a", "burst b"})
        EXPECT_FALSE(m.model->renderedHTML().contains(QString::fromLatin1(stale))) << stale;
}

TEST_F(DocumentViewModelTest, EmptyTextShowsTheStartPageAtOnceEvenWithARenderInFlight)
{
    Model m;
    m.parser->gated = true;
    m.model->updateContent(QStringLiteral("some text"));
    m.model->flushPendingRender();

    // Empty text needs no parser, so the start page is there as soon as this call returns, and the
    // pending render is dropped with it.
    m.model->updateContent(QString());
    EXPECT_FALSE(m.model->hasPendingRender());
    const QString startPage = StartPage::generateStartPageHTML(
        m.model->selectedTheme(), RecentDocuments(UserDefaults::standard()).openablePaths());
    EXPECT_EQ(m.model->renderedHTML(), startPage);

    // The held render may finish only now, after the start page is on screen. Its page belongs to
    // a text that is gone and must not replace the start page.
    m.parser->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));
    EXPECT_EQ(m.model->renderedHTML(), startPage);
}

TEST_F(DocumentViewModelTest, AStartPageOnScreenFollowsTheRecentDocuments)
{
    RecentDocuments recents(UserDefaults::standard());
    // Begins with an empty list, since the fixture does not clear recent documents and the first
    // check expects the page for none.
    recents.clear();
    Model empty;
    // A model that was given no text shows the start page on a flush, with no render to wait for.
    empty.model->flushPendingRender();
    ASSERT_TRUE(empty.model->renderedHTML().contains(QStringLiteral("No recent documents yet.")));
    Model writing;
    writing.model->updateContent(QStringLiteral("# Notes"));
    writing.render();
    const int parses = writing.parser->parses;

    // Another window opens a file: the start page shown here lists it at once.
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral("Fresh Note.md"));
    {
        // The file has to exist to be listed, though it may be empty; the block closes it before
        // it is noted.
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    recents.noteOpened(fresh);
    EXPECT_TRUE(empty.model->renderedHTML().contains(QStringLiteral("Fresh Note")));
    // A document's own page has nothing to follow.
    EXPECT_EQ(writing.parser->parses, parses);
    EXPECT_FALSE(writing.model->hasPendingRender());
    // A file no longer there is not offered: its row would open nothing.
    recents.noteOpened(folder.filePath(QStringLiteral("Gone Note.md")));
    EXPECT_TRUE(empty.model->renderedHTML().contains(QStringLiteral("Fresh Note")));
    EXPECT_FALSE(empty.model->renderedHTML().contains(QStringLiteral("Gone Note")));

    // Checks that an open start page follows the clearing too, and leaves no entries from the
    // temporary folder in the shared settings.
    recents.clear();
    EXPECT_FALSE(empty.model->renderedHTML().contains(QStringLiteral("Fresh Note")));
}

TEST_F(DocumentViewModelTest, SameTextDoesNotRenderAgain)
{
    Model m;
    m.model->updateContent(QStringLiteral("text"));
    m.render();
    // Attached after the first edit, so it would catch just a change caused by the repeated text.
    QSignalSpy dirty(m.model.get(), &DocumentViewModel::isDirtyChanged);

    m.model->updateContent(QStringLiteral("text"));
    EXPECT_FALSE(m.model->hasPendingRender());
    EXPECT_EQ(dirty.count(), 0);
    EXPECT_EQ(m.parser->parses, 1);
}

// The editor only says "changed" per key; the model reads the text from its
// source when its debounced work runs or someone reads the content, once per
// pause, never per key, and never hands out an older text than the source's.
TEST_F(DocumentViewModelTest, ChangesFromTheSourceAreReadOncePerPause)
{
    Model m;
    QString editorText = QStringLiteral("# Start");
    int reads = 0;
    m.model->setContentSource([&] {
        // Counts how often the model fetches the text, which is what this test measures.
        ++reads;
        return editorText;
    });
    m.model->updateContent(editorText);
    m.render();
    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] { return m.model->statistics().has_value(); }));
    EXPECT_EQ(reads, 0) << "a whole text handed in needs no read";

    // Twelve keys, each reported on its own, and still no read before the render below.
    for (const QChar key : QStringLiteral(" typed words")) {
        editorText += key;
        m.model->contentDidChange();
    }
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(m.model->hasPendingRender());

    m.render();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("Start typed words")));
    m.model->flushPendingStatistics();
    // The number sign counts as a word, since blanks separate it from the rest: "# Start typed
    // words" has 4.
    ASSERT_TRUE(waitUntil([&] { return m.model->statistics() && m.model->statistics()->wordCount == 4; }));
    EXPECT_EQ(reads, 1) << "the count takes the text the render read";

    // A reader between a key and the render gets the newest text.
    editorText += QStringLiteral(" more");
    m.model->contentDidChange();
    EXPECT_EQ(m.model->currentContent(), QStringLiteral("# Start typed words more"));
    EXPECT_EQ(m.model->suggestedFileName(), QStringLiteral("Start typed words more"));
    // The first of the two calls reads the new text and the second uses what was read, so the
    // number goes from 1 to 2 and not to 3.
    EXPECT_EQ(reads, 2);

    // A whole text from outside replaces a change not read yet, even when it
    // equals the text the model read last.
    m.render();
    editorText += QStringLiteral("!");
    m.model->contentDidChange();
    m.model->updateContent(QStringLiteral("# Start typed words more"));
    EXPECT_EQ(m.model->currentContent(), QStringLiteral("# Start typed words more"));
    // Neither the render nor the replaced change added a read: the render used the text already
    // fetched, and the text handed in cancelled the read that was due.
    EXPECT_EQ(reads, 2);
}

TEST_F(DocumentViewModelTest, StatisticsCountTheLatestTextOnly)
{
    Model m;
    QSignalSpy counts(m.model.get(), &DocumentViewModel::statisticsChanged);
    m.model->updateContent(QStringLiteral("one"));
    m.model->updateContent(QStringLiteral("one two three"));
    EXPECT_FALSE(m.model->statistics().has_value());

    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] { return m.model->statistics().has_value(); }));
    EXPECT_EQ(m.model->statistics()->wordCount, 3);
    // Two edits, one signal: the first text was replaced before its count was due.
    EXPECT_EQ(counts.count(), 1);
}

TEST_F(DocumentViewModelTest, OlderCountNeverOverwritesANewerOne)
{
    Model m;
    m.model->updateContent(QStringLiteral("one"));
    m.model->flushPendingStatistics();
    m.model->updateContent(QStringLiteral("one two"));
    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] { return m.model->statistics() && m.model->statistics()->wordCount == 2; }));
    // The newer count may arrive first. Waiting for the pool and then processing events gives a
    // late older result its chance to arrive, so that the last check would notice an overwrite.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.model->statistics()->wordCount, 2);
}

TEST_F(DocumentViewModelTest, RightToLeftSettingAppliesToThePreview)
{
    // Set before the model is built, so the direction is in place for its first page.
    UserDefaults::standard().setValue(QStringLiteral("textDirection"), QStringLiteral("rtl"));
    Model m;
    m.model->updateContent(QStringLiteral("text"));
    m.render();
    EXPECT_TRUE(m.model->renderedHTML().contains(QStringLiteral("dir=\"rtl\"")));
}

// ---- document type -------------------------------------------------------

TEST_F(DocumentViewModelTest, TypedHTMLPageIsSuggestedAndAcceptedAtOnce)
{
    Model m;
    m.model->updateContent(QStringLiteral("<!DOCTYPE html><html><body><p>hi</p></body></html>"));
    m.render();
    // The type stays as it was although the content is plainly HTML: the model offers the other
    // type and leaves the switch to the user.
    EXPECT_EQ(m.model->documentType(), DocumentType::markdown);
    ASSERT_TRUE(m.model->suggestedDocumentType().has_value());
    EXPECT_EQ(*m.model->suggestedDocumentType(), DocumentType::html);

    m.model->overrideDocumentType(DocumentType::html);
    EXPECT_FALSE(m.model->suggestedDocumentType().has_value());
    EXPECT_TRUE(m.model->documentTypeOverridden());
    EXPECT_FALSE(m.model->hasPendingRender());
    // The page begins with the user's own text and nothing put before it. No wait is needed,
    // because an HTML document is shown without a background render.
    EXPECT_TRUE(m.model->renderedHTML().startsWith(QStringLiteral("<!DOCTYPE html><html>")));
}

TEST_F(DocumentViewModelTest, OverrideToTheSameTypeStillRendersAtOnce)
{
    Model m;
    m.model->updateContent(QStringLiteral("plain words"));
    // Markdown is already the type here. The call must still mark it as chosen and start the
    // waiting render at once, so nothing is pending afterwards and the text is parsed once.
    m.model->overrideDocumentType(DocumentType::markdown);
    EXPECT_TRUE(m.model->documentTypeOverridden());
    EXPECT_FALSE(m.model->hasPendingRender());
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));
    EXPECT_EQ(m.parser->parses, 1);
}

TEST_F(DocumentViewModelTest, OverriddenTypeSurvivesANewFile)
{
    Model m;
    m.model->updateContent(QStringLiteral("just words"));
    m.model->overrideDocumentType(DocumentType::code);
    // The extension alone would make these words Markdown; a type chosen by the user outranks it.
    // The file need not exist for this.
    m.model->setDocumentFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md")));
    EXPECT_EQ(m.model->documentType(), DocumentType::code);
}

TEST_F(DocumentViewModelTest, PlainTextDocumentIsNeverOfferedPlainText)
{
    Model m;
    m.model->setDocumentFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")));
    m.model->updateContent(QStringLiteral("just words"));
    // Asks for the detection directly, now that both the file and its text are set.
    m.model->detectDocumentType();
    EXPECT_EQ(m.model->documentType(), DocumentType::plainText);
    m.render();
    EXPECT_FALSE(m.model->suggestedDocumentType().has_value());
}

TEST_F(DocumentViewModelTest, PageFollowsTheFileExtension)
{
    struct Case
    {
        const char *file;
        const char *expected;
    };
    // One text, read three ways. Tabs separate the cells of the first, so "1,2" stays whole;
    // commas separate those of the second, so the cell is "1"; the third is no table and keeps its
    // tabs. The capitals in the first name show that the case of an extension does not matter.
    const Case cases[] = {
        {"/tmp/data.TSV", "<td style=\"background:transparent\">1,2</td>"},
        {"/tmp/data.csv", "<td style=\"background:transparent\">1</td>"},
        {"/tmp/data.txt", "<pre>a\tb\n1,2\t3</pre>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Model m;
        m.model->updateContent(QStringLiteral("a\tb\n1,2\t3"));
        m.model->setDocumentFileURL(QUrl::fromLocalFile(QString::fromLatin1(c.file)));
        // The code type is what lets the extension choose between table and plain block, and the
        // override renders at once, so the page can be checked without a wait.
        m.model->overrideDocumentType(DocumentType::code);
        EXPECT_TRUE(m.model->renderedHTML().contains(QString::fromLatin1(c.expected)));
    }
}

TEST_F(DocumentViewModelTest, PDFPreviewIsRefusedForHTMLDocuments)
{
    Model m;
    m.model->overrideDocumentType(DocumentType::html);
    // The refusal leaves the sheet closed and reports its reason through exportError.
    m.model->requestPDFPreview();
    EXPECT_FALSE(m.model->showPDFPreviewSheet());
    ASSERT_TRUE(m.model->exportError().has_value());

    m.model->overrideDocumentType(DocumentType::markdown);
    m.model->requestPDFPreview();
    EXPECT_TRUE(m.model->showPDFPreviewSheet());
}

TEST_F(DocumentViewModelTest, SuggestedFileName)
{
    Model m;
    m.model->updateContent(QStringLiteral("# Trip: Plans?"));
    EXPECT_EQ(m.model->suggestedFileName(), QStringLiteral("Trip Plans"));
    m.model->setDocumentFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/Trip: Plans?.draft.md")));
    // Once there is a file, its name is used as it stands: just the last extension goes, and the
    // colon and question mark that a title would lose are kept.
    EXPECT_EQ(m.model->suggestedFileName(), QStringLiteral("Trip: Plans?.draft"));
}

// ---- images and folder access --------------------------------------------

namespace {

// Runs the statistics step for the text, which also checks the two notices.
void countNow(Model &m, const QString &text)
{
    // A new spy for each call, attached before the edit, so a count from an earlier call cannot
    // end the wait.
    QSignalSpy counted(m.model.get(), &DocumentViewModel::statisticsChanged);
    m.model->updateContent(text);
    m.model->flushPendingStatistics();
    ASSERT_TRUE(waitUntil([&] { return counted.count() > 0; }));
}

// The tests below rely on this folder being absent, which is what makes it unreadable.
const QUrl UnreadableFolderFile = QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder/doc.md"));

} // namespace

TEST_F(DocumentViewModelTest, ImageSizeHint)
{
    struct Case
    {
        QString text;
        bool shown;
    };
    // A width with a height and a width alone both bring up the hint; an image without a size does
    // not.
    const Case cases[] = {
        {QStringLiteral("![x](a.png =300x200)"), true},
        {QStringLiteral("![x](a.png =300)"), true},
        {QStringLiteral("![x](a.png)"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Model m;
        countNow(m, c.text);
        EXPECT_EQ(m.model->showImageResizeSuggestion(), c.shown);
    }
}

TEST_F(DocumentViewModelTest, FolderNoticeForLocalImagesWithoutAccess)
{
    struct Case
    {
        QString text;
        bool shown;
    };
    // Relative paths need the document's folder, whether written in Markdown or as an HTML tag in
    // any case and with either quote. Web and data addresses do not, so they bring no notice.
    const Case cases[] = {
        {QStringLiteral("![x](images/a.png)"), true},
        {QStringLiteral("<IMG alt=\"\" SRC='pic.png'>"), true},
        {QStringLiteral("![x](https://example.com/a.png)"), false},
        {QStringLiteral("![x](data:image/png;base64,AAAA)"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Model m;
        m.model->setDocumentFileURL(UnreadableFolderFile);
        // Access is lacking in every case, so the notice depends on the text alone.
        EXPECT_FALSE(m.model->hasFolderAccess());
        countNow(m, c.text);
        EXPECT_EQ(m.model->showFolderAccessNotification(), c.shown);
    }
}

TEST_F(DocumentViewModelTest, DismissedFolderNoticeStaysAway)
{
    Model m;
    m.model->setDocumentFileURL(UnreadableFolderFile);
    countNow(m, QStringLiteral("![x](a.png)"));
    ASSERT_TRUE(m.model->showFolderAccessNotification());
    m.model->dismissFolderAccessNotification();
    // A different image, so the check runs on new text; the dismissal must outlast it.
    countNow(m, QStringLiteral("![y](b.png)"));
    EXPECT_FALSE(m.model->showFolderAccessNotification());
    EXPECT_TRUE(m.model->folderAccessNotificationDismissed());
}

TEST_F(DocumentViewModelTest, ReadableFolderNeedsNoGrant)
{
    QTemporaryDir folder;
    Model m;
    // The document itself is never created: a readable folder is enough.
    m.model->setDocumentFileURL(QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md"))));
    EXPECT_TRUE(m.model->hasFolderAccess());
    countNow(m, QStringLiteral("![x](a.png)"));
    EXPECT_FALSE(m.model->showFolderAccessNotification());
}

TEST_F(DocumentViewModelTest, GrantingAFolderHidesTheNotice)
{
    QTemporaryDir parent;
    Model m;
    m.model->setDocumentFileURL(UnreadableFolderFile);
    countNow(m, QStringLiteral("![x](a.png)"));
    ASSERT_TRUE(m.model->showFolderAccessNotification());

    // The folder granted is not the document's own. The bookmark is stored under both, which is
    // how the document gains access, as the two keys below show.
    m.model->saveFolderBookmark(parent.path());
    EXPECT_TRUE(m.model->hasFolderAccess());
    EXPECT_FALSE(m.model->showFolderAccessNotification());
    EXPECT_TRUE(UserDefaults::standard().contains(FolderAccess::bookmarkKey(parent.path())));
    EXPECT_TRUE(UserDefaults::standard().contains(FolderAccess::bookmarkKey(QStringLiteral("/nonexistent-folder"))));
    // The fixture does not remove bookmarks. Left behind, the second one would give later tests
    // access to the folder they need to be unreadable.
    UserDefaults::standard().remove(FolderAccess::bookmarkKey(parent.path()));
    UserDefaults::standard().remove(FolderAccess::bookmarkKey(QStringLiteral("/nonexistent-folder")));
}

TEST_F(DocumentViewModelTest, PastingImages)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);

    Model untitled;
    // Without a file there is no folder to put the image in, so the user is told to save first.
    const auto refused = untitled.model->savePastedImage(image);
    EXPECT_FALSE(refused.markdown.has_value());
    ASSERT_TRUE(refused.alert.has_value());
    EXPECT_EQ(refused.alert->message, QStringLiteral("Save Document First"));

    Model unreadable;
    unreadable.model->setDocumentFileURL(UnreadableFolderFile);
    const auto needsAccess = unreadable.model->savePastedImage(image);
    // Here the folder is known but cannot be used, so the result asks for access instead of giving
    // a link.
    EXPECT_TRUE(needsAccess.folderAccessRequired);
    EXPECT_FALSE(needsAccess.markdown.has_value());

    QTemporaryDir folder;
    Model saved;
    saved.model->setDocumentFileURL(QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md"))));
    const auto pasted = saved.model->savePastedImage(image);
    ASSERT_TRUE(pasted.markdown.has_value());
    // The back reference demands the same name twice: if the text is image-7.png, the path must be
    // images/image-7.png.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^!\[(image-\d+\.png)\]\(images/\1\)$)"))
                    .match(*pasted.markdown)
                    .hasMatch());
    EXPECT_FALSE(pasted.alert.has_value());
}

TEST_F(DocumentViewModelTest, UsersHTMLIsNotTheProgramsPage)
{
    Model m;
    m.model->updateContent(QStringLiteral("<p>mine</p>"));
    m.model->overrideDocumentType(DocumentType::html);
    EXPECT_FALSE(m.model->renderedHTMLIsProgramPage());
    m.model->overrideDocumentType(DocumentType::markdown);
    // Unlike the switch to HTML, the way back to Markdown goes through a background render, and
    // the flag belongs to the page shown.
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering(); }));
    EXPECT_TRUE(m.model->renderedHTMLIsProgramPage());
}

// ---- open in browser -----------------------------------------------------

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Called by its name, given as a string to setUrlHandler, so it must remain a slot with this
    // name. The class sits in a source file, which is why the moc file is included further down.
    void open(const QUrl &url) { urls << url; }
};

TEST_F(DocumentViewModelTest, HTMLDocumentOpensInBrowserUnchangedFromAPrivateFolder)
{
    UrlCatcher catcher;
    // Catches file addresses for the length of the test, so no real browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Model m;
    const QString page = QStringLiteral("<p>as <b>typed</b></p>");
    m.model->updateContent(page);
    m.model->overrideDocumentType(DocumentType::html);
    m.model->openInBrowser();
    // Removed before the checks, since a fatal one would leave the test with the handler still
    // pointing at a local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(catcher.urls.size(), 1);
    const QString path = catcher.urls.first().toLocalFile();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tallowpress_preview_[0-9A-F]{8}\\.html$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), page);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // Neither the group nor others may list the folder, and others may not enter it.
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    // The page has a folder of its own, so the whole folder can go.
    QDir(folder.absoluteFilePath()).removeRecursively();
}

TEST_F(DocumentViewModelTest, MarkdownOpensInBrowserLeftToRight)
{
    UserDefaults::standard().setValue(QStringLiteral("textDirection"), QStringLiteral("rtl"));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Model m;
    m.model->updateContent(QStringLiteral("# Heading"));
    m.model->openInBrowser();
    // Markdown is rendered in the background before the browser is asked, so the address arrives
    // later than it does for HTML.
    ASSERT_TRUE(waitUntil([&] { return !catcher.urls.isEmpty(); }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    const QString path = catcher.urls.first().toLocalFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("Heading")));
    // The stored direction is right to left and changes the preview, but the page written for the
    // browser does not carry it.
    EXPECT_FALSE(written.contains(QStringLiteral("dir=\"rtl\"")));
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

#include "DocumentViewModelTest.moc"

TEST_F(DocumentViewModelTest, RenderSupersededWhileWaitingForTheThreadDoesNotRun)
{
    // A page for the browser holds the render thread, so the preview's render
    // waits behind it; by the time it gets the thread the text is gone and it
    // must not parse at all.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Model m;
    m.model->updateContent(QStringLiteral("# text"));
    m.render();
    m.parser->gated = true;
    m.model->openInBrowser();
    // The second parse is the browser's page, now holding the render thread at the gate.
    ASSERT_TRUE(waitUntil([&] { return m.parser->parses == 2; }));

    m.model->updateContent(QStringLiteral("# newer"));
    m.model->flushPendingRender();
    m.model->updateContent(QString()); // the start page, at once
    // Just one permit, for the browser's page. If the outdated render did reach the parser, it
    // would raise the count to 3 and stay at the gate.
    m.parser->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !m.model->isRendering() && !catcher.urls.isEmpty(); }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    EXPECT_EQ(m.parser->parses, 2);
    EXPECT_EQ(m.model->renderedHTML(),
              StartPage::generateStartPageHTML(m.model->selectedTheme(),
                                               RecentDocuments(UserDefaults::standard()).openablePaths()));
    QDir(QFileInfo(catcher.urls.first().toLocalFile()).absolutePath()).removeRecursively();
}

// A document too large for the preview to follow every edit shows the text
// as of the last refresh and says so; a refresh (↻, a save) catches up. A
// smaller one follows its edits as before.
TEST_F(DocumentViewModelTest, ALargeDocumentsPreviewWaitsForARefresh)
{
    for (const bool large : {true, false}) {
        Model m;
        // The large text lies 1024 characters above the limit before its heading and ending are
        // added; the small one has 65536 letters.
        const qsizetype size = large ? DocumentViewModel::defaultLivePreviewLimit + 1024 : 64 * 1024;
        QString editorText = QStringLiteral("# Large\n\n") + QString(size, u'a') + QStringLiteral("\n\nEnd");
        m.model->setContentSource([&] { return editorText; });
        m.model->updateContent(editorText);
        m.render();
        ASSERT_TRUE(waitUntil([&] { return m.model->renderedHTML().contains(QStringLiteral(">End<")); }, 60000));
        EXPECT_EQ(m.model->livePreviewPaused(), large);

        editorText += QStringLiteral(" typed");
        m.model->contentDidChange();
        EXPECT_EQ(m.model->hasPendingRender(), !large) << large;
        // For the large document there is nothing to flush, so this returns with the old page
        // still shown.
        m.render();
        EXPECT_EQ(m.model->renderedHTML().contains(QStringLiteral("End typed")), !large) << large;

        // The small document already shows the edit, so its wait can end at once; for the large
        // one this refresh is what brings the edit in.
        m.model->refreshPreview();
        ASSERT_TRUE(waitUntil([&] { return m.model->renderedHTML().contains(QStringLiteral("End typed")); }, 60000))
            << large;
    }
}
