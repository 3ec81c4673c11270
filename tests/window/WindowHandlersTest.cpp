// The window's notification handlers and voice capture, across two windows.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/TemplateContent.h"
#include "voice/VoiceRecorder.h"
#include "voice/VoiceText.h"
#include "window/MainWindowView.h"
#include "window/RecordingCapsule.h"
#include "window/VoiceCapture.h"
#include "window/NoticeViews.h"
#include "window/SideColumnController.h"
#include "window/WindowState.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <QLabel>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Republishes the recorder's setters, so a test can put it into a recording or transcribing state
// without any sound being captured.
class DrivenRecorder : public VoiceRecorder
{
public:
    using VoiceRecorder::setDuration;
    using VoiceRecorder::setIsRecording;
    using VoiceRecorder::setIsTranscribing;
};

// A window holding exactly this text still counts as blank for a template; one more character
// makes it the user's own.
const QString welcome = QStringLiteral("# Welcome to tallowPress\n\nStart writing your markdown document here.");

// Waits for the editor's coordinator because the helpers below dereference it without a check. The
// wait uses EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<MainWindowView> window(const QString &text)
{
    auto view = std::make_unique<MainWindowView>(MainWindowView::Document{{}, text}, WindowSettings{});
    view->resize(1000, 700);
    view->show();
    EXPECT_TRUE(waitUntil([&] { return view->editorCoordinator() != nullptr; }));
    return view;
}

// Activation is up to the window system and may come later, hence the wait. A failed ASSERT here
// leaves only this helper; the calling test runs on.
void makeKey(MainWindowView &view)
{
    view.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return view.isActiveWindow(); }));
}

// Both arguments are absolute positions, not a start and a length. The caret ends at `to`, and
// equal values give a bare caret.
void select(MainWindowView &view, int from, int to)
{
    QTextCursor cursor = view.editorCoordinator()->textView()->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    view.editorCoordinator()->textView()->setTextCursor(cursor);
}

// Goes through the shared center, so it reaches the handlers of all open windows, and each window
// has to decide whether it is meant.
void post(const QString &name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().post(name, object);
}

} // namespace

TEST(WindowHandlersTest, OnlyTheKeyWindowActsAndWrongPayloadsAreIgnored)
{
    auto background = window(QStringLiteral("background text"));
    auto key = window(QStringLiteral("key text"));
    makeKey(*key);
    select(*key, 0, 3);
    // The background window gets a selection as well, so it would have something to act on if it
    // wrongly answered.
    select(*background, 0, 3);

    // The selected "key" is what a transcript replaces, giving "KEY text". The number 42 is no
    // text, the segment finds the recorder not recording, and the template finds a window that is
    // not blank, so those three change nothing.
    struct Row
    {
        const char *name;
        QString notification;
        QVariant payload;
        QString keyText;  // the key window's text afterwards
        bool quickActions; // the key window's popover
    } rows[] = {
        {"quick actions with a selection", Notifications::showAIQuickActions, {}, "key text", true},
        {"transcript as text", Notifications::voiceTranscriptionComplete, QStringLiteral("KEY"), "KEY text", false},
        {"transcript of the wrong type", Notifications::voiceTranscriptionComplete, QVariant(42), "key text", false},
        {"segment while not recording", Notifications::liveDictationSegment, QStringLiteral("SEG"), "key text", false},
        {"template text into a window with text", Notifications::applyTemplateContent, QStringLiteral("# T"),
         "key text", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same text and selection, whatever the row before did. The
        // selection is made afterwards because setPlainText drops it.
        key->editorCoordinator()->textView()->setPlainText(QStringLiteral("key text"));
        select(*key, 0, 3);
        key->state()->setShowAIQuickActions(false);
        post(row.notification, row.payload);
        EXPECT_EQ(key->text(), row.keyText);
        EXPECT_EQ(key->state()->showAIQuickActions(), row.quickActions);
        EXPECT_EQ(background->text(), QStringLiteral("background text"));
        EXPECT_FALSE(background->state()->showAIQuickActions());
    }

    // No selection: no popover.
    key->state()->setShowAIQuickActions(false);
    select(*key, 2, 2);
    post(Notifications::showAIQuickActions);
    EXPECT_FALSE(key->state()->showAIQuickActions());

    // The voice-note switch reaches only the key window's recorder.
    key->voiceRecorder()->setCurrentMode(VoiceRecordingMode::liveDictation);
    // Both recorders start in a mode other than the expected one, so a switch that reached the
    // wrong window would show.
    background->voiceRecorder()->setCurrentMode(VoiceRecordingMode::liveDictation);
    post(Notifications::recordVoiceNote);
    EXPECT_EQ(key->voiceRecorder()->currentMode(), VoiceRecordingMode::voiceNote);
    EXPECT_EQ(background->voiceRecorder()->currentMode(), VoiceRecordingMode::liveDictation);
    EXPECT_FALSE(key->voiceRecorder()->isRecording()); // no audio capture yet: the start refuses
}

TEST(WindowHandlersTest, TemplateTextGoesOnlyToItsOwnBlankDocument)
{
    // Of the three windows, two are empty and the target holds the welcome text. Every one of them
    // could take a template, so only the tag or being the key window decides.
    auto blankOther = window(QString());
    auto target = window(welcome);
    auto key = window(QString());
    makeKey(*key);

    post(Notifications::applyTemplateContent, QVariant::fromValue(TemplateContent{QStringLiteral("# Plan"), target.get()}));
    EXPECT_EQ(target->text(), QStringLiteral("# Plan"));
    // The template's text counts as an edit, so the window is marked as unsaved.
    EXPECT_TRUE(target->state()->hasUnsavedChanges());
    EXPECT_EQ(blankOther->text(), QString());
    EXPECT_EQ(key->text(), QString());

    // Untagged text: the key window, under the same rule.
    post(Notifications::applyTemplateContent, QStringLiteral("# Generated"));
    // An untagged template lands here because the key window is empty; a key window with text of
    // its own refuses it.
    EXPECT_EQ(key->text(), QStringLiteral("# Generated"));
    EXPECT_EQ(blankOther->text(), QString());

    // One extra space and the welcome text is the user's own.
    auto edited = window(welcome + QLatin1Char(' '));
    post(Notifications::applyTemplateContent, QVariant::fromValue(TemplateContent{QStringLiteral("# X"), edited.get()}));
    EXPECT_EQ(edited->text(), welcome + QLatin1Char(' '));
    for (auto *view : {blankOther.get(), target.get(), key.get(), edited.get()})
        view->state()->setHasUnsavedChanges(false);
}

TEST(WindowHandlersTest, RecorderTextGoesToTheRecordersWindow)
{
    auto recording = window(QStringLiteral("recording window"));
    auto key = window(QStringLiteral("key window"));
    makeKey(*key);
    DrivenRecorder recorder;
    // The callback tells the capture whether its window is the key one. It answers false, so only
    // the recorder's tag can let text in.
    VoiceCapture capture(recorder, *recording->state(), [] { return false; });
    recording->editorCoordinator()->textView()->moveCursor(QTextCursor::End);

    // A transcript tagged with the background window's recorder lands there.
    capture.handleVoiceTranscriptionComplete(QVariant::fromValue(VoiceText{QStringLiteral("Note"), &recorder}));
    // A transcript is a block of its own, so a blank line is put between it and the line the caret
    // was on.
    const QString landed = QStringLiteral("recording window\n\nNote");
    EXPECT_EQ(recording->text(), landed);
    // Another recorder's text is not this window's.
    DrivenRecorder other;
    capture.handleVoiceTranscriptionComplete(QVariant::fromValue(VoiceText{QStringLiteral("X"), &other}));
    // Untagged text goes only to the key window.
    capture.handleVoiceTranscriptionComplete(QStringLiteral("Y"));
    EXPECT_EQ(recording->text(), landed);

    // Segments only while recording.
    capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{QStringLiteral(" Said"), &recorder}));
    // The tag is right, but the recorder is not recording yet, so the segment is dropped.
    // Transcripts have no such condition: the one above landed in the same state.
    EXPECT_EQ(recording->text(), landed);
    recorder.setIsRecording(true);
    capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{QStringLiteral(" Said"), &recorder}));
    // A segment carries on the line at the caret, joined by its own leading space, where a
    // transcript would have started a new block.
    EXPECT_EQ(recording->text(), landed + QStringLiteral(" Said"));
    EXPECT_EQ(key->text(), QStringLiteral("key window"));
    recording->state()->setHasUnsavedChanges(false);
}

TEST(WindowHandlersTest, VoiceTextGoesOnLinesOfItsOwnAndADictationMakesOneParagraph)
{
    const QString voiceNote = QStringLiteral("**Voice Note 1**\n![[audio/Voice Note 1.m4a]]");
    // Ends in a quote and a line feed. Words dictated straight below would be read as part of that
    // quote, so a blank line has to come between.
    const QString transcript = voiceNote + QStringLiteral("\n\n> Heard words.\n");
    // A case without segments also checks that undo gives the note back.
    struct Case {
        const char *what;
        QString note;
        int caret;
        QString transcript;
        QStringList segments; // dictated after it
        QString expected;
    };
    // Caret 11 is the end of "MIT License". Caret 12 is just before "Outro", after the space; the
    // split drops that space, so the first part ends in "text." with nothing behind it. Two
    // segments make the one paragraph "One two.", not two.
    const Case cases[] = {
        {"a voice note after the last line", QStringLiteral("MIT License"), 11, voiceNote, {},
         QStringLiteral("MIT License\n\n") + voiceNote},
        {"a transcript inside a line, then dictation", QStringLiteral("Intro text. Outro text."), 12, transcript,
         {QStringLiteral(" One"), QStringLiteral(" two.")},
         QStringLiteral("Intro text.\n\n") + voiceNote
             + QStringLiteral("\n\n> Heard words.\n\nOne two.\n\nOutro text.")},
        {"a transcript at the end, then dictation", QStringLiteral("MIT License"), 11, transcript,
         {QStringLiteral(" One"), QStringLiteral(" two.")},
         QStringLiteral("MIT License\n\n") + transcript + QStringLiteral("\nOne two.\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto view = window(c.note);
        DrivenRecorder recorder;
        VoiceCapture capture(recorder, *view->state(), [] { return true; });
        select(*view, c.caret, c.caret);
        capture.handleVoiceTranscriptionComplete(QVariant::fromValue(VoiceText{c.transcript, &recorder}));
        // Switched on only now: the transcript is taken without it, while segments would be
        // dropped.
        recorder.setIsRecording(true);
        for (const QString &segment : c.segments)
            capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{segment, &recorder}));
        EXPECT_EQ(view->text(), c.expected);
        view->editorCoordinator()->undoAIInsertion();
        // With nothing dictated afterwards the transcript is the last insertion, and undoing it
        // also takes out the blank lines added around it.
        if (c.segments.isEmpty()) {
            EXPECT_EQ(view->text(), c.note);
        }
        view->state()->setHasUnsavedChanges(false);
    }
}

TEST(WindowHandlersTest, DictationBeginsALineWithoutASpace)
{
    auto view = window(QString());
    DrivenRecorder recorder;
    VoiceCapture capture(recorder, *view->state(), [] { return true; });
    recorder.setIsRecording(true);
    // Tags each segment with the recorder of this capture; text tagged with another recorder would
    // be ignored.
    const auto dictate = [&](const QString &segment) {
        capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{segment, &recorder}));
    };
    HighlightingTextView *text = view->editorCoordinator()->textView();
    dictate(QStringLiteral(" Hello")); // the document's start
    EXPECT_EQ(view->text(), QStringLiteral("Hello"));
    // The caret is placed explicitly, so the check does not rest on where the insertion before
    // left it.
    text->moveCursor(QTextCursor::End);
    dictate(QStringLiteral(" there")); // after words: joined by its space
    EXPECT_EQ(view->text(), QStringLiteral("Hello there"));
    text->moveCursor(QTextCursor::End);
    // Leaves the caret on an empty line right below "Hello there". Words typed there would still
    // belong to that paragraph in Markdown, so the dictation adds a blank line first.
    text->insertPlainText(QStringLiteral("\n"));
    dictate(QStringLiteral(" Next")); // an empty line: a paragraph of its own
    EXPECT_EQ(view->text(), QStringLiteral("Hello there\n\nNext\n"));
    view->state()->setHasUnsavedChanges(false);
}

TEST(WindowHandlersTest, AnEmptyDictationResultKeepsTheSelection)
{
    auto view = window(QStringLiteral("keep this selection"));
    DrivenRecorder recorder;
    VoiceCapture capture(recorder, *view->state(), [] { return true; });
    recorder.setCurrentMode(VoiceRecordingMode::liveDictation);
    recorder.setIsRecording(true);
    // Positions 5 to 9 cover "this". Dictated words would replace the selection, so stopping
    // without any must not replace it with nothing.
    select(*view, 5, 9);
    capture.stopVoiceRecording();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(view->text(), QStringLiteral("keep this selection"));
    EXPECT_EQ(view->editorCoordinator()->textView()->textCursor().selectedText(), QStringLiteral("this"));
}

TEST(WindowHandlersTest, CapsuleShowsTheStatusOrTheTranscription)
{
    // Recorder, state and capture are enough here: the capsule takes all it shows from the
    // capture, with no window or editor.
    DrivenRecorder recorder;
    WindowState state;
    VoiceCapture capture(recorder, state, [] { return true; });
    recorder.setIsRecording(true);
    recorder.setDuration(65);
    RecordingCapsule capsule(capture);
    // The capsule has to be shown before the button is checked, since isVisible() is false for a
    // child of a hidden widget.
    capsule.show();
    // 65 seconds are one minute and 5, with the seconds padded to two digits.
    EXPECT_EQ(capsule.statusLabel()->text(), QStringLiteral("1:05"));
    EXPECT_TRUE(capsule.stopButton()->isVisible());
    // The label has to follow the recorder's change while the capsule stays open.
    recorder.setDuration(66);
    EXPECT_EQ(capsule.statusLabel()->text(), QStringLiteral("1:06"));
    // Pictures are saved only if this variable is set. The folder must exist already, because
    // saving a pixmap does not create it.
    const QByteArray folder = qgetenv("TP_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        capsule.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/capsule-recording.png"));
    // The click goes through the capture to the recorder, so this checks the whole way from button
    // to stopped recording.
    capsule.stopButton()->click();
    EXPECT_FALSE(recorder.isRecording());

    recorder.setCurrentMode(VoiceRecordingMode::voiceNoteTranscribe);
    // While transcribing there is nothing left to stop, so the text takes the place of the
    // duration and the button goes.
    recorder.setIsTranscribing(true);
    EXPECT_EQ(capsule.statusLabel()->text(), QStringLiteral("Transcribing..."));
    EXPECT_FALSE(capsule.stopButton()->isVisible());
    if (!folder.isEmpty())
        capsule.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/capsule.png"));
}

// Dictation is typed at the caret, into the sentence there; it starts a
// paragraph of its own where typed words would join a quote, a list item, a
// code block or, on a line of no words, the paragraphs around it.
TEST(WindowHandlersTest, DictationIsTypedAtTheCaretUnlessItWouldJoinAQuoteAListOrCode)
{
    // The selection is a location and a length, so {8, 0} is a bare caret and {5, 4} covers
    // "this".
    struct Case {
        const char *what;
        QString note;
        TextRange selection;
        QStringList segments;
        QString expected;
    };
    const QString sentence = QStringLiteral("I think we should go.");
    // Spaces are fitted to the caret. At 8, after the space, the segment's leading space is
    // dropped and one is added before "we"; at 7, before the space, the leading space is kept and
    // none is added. A caret inside a quote's words stays in the quote, but at its end (9 in ">
    // Quoted.") the words go below it. From a code line they go behind the closing fence, so the
    // code is never split.
    const Case cases[] = {
        {"inside a sentence", sentence, {8, 0}, {QStringLiteral(" go forward ten meters")},
         QStringLiteral("I think go forward ten meters we should go.")},
        {"inside a sentence, in two segments", sentence, {8, 0},
         {QStringLiteral(" go forward"), QStringLiteral(" ten meters")},
         QStringLiteral("I think go forward ten meters we should go.")},
        {"before a space", sentence, {7, 0}, {QStringLiteral(" surely")},
         QStringLiteral("I think surely we should go.")},
        {"at the end of a sentence", sentence, {21, 0}, {QStringLiteral(" Then stop.")},
         QStringLiteral("I think we should go. Then stop.")},
        {"in place of a selection", QStringLiteral("keep this selection"), {5, 4}, {QStringLiteral(" that")},
         QStringLiteral("keep that selection")},
        {"inside a quote's words", QStringLiteral("> We go now."), {5, 0}, {QStringLiteral(" all")},
         QStringLiteral("> We all go now.")},
        {"at the end of a quote", QStringLiteral("> Quoted.\n\nNext."), {9, 0}, {QStringLiteral(" Said")},
         QStringLiteral("> Quoted.\n\nSaid\n\nNext.")},
        {"on the empty line below a quote", QStringLiteral("> Quoted.\n"), {10, 0},
         {QStringLiteral(" Said"), QStringLiteral(" more")}, QStringLiteral("> Quoted.\n\nSaid more\n")},
        {"on the empty line below a list item", QStringLiteral("- item\n"), {7, 0}, {QStringLiteral(" Said")},
         QStringLiteral("- item\n\nSaid\n")},
        {"after a list marker", QStringLiteral("1. "), {3, 0}, {QStringLiteral(" Said")},
         QStringLiteral("1.\n\nSaid")},
        {"at the end of the last line inside a code fence", QStringLiteral("```\ncode\n```"), {8, 0},
         {QStringLiteral(" Said"), QStringLiteral(" more")}, QStringLiteral("```\ncode\n```\n\nSaid more")},
        {"inside a code line", QStringLiteral("```sh\nmake all\n```\nDone."), {10, 0}, {QStringLiteral(" Said")},
         QStringLiteral("```sh\nmake all\n```\n\nSaid\n\nDone.")},
        {"on an empty line between paragraphs", QStringLiteral("One.\n\n\nTwo."), {5, 0},
         {QStringLiteral(" Said")}, QStringLiteral("One.\n\nSaid\n\nTwo.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto view = window(c.note);
        DrivenRecorder recorder;
        VoiceCapture capture(recorder, *view->state(), [] { return true; });
        // The helper wants absolute positions, so the range's end is passed: {5, 4} selects from 5
        // to 9.
        select(*view, c.selection.location, c.selection.end());
        // The caret is not touched between segments. The second one has to follow the first by
        // itself, even where the first was moved out of a fence or a quote.
        recorder.setIsRecording(true);
        for (const QString &segment : c.segments)
            capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{segment, &recorder}));
        EXPECT_EQ(view->text(), c.expected);
        view->state()->setHasUnsavedChanges(false);
    }
}

// Dictation reads the note's blocks as the preview's parser does: words go
// after code of every kind (a quoted fence of ">>>" prompts, a fence in an
// item indented with a tab, indented code), raw HTML and link definitions,
// and into a sentence that only looks like it follows an open fence.
TEST(WindowHandlersTest, DictationGoesWhereTheParserSeesTheBlocks)
{
    // The expected text is written out in full, so a changed line feed, marker or indent elsewhere
    // in the note fails too.
    struct Case {
        const char *what;
        QString note;
        // The caret stands where "^" is.
        QString expected;
    };
    // In the <pre> case the fence line is raw HTML and opens nothing, so the sentence below is
    // still a sentence. The new paragraph stays in the container of the code it leaves: behind ">"
    // for the quoted fence, and indented by three spaces, the width of "1. ", for the list item. A
    // fence never closed is closed first, or the words would become code.
    const Case cases[] = {
        {"inside a sentence below a <pre> holding a fence line",
         QStringLiteral("<pre>\n```\nraw text\n</pre>\n\nI think ^we should go.\n"),
         QStringLiteral("<pre>\n```\nraw text\n</pre>\n\nI think said words we should go.\n")},
        {"inside a code line of a quoted fence of prompts", QStringLiteral("> ```py\n> >>> x^ = 1\n> ```\n\nEnd.\n"),
         QStringLiteral("> ```py\n> >>> x = 1\n> ```\n>\n> said words\n\nEnd.\n")},
        {"inside a code line of a fence in an item indented with a tab",
         QStringLiteral("1. Install:\n\t```sh\n\tapt^ install foo\n\t```\n2. Next\n"),
         QStringLiteral("1. Install:\n\t```sh\n\tapt install foo\n\t```\n\n   said words\n\n2. Next\n")},
        {"inside indented code", QStringLiteral("Intro.\n\n    code^ line\n\nAfter.\n"),
         QStringLiteral("Intro.\n\n    code line\n\nsaid words\n\nAfter.\n")},
        {"inside a comment", QStringLiteral("<!-- a\nnote^ here -->\n\nAfter.\n"),
         QStringLiteral("<!-- a\nnote here -->\n\nsaid words\n\nAfter.\n")},
        {"inside a link definition", QStringLiteral("See [x][r].\n\n[r]: https://example.com/pa^ge\n\nEnd.\n"),
         QStringLiteral("See [x][r].\n\n[r]: https://example.com/page\n\nsaid words\n\nEnd.\n")},
        {"after the last line feed of a fence never closed", QStringLiteral("Intro.\n\n```\ncode\n^"),
         QStringLiteral("Intro.\n\n```\ncode\n```\n\nsaid words\n")},
        {"on the empty line below a closed fence", QStringLiteral("```\ncode\n```\n^"),
         QStringLiteral("```\ncode\n```\n\nsaid words\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString note = c.note;
        // The marker's index is the caret's position once the marker is removed, as nothing before
        // it moves.
        const int caret = int(note.indexOf(QLatin1Char('^')));
        note.remove(caret, 1);
        auto view = window(note);
        DrivenRecorder recorder;
        VoiceCapture capture(recorder, *view->state(), [] { return true; });
        select(*view, caret, caret);
        recorder.setIsRecording(true);
        // Two segments in every case, so each also checks that the second joins the first as "said
        // words" and does not start a block of its own.
        for (const QString &segment : {QStringLiteral(" said"), QStringLiteral(" words")})
            capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{segment, &recorder}));
        EXPECT_EQ(view->text(), c.expected);
        view->state()->setHasUnsavedChanges(false);
    }
}

namespace {

// Stands for the vault sidebar: the window asks it by name to open a vault.
class FakeVaultSidebar : public QLabel
{
    Q_OBJECT

public:
    FakeVaultSidebar()
        : QLabel(QStringLiteral("vault sidebar"))
    {
    }
    // Counted rather than flagged, so a request sent twice would show.
    int openRequests = 0;
    // Q_INVOKABLE puts the method where a lookup by name can find it. The compiler does not check
    // that name: after a rename the code still builds, but the count stays at 0.
    Q_INVOKABLE void openVaultFolder() { ++openRequests; }
};

} // namespace

TEST(WindowHandlersTest, AVoiceNoteWithoutAVaultSaysWhyAndOffersToOpenOne)
{
    // The manager is shared by the whole process, so a vault left open elsewhere would keep the
    // offer from appearing.
    VaultManager::shared().closeVault();
    // Both kinds of voice note need a vault, so both must be refused in the same way.
    for (const VoiceRecordingMode mode : {VoiceRecordingMode::voiceNote, VoiceRecordingMode::voiceNoteTranscribe}) {
        auto view = window(QStringLiteral("text"));
        auto *sidebar = new FakeVaultSidebar;
        view->setVaultSidebar(sidebar);
        view->state()->onRecordVoice()(mode);
        // The refusal takes effect at once; only the banner is waited for.
        EXPECT_FALSE(view->voiceRecorder()->isRecording());
        NotificationBanner *banner = nullptr;
        // Looks the banner up anew on each try, since it may not exist yet. The last result stays
        // in `banner` for the checks below, and ASSERT ends the test before a null one is used.
        ASSERT_TRUE(waitUntil([&] {
            banner = view->findChild<NotificationBanner *>(QStringLiteral("vaultOfferBanner"));
            return banner && banner->isVisible();
        }));
        EXPECT_EQ(banner->message(), VoiceCapture::needsVaultMessage);
        ASSERT_TRUE(banner->actionButton());
        EXPECT_EQ(banner->actionButton()->text(), QStringLiteral("Open Vault…"));
        QTest::mouseClick(banner->actionButton(), Qt::LeftButton);
        EXPECT_EQ(sidebar->openRequests, 1);
        // The click also brings the files tab and the side column into view, so the vault that is
        // opened can be seen.
        EXPECT_EQ(view->state()->activeSidebarTabRaw(), QStringLiteral("files"));
        EXPECT_TRUE(view->sideColumn()->isSideColumnVisible());
        // The banner leaves the window after its button is used, maybe only once events have run.
        // The `banner` pointer must not be used after the click, so the lookup is by name again.
        EXPECT_TRUE(waitUntil([&] { return !view->findChild<NotificationBanner *>(QStringLiteral("vaultOfferBanner")); }));
    }
}

#include "WindowHandlersTest.moc"
