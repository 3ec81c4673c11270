// Alt and a key that opens no menu and runs no command type nothing, in every
// field the user types in, as in the other editors of the desktop; AltGr
// still types the characters of an international layout. Real keys through
// the X server, on a display with a window manager (ctest's
// AltChordsUnderWindowManager); skipped elsewhere.
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "window/FindPanel.h"
#include "window/SideColumnView.h"

#include "UnderWindowManager.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QPlainTextEdit>

#include <ostream>

namespace {

using namespace UnderWindowManager;

// A field to type in: given the keys as the user gives them, and its text.
struct Field
{
    const char *name;
    // Gives the field the keys; null when the window shows no such field.
    std::function<QWidget *(NoteWindow &)> give;
    std::function<QString(QWidget *)> text;
};

void PrintTo(const Field &field, std::ostream *out)
{
    *out << field.name;
}

QString plainTextOf(QWidget *field)
{
    return static_cast<QPlainTextEdit *>(field)->toPlainText();
}

QWidget *theEditor(NoteWindow &w)
{
    w.clickAtEndOfFirstLine();
    return w.text();
}

const Field fields[] = {
    {"TheEditor", theEditor, plainTextOf},
    // A tab whose name holds what would be a mnemonic's mark.
    {"TheEditorBesideATabNamedQAndA",
     [](NoteWindow &w) -> QWidget * {
         const QString other = w.dir.filePath(QStringLiteral("Q&A notes.md"));
         QFile file(other);
         if (!file.open(QIODevice::WriteOnly) || file.write("Questions\n") <= 0)
             return nullptr;
         file.close();
         MainWindowView *tab = w.delegate.openFile(other);
         if (!tab || !waitFor([&] { return w.window->tabCount() == 2 && tab->editorCoordinator(); }))
             return nullptr;
         w.window->tabs()->setCurrentWidget(w.view);
         return theEditor(w);
     },
     plainTextOf},
    {"TheFindField",
     [](NoteWindow &w) -> QWidget * {
         w.clickAtEndOfFirstLine();
         press(QStringLiteral("ctrl+f"));
         auto *panel = w.view->findChild<FindPanel *>();
         if (!panel || !waitFor([&] { return panel->searchField()->hasFocus(); }))
             return nullptr;
         return panel->searchField();
     },
     [](QWidget *field) { return static_cast<QLineEdit *>(field)->text(); }},
    {"TheAIPrompt",
     [](NoteWindow &w) -> QWidget * {
         w.clickAtEndOfFirstLine();
         click(paneBarButtonWithTipStarting(w, QStringLiteral("AI Workspace")));
         ChatInputBar *bar = nullptr;
         if (!waitFor([&] {
                 bar = w.view->findChild<ChatInputBar *>();
                 return bar && bar->isVisible() && w.view->sideColumnView()->isVisible();
             }))
             return nullptr;
         click(bar->prompt());
         return waitFor([&] { return bar->prompt()->hasFocus(); }) ? bar->prompt() : nullptr;
     },
     plainTextOf},
};

class AltChordsWiringTest : public ::testing::TestWithParam<Field>
{
};

} // namespace

TEST_P(AltChordsWiringTest, AnAltChordThatNamesNoCommandTypesNothing)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's AltChordsUnderWindowManager)";
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    QWidget *field = GetParam().give(w);
    ASSERT_NE(field, nullptr);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); })) << describe(QApplication::focusWidget()).toStdString();
    const QString before = GetParam().text(field);

    for (const char *chord : {"alt+z", "alt+q", "alt+a", "alt+shift+z"})
        press(QString::fromLatin1(chord));
    // A plain key after them, which the field takes: once it is there, the
    // chords before it have come too.
    press(QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return GetParam().text(field).contains(QLatin1Char('x')); }))
        << GetParam().text(field).toStdString() << ", keys with "
        << describe(QApplication::focusWidget()).toStdString();
    const QString after = GetParam().text(field);
    EXPECT_EQ(after.size(), before.size() + 1) << "the field holds \"" << after.toStdString() << "\"";
    EXPECT_TRUE(field->hasFocus()) << "the keys went to " << describe(QApplication::focusWidget()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fields, AltChordsWiringTest, ::testing::ValuesIn(fields),
                         [](const ::testing::TestParamInfo<Field> &info) { return std::string(info.param.name); });

// AltGr is the third-level shift of international layouts, not Alt: on a
// German keyboard AltGr+Q types "@" and AltGr+E "€" as before.
TEST(AltChordsWiringTest, AltGrTypesTheCharactersOfTheLayout)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's AltChordsUnderWindowManager)";
    QProcess layout;
    layout.start(QStringLiteral("setxkbmap"), {QStringLiteral("de")});
    if (!layout.waitForFinished(deadlineMs) || layout.exitCode() != 0)
        GTEST_SKIP() << "no German keyboard layout to set";
    struct BackToUs
    {
        ~BackToUs() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); }
    } backToUs;
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    w.clickAtEndOfFirstLine();
    press(QStringLiteral("ISO_Level3_Shift+q"));
    press(QStringLiteral("ISO_Level3_Shift+e"));
    press(QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return w.text()->document()->firstBlock().text().endsWith(QLatin1Char('x')); }))
        << w.text()->document()->firstBlock().text().toStdString();
    EXPECT_EQ(w.text()->document()->firstBlock().text(), QStringLiteral("First line of the note@€x"));
}
