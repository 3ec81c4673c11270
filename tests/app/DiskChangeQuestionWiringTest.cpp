// Another program changes the note's file while the user types: the auto-save
// that finds it never puts a question under the user's keys. A notice says
// so at once; the question comes when the user stops typing, and the keys
// of someone who has not seen it yet neither answer it nor vanish into it;
// Save asks it as ever. Real keys through the X server, on a display with a
// window manager (ctest's DiskChangeQuestionUnderWindowManager); skipped
// elsewhere.
#include "window/DocumentAutoSave.h"
#include "window/UnaskedQuestion.h"
#include "window/WindowNotices.h"

#include "FileBytes.h"
#include "ModalQuestions.h"
#include "QStringPrinter.h"
#include "UnderWindowManager.h"

#include <QTimer>

namespace {

using namespace UnderWindowManager;

constexpr int hourMs = 60 * 60 * 1000;

} // namespace

TEST(DiskChangeQuestionWiringTest, TypingNeverAnswersNorVanishesIntoTheQuestion)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's DiskChangeQuestionUnderWindowManager)";
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    const QString path = w.dir.filePath(QStringLiteral("note.md"));
    w.clickAtEndOfFirstLine();
    const auto firstLine = [&] { return w.text()->document()->firstBlock().text(); };
    // Typed until `end` is there: every key before it has come too.
    const auto typeAndWait = [&](const QString &keys, const QString &end) {
        type(keys);
        return waitFor([&] { return firstLine().endsWith(end); });
    };
    ASSERT_TRUE(typeAndWait(QStringLiteral(" one"), QStringLiteral(" one")));

    // One byte changed, the old time put back; then an auto-save, found while
    // the user types on. The user types for as long as it takes: no quiet
    // moment comes meanwhile.
    // A question shown while the user types is noted and closed, so that the
    // test goes on to say so.
    QStringList askedWhileTyping;
    QTimer questionWatch;
    QObject::connect(&questionWatch, &QTimer::timeout, [&] {
        if (QMessageBox *box = shownQuestion()) {
            askedWhileTyping << box->text();
            box->reject();
        }
    });
    questionWatch.start(10);
    const QByteArray theirs = "First line of the note\nSecond line HERE\n";
    ASSERT_TRUE(putFileBytesUnderTheOldTime(path, theirs));
    w.view->diskQuestion()->setQuietMs(hourMs);
    w.view->autoSave()->saveSoon();
    type(QStringLiteral(" two three"));
    ASSERT_TRUE(waitFor([&] { return w.view->notices()->diskConflictBanner() != nullptr; }));
    ASSERT_TRUE(typeAndWait(QStringLiteral(" four."), QStringLiteral(" four.")))
        << firstLine().toStdString() << ", keys with " << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(firstLine(), QStringLiteral("First line of the note one two three four."));
    questionWatch.stop();
    EXPECT_EQ(askedWhileTyping, QStringList()) << "asked while the user types";
    EXPECT_TRUE(w.view->autoSave()->isHeld());
    EXPECT_EQ(bytesOfFile(path), theirs);

    // The user stops: the question comes, and takes the keyboard.
    w.view->diskQuestion()->setQuietMs(0);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        box = shownQuestion();
        return box && box->isActiveWindow();
    }));
    EXPECT_TRUE(box->text().contains(QStringLiteral("changed by another application")))
        << box->text().toStdString();
    // Keys typed at once, by someone who has not seen it come (a space
    // first, as on its default button): the question steps aside unanswered
    // and the words go into the note.
    w.view->diskQuestion()->setQuietMs(hourMs);
    ASSERT_TRUE(typeAndWait(QStringLiteral(" five six"), QStringLiteral(" five six")))
        << firstLine().toStdString() << ", keys with " << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(firstLine(), QStringLiteral("First line of the note one two three four. five six"));
    EXPECT_TRUE(waitFor([&] { return !shownQuestion() && w.window->isActiveWindow(); }));
    EXPECT_TRUE(w.view->autoSave()->isHeld()) << "answered by a key";
    EXPECT_TRUE(w.view->diskQuestion()->isPending()) << "asked again at the next quiet moment";
    EXPECT_NE(w.view->notices()->diskConflictBanner(), nullptr);
    EXPECT_EQ(bytesOfFile(path), theirs);

    // Save asks, as always; Overwrite writes the note over their change.
    {
        ModalQuestions answers({QStringLiteral("Overwrite")});
        press(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(waitFor([&] { return answers.asked() == 1; }));
        EXPECT_TRUE(answers.questions().constFirst().contains(QStringLiteral("changed by another application")));
    }
    EXPECT_TRUE(waitFor([&] { return bytesOfFile(path) == w.text()->toPlainText().toUtf8(); }));
    EXPECT_FALSE(w.view->autoSave()->isHeld());
    EXPECT_FALSE(w.view->diskQuestion()->isPending());
    EXPECT_EQ(w.view->notices()->diskConflictBanner(), nullptr);
}

// With the row up (the question left for a quiet moment that does not come),
// Ctrl+S brings the question at once, and keys typed right after it, before
// the user has seen it, go into the note: none is taken by the question or
// lost while it comes and steps aside. The other program's text stays on
// disk. At the question, Ctrl+Q quits as Ctrl+Q does: it asks about the
// unsaved text, naming the change.
TEST(DiskChangeQuestionWiringTest, KeysTypedRightAfterCtrlSWithAChangePendingGoIntoTheNote)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's DiskChangeQuestionUnderWindowManager)";
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    const QString path = w.dir.filePath(QStringLiteral("note.md"));
    w.clickAtEndOfFirstLine();
    const auto firstLine = [&] { return w.text()->document()->firstBlock().text(); };
    type(QStringLiteral(" one"));
    ASSERT_TRUE(waitFor([&] { return firstLine().endsWith(QStringLiteral(" one")); }));
    w.view->diskQuestion()->setQuietMs(hourMs);
    const QByteArray theirs = "First line of the note\nSecond line HERE\n";
    ASSERT_TRUE(putFileBytes(path, theirs));
    w.view->autoSave()->saveSoon();
    ASSERT_TRUE(waitFor([&] { return w.view->notices()->diskConflictBanner() != nullptr; }));

    // One command of the X server's: the keys follow Ctrl+S as fast as it
    // sends them.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s"), QStringLiteral("type"), QStringLiteral("--delay"),
             QStringLiteral("15"), QStringLiteral(" KEPT9")});
    ASSERT_TRUE(waitFor([&] { return firstLine().endsWith(QStringLiteral("KEPT9")); }))
        << firstLine().toStdString() << ", keys with " << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(firstLine(), QStringLiteral("First line of the note one KEPT9"));
    EXPECT_TRUE(waitFor([&] { return !shownQuestion() && w.window->isActiveWindow(); }));
    EXPECT_EQ(bytesOfFile(path), theirs);
    EXPECT_NE(w.view->notices()->diskConflictBanner(), nullptr);

    // The question again, turned to; Ctrl+Q there asks what Ctrl+Q asks.
    w.view->diskQuestion()->setQuietMs(0);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        box = shownQuestion();
        return box && box->isActiveWindow();
    }));
    // Quit waits for its answer: Escape, once it shows, turns to it and
    // answers Cancel, so nothing quits and nothing is lost.
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QMessageBox *shown = shownQuestion();
        if (!shown || shown == box || !shown->isActiveWindow())
            return;
        answer.stop();
        asked = shown->text();
        press(QStringLiteral("Escape"));
    });
    answer.start(10);
    press(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(waitFor([&] { return !asked.isEmpty() && !shownQuestion(); }));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Another application changed"))) << asked.toStdString();
    EXPECT_TRUE(waitFor([&] { return w.window->isVisible() && w.window->isActiveWindow(); }));
    EXPECT_EQ(bytesOfFile(path), theirs);
}
