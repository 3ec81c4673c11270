// What comes into the note while an AI answer streams into it, from every
// source, in every phase of the answer, at every kind of place: each source's
// words land at the source's own place, the answer stays whole, the rest of
// the note stays as it was, and Undo and Redo step through whole notes. The
// sources come as the window's voice capture hands them on, the answer as
// the chat writes it.
#include "ai/engine/ChatEditor.h"
#include "document/MarkdownParser.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "vault/VaultManager.h"
#include "voice/VoiceRecorder.h"
#include "voice/VoiceText.h"
#include "window/EditorChatLink.h"
#include "window/VoiceCapture.h"
#include "window/WindowState.h"

#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {


// The blocks of a parsed note in order, each as "path kind: text", the path
// naming the quotes, lists and items around it ("quote1/list1.item2/"), so
// that a list split in two or a paragraph gone into code shows.
void outlineOf(const MarkdownNodes &nodes, const QString &path, QStringList &outline)
{
    int quotes = 0;
    int lists = 0;
    for (const MarkdownNode &node : nodes) {
        switch (node.kind) {
        case MarkdownNode::Kind::paragraph:
            outline << path + QStringLiteral("paragraph: ") + node.plainText();
            break;
        case MarkdownNode::Kind::codeBlock:
            outline << path + QStringLiteral("code: ") + node.text;
            break;
        case MarkdownNode::Kind::blockquote:
            outlineOf(node.content, path + QStringLiteral("quote%1/").arg(++quotes), outline);
            break;
        case MarkdownNode::Kind::unorderedList:
        case MarkdownNode::Kind::orderedList: {
            ++lists;
            int item = 0;
            for (const MarkdownNodes &content : node.items)
                outlineOf(content, path + QStringLiteral("list%1.item%2/").arg(lists).arg(++item), outline);
            break;
        }
        default:
            outline << path + QStringLiteral("other: ") + node.plainText();
            break;
        }
    }
}

QStringList outline(const QString &note)
{
    QStringList result;
    outlineOf(MarkdownParser().parse(note).nodes, QString(), result);
    return result;
}

enum class Source { dictationAtTheAnswersCaret, dictationElsewhere, voiceNoteStartedBefore, voiceNoteStartedDuring,
                    typedKeys, undoPillsUndo };
// When the source's text comes, by the answer: asked for, before its first
// piece; in its text; inside its fence; just after its end.
enum class Phase { beforeFirstPiece, inText, inFence, afterEnd };

struct PlaceCase
{
    const char *what;
    // The note with "^" where the answer is asked for.
    QString note;
    // The quotes and items holding the answer's blocks.
    QString path;
};

const PlaceCase places[] = {
    {"a paragraph's end", QStringLiteral("Intro words.\n\nMiddle words.^\n\nOutro words.\n"), QString()},
    {"a list item", QStringLiteral("Intro words.\n\n- First item.\n- Second item.^\n- Third item.\n\nOutro words.\n"),
     QStringLiteral("list1.item2/")},
    {"a quote", QStringLiteral("Intro words.\n\n> Quoted words.^\n>\n> More quoted.\n\nOutro words.\n"),
     QStringLiteral("quote1/")},
    {"the > line between two items",
     QStringLiteral("Intro words.\n\n> - First item.\n>^\n> - Second item.\n\nOutro words.\n"),
     QStringLiteral("quote1/list1.item1/")},
    {"an empty line between paragraphs", QStringLiteral("Intro words.\n\nMiddle words.\n^\nOutro words.\n"), QString()},
};

const char *const sourceNames[] = {"dictation at the answer's caret", "dictation elsewhere", "a voice note started before",
                                   "a voice note started during", "typed keys", "an undo pill's Undo"};
const char *const phaseNames[] = {"before its first piece", "in its text", "inside its fence", "just after its end"};

const QStringList answerPieces = {QStringLiteral("Run this"), QStringLiteral(" now:\n\n```sh\nmake all\n"),
                                  QStringLiteral("```\n")};
const QString answerParagraph = QStringLiteral("paragraph: Run this now:");
const QString answerCode = QStringLiteral("code: make all\n");
const QStringList phrases = {QStringLiteral(" go forward"), QStringLiteral(" ten meters"), QStringLiteral(" then stop"),
                             QStringLiteral(" and wait")};
const QString voiceNote = QStringLiteral("**Voice 1**");

class DrivenRecorder : public VoiceRecorder
{
public:
    using VoiceRecorder::setIsRecording;
};

// A vault whose audio folder cannot be made: a voice note's recording
// starts nowhere, and its text is handed on as a transcribed note's is.
struct VaultWithoutAudio
{
    QTemporaryDir folder;
    VaultWithoutAudio()
    {
        QFile blocker(folder.filePath(QStringLiteral("audio")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        VaultManager::shared().openVault(QUrl::fromLocalFile(folder.path()));
    }
    ~VaultWithoutAudio() { VaultManager::shared().closeVault(); }
};

// One run: a note in an editor of a window, the answer asked for at the
// place, the source acting in its phase.
struct AnswerRun
{
    MarkdownEditorView editor{MarkdownEditorView::Configuration{}, {}};
    MarkdownEditorCoordinator &coordinator;
    HighlightingTextView &view;
    WindowState state;
    DrivenRecorder recorder;
    VoiceCapture capture{recorder, state, [] { return true; }};
    Source source;
    Phase phase;
    // Words that came in while the answer streamed, which its Undo takes too.
    QStringList inAnswersStep;
    // The note just before the keys typed after the answer.
    std::optional<QString> beforeTyping;

    AnswerRun(const QString &note, Source source, Phase phase)
        : coordinator(*editor.coordinator())
        , view(*editor.textView())
        , source(source)
        , phase(phase)
    {
        editor.setContent(note);
        state.setEditorCoordinator(&coordinator);
    }

    QString text() const { return view.documentText(); }

    // Live Dictation, started at the caret. It hears nothing itself: the
    // test hands its phrases on as the recognizer would.
    void startDictation()
    {
        // A locale it does not understand keeps the microphone shut.
        const QLocale locale;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        capture.toggle(VoiceRecordingMode::liveDictation);
        QLocale::setDefault(locale);
        recorder.setIsRecording(true);
    }
    void dictate(const QString &phrase)
    {
        capture.handleLiveDictationSegment(QVariant::fromValue(VoiceText{phrase, &recorder}));
    }
    void startVoiceNote() { capture.toggle(VoiceRecordingMode::voiceNoteTranscribe); }
    void stopVoiceNote()
    {
        capture.stopVoiceRecording();
        capture.handleVoiceTranscriptionComplete(QVariant::fromValue(VoiceText{voiceNote, &recorder}));
    }

    void act(Phase now, bool streaming)
    {
        const bool meanwhile = streaming && now > Phase::beforeFirstPiece;
        switch (source) {
        case Source::dictationAtTheAnswersCaret:
        case Source::dictationElsewhere:
            // A phrase in the phase and one in each phase after it.
            if (now >= phase) {
                dictate(phrases.at(int(now)));
                if (meanwhile)
                    inAnswersStep << phrases.at(int(now)).trimmed();
            }
            if (now == Phase::afterEnd)
                capture.stopVoiceRecording();
            break;
        case Source::voiceNoteStartedBefore:
            if (now == phase) {
                stopVoiceNote();
                if (meanwhile)
                    inAnswersStep << QStringLiteral("Voice 1");
            }
            break;
        case Source::voiceNoteStartedDuring:
            if (now == phase)
                startVoiceNote();
            // Stopped in the next phase, or at once just after the end.
            if (now == std::min(Phase(int(phase) + 1), Phase::afterEnd)) {
                stopVoiceNote();
                if (meanwhile)
                    inAnswersStep << QStringLiteral("Voice 1");
            }
            break;
        case Source::typedKeys:
            if (now == phase) {
                if (!streaming)
                    beforeTyping = text();
                QTest::keyClicks(&view, QStringLiteral("typed words"));
            }
            break;
        case Source::undoPillsUndo:
            if (now != phase)
                break;
            // Words dictated elsewhere while it streams, taken back by their
            // pill; after it, the answer's own pill.
            if (streaming) {
                dictate(QStringLiteral(" said words"));
                capture.stopVoiceRecording();
            }
            coordinator.undoAIInsertion();
            break;
        }
    }
};

// The outline of a note with what the sources and the answer added taken
// out again, for comparing with the note's outline before.
QStringList withoutWhatCameIn(const QStringList &lines, const QString &dictated)
{
    QStringList kept;
    for (QString line : lines) {
        if (line.endsWith(answerParagraph) || line.endsWith(answerCode)
            || line.endsWith(QStringLiteral("paragraph: Voice 1")) || line.endsWith(QStringLiteral("paragraph: typed words"))
            || (!dictated.isEmpty() && line.endsWith(QStringLiteral("paragraph: ") + dictated)))
            continue;
        if (!dictated.isEmpty() && line.endsWith(QLatin1Char(' ') + dictated))
            line.chop(dictated.size() + 1);
        kept << line;
    }
    return kept;
}

qsizetype indexEndingWith(const QStringList &lines, const QString &end)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).endsWith(end))
            return i;
    }
    return -1;
}

// One row: the answer asked for at `place`'s caret in `note`, `source`
// acting in `phase`.
void checkRow(const PlaceCase &place, const QString &note, int caret, Source source, Phase phase)
{
    const QStringList before = outline(note);
    const int introEnd = int(note.indexOf(QStringLiteral("Intro words."))) + 12;
    const int outroEnd = int(note.indexOf(QStringLiteral("Outro words."))) + 12;
    AnswerRun run(note, source, phase);
    MarkdownEditorCoordinator &coordinator = run.coordinator;
    // The sources that start before the answer is asked for, each at its
    // caret; the caret then goes where the answer is asked for.
    if (source == Source::dictationAtTheAnswersCaret) {
        coordinator.setSelectedRange({caret, 0});
        run.startDictation();
    }
    if (source == Source::dictationElsewhere || (source == Source::undoPillsUndo && phase != Phase::afterEnd)) {
        coordinator.setSelectedRange({outroEnd, 0});
        run.startDictation();
    }
    if (source == Source::voiceNoteStartedBefore) {
        coordinator.setSelectedRange({introEnd, 0});
        run.startVoiceNote();
    }
    coordinator.setSelectedRange({caret, 0});
    run.view.setFocus();

    ChatEditor *chat = EditorChatLink::of(&coordinator);
    chat->beginAnswer();
    run.act(Phase::beforeFirstPiece, true);
    chat->typeAnswer(answerPieces.at(0));
    run.act(Phase::inText, true);
    chat->typeAnswer(answerPieces.at(1));
    run.act(Phase::inFence, true);
    chat->typeAnswer(answerPieces.at(2));
    chat->endAnswer(ChatEditor::AnswerEnd::whole);
    run.act(Phase::afterEnd, false);

    const QString landed = run.text();
    const QStringList after = outline(landed);
    SCOPED_TRACE(landed.toStdString());
    const bool answerTakenOut = source == Source::undoPillsUndo && phase == Phase::afterEnd;
    // The answer's blocks, whole, where it was asked for.
    const qsizetype answer = after.indexOf(place.path + answerParagraph);
    if (answerTakenOut) {
        EXPECT_FALSE(landed.contains(QStringLiteral("Run this")));
    } else {
        ASSERT_GE(answer, 0);
        EXPECT_EQ(after.value(answer + 1), QString(place.path + answerCode));
    }
    // Each source's words at the source's own place.
    QString dictated;
    if (source == Source::dictationAtTheAnswersCaret || source == Source::dictationElsewhere) {
        QStringList said;
        for (int i = int(phase); i < 4; ++i)
            said << phrases.at(i).trimmed();
        dictated = said.join(QLatin1Char(' '));
        const qsizetype words = indexEndingWith(after, dictated);
        ASSERT_GE(words, 0) << "no block ends with the words dictated";
        if (source == Source::dictationAtTheAnswersCaret) {
            EXPECT_TRUE(after.at(words).startsWith(place.path)) << qPrintable(after.at(words));
            EXPECT_EQ(words, answer - 1);
        } else {
            EXPECT_EQ(after.at(words), QString(QStringLiteral("paragraph: Outro words. ") + dictated));
        }
    }
    if (source == Source::voiceNoteStartedBefore)
        EXPECT_EQ(after.indexOf(QStringLiteral("paragraph: Voice 1")),
                  after.indexOf(QStringLiteral("paragraph: Intro words.")) + 1);
    if (source == Source::voiceNoteStartedDuring) {
        // At the user's caret: before the answer that took it, or where the
        // answer left it.
        EXPECT_EQ(after.indexOf(place.path + QStringLiteral("paragraph: Voice 1")),
                  phase == Phase::afterEnd ? answer + 2 : answer - 1);
    }
    if (source == Source::typedKeys) {
        // Dropped while the answer streams; after it, on a line of their
        // own after its fence, a paragraph of their own.
        if (phase == Phase::afterEnd)
            EXPECT_EQ(after.value(answer + 2), QString(place.path + QStringLiteral("paragraph: typed words")));
        else
            EXPECT_FALSE(landed.contains(QStringLiteral("typed")));
    }
    if (source == Source::undoPillsUndo)
        EXPECT_FALSE(landed.contains(QStringLiteral("said")));
    // Every other block as it was.
    EXPECT_EQ(withoutWhatCameIn(after, dictated), before);

    // Undo steps through whole notes back to the first; the answer goes in
    // one step with what came in while it streamed.
    QTextDocument *document = run.view.document();
    QStringList undone = {landed};
    while (document->isUndoAvailable() && undone.size() < 20) {
        run.view.undo();
        undone << run.text();
    }
    EXPECT_EQ(undone.last(), note);
    if (run.beforeTyping)
        EXPECT_EQ(undone.value(1), *run.beforeTyping) << "the keys typed after the answer are a step of their own";
    for (const QString &text : undone) {
        if (!text.contains(QStringLiteral("Run this")))
            continue;
        const QStringList shown = outline(text);
        EXPECT_GE(shown.indexOf(place.path + answerParagraph), 0) << qPrintable(text);
        EXPECT_GE(shown.indexOf(place.path + answerCode), 0) << qPrintable(text);
    }
    const auto withoutAnswer = std::find_if(undone.cbegin(), undone.cend(), [](const QString &text) {
        return !text.contains(QStringLiteral("Run this"));
    });
    if (!answerTakenOut && withoutAnswer != undone.cend()) {
        for (const QString &words : run.inAnswersStep)
            EXPECT_FALSE(withoutAnswer->contains(words)) << qPrintable(*withoutAnswer);
    }
    // Redo gives each note back, byte for byte.
    QStringList redone = {run.text()};
    while (document->isRedoAvailable() && redone.size() < 20) {
        run.view.redo();
        redone << run.text();
    }
    std::reverse(redone.begin(), redone.end());
    EXPECT_EQ(redone, undone);
}

} // namespace

TEST(TextComingInWhileAnAnswerStreamsTest, EachSourceKeepsItsOwnPlaceTheAnswerStaysWholeAndUndoStepsThroughWholeNotes)
{
    const VaultWithoutAudio vault;
    for (const PlaceCase &place : places) {
        QString note = place.note;
        const int caret = int(note.indexOf(QLatin1Char('^')));
        note.remove(caret, 1);
        for (int s = 0; s < 6; ++s) {
            for (int p = 0; p < 4; ++p) {
                SCOPED_TRACE(std::string(place.what) + ", " + sourceNames[s] + ", " + phaseNames[p]);
                checkRow(place, note, caret, Source(s), Phase(p));
            }
        }
    }
}
