#pragma once

#include <QByteArray>
#include <QChar>
#include <QKeyCombination>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace benchmark {
class State;
}

#include <functional>

#include <sys/types.h>

// Runs `release` when the benchmarks have run, before the application ends.
void releaseWhenBenchmarksEnd(std::function<void()> release);
// Runs what releaseWhenBenchmarksEnd() was given, the latest first (the main does).
void releaseBenchFixtures();

// The one T shared by a binary's cases, made on first use. It goes when the
// benchmarks end, while the application still exists: widgets and what holds
// them cannot be destroyed after it, as they would be from a function's static.
template <class T>
T &sharedBenchFixture()
{
    static T *const fixture = [] {
        auto *made = new T;
        releaseWhenBenchmarksEnd([made] { delete made; });
        return made;
    }();
    return *fixture;
}

// A deterministic GitHub-flavoured Markdown text of about `bytes` bytes:
// headings, paragraphs with emphasis and links, lists, task lists, quotes,
// tables and (when withCode) fenced code blocks.
QByteArray makeGfmText(int bytes, bool withCode = false);

// The same kind of text with `formulas` formulas spread over it in groups of
// eight (inline ones in prose, display ones on lines of their own and over
// several lines), the text as a whole still about `bytes` bytes.
QByteArray makeGfmTextWithFormulas(int bytes, int formulas);

// One line of about `bytes` bytes, as a text never broken into lines: words
// mixed with [links](https://example.com/…), *emphasis*, **strong** and
// `code`, ending with a line break. The words follow a fixed pattern that
// does not repeat at short periods; the link targets are numbered.
QByteArray makeLinkLine(int bytes);

// One line of `length` characters of plain words, ending with a full stop
// (a text never broken into lines). The words are drawn at random with a fixed
// seed rather than by a hash of their place: a hash repeats its run every few
// thousand words, and in a line that repeats itself the lines after an edit
// can keep breaking at places of the repeated run other than the old ones all
// the way to the end, which no written line does.
QString makeWordLine(int length);

// CPU time of the calling thread in nanoseconds: what the main thread itself
// spent, whatever else runs on a loaded machine.
qint64 threadCpuNs();

// Sends one typed character to `target` as a key press and release.
void sendTypedKey(QWidget *target, QChar character);

// The edits of a text one key makes: Delete, Backspace, Ctrl+V of the
// clipboard's text and Ctrl+Z.
enum class KeyEdit { Delete, Backspace, Paste, Undo };

// The key (with its modifiers) that makes `edit`.
QKeyCombination keyOf(KeyEdit edit);

// Makes `count` pastes of the clipboard's text at the caret of `target`, each
// a step of its own to undo (the caret moved back a character between them).
void pasteUndoSteps(QPlainTextEdit *target, qint64 count);

// Keys posted to a widget together, as they wait in the queue when they come
// faster than they are handled.
struct PostedKeys
{
    QKeyCombination key;
    // What the key types; none for a key that edits by itself (Delete, Ctrl+V).
    QString text;
    int count = 1;
    // Each press followed by its release, as the window system sends them.
    bool released = false;
};

// Times keys a benchmark's loop posts, each batch from its posting until the
// keys were handled and the event loop is idle (the layout and painting they
// set off included): wall time per key as the iteration's manual time, and
// the main thread's CPU time.
class PostedKeyTimer
{
public:
    explicit PostedKeyTimer(benchmark::State &state);

    // Posts `keys` to `target`, runs the event loop until `handled` holds and
    // then until it is idle, and sets the time per key as the iteration's.
    // Returns the time of the whole batch in nanoseconds.
    qint64 time(QWidget *target, const PostedKeys &keys, const std::function<bool()> &handled);

    // Sets the state's counters: "cpu_ms_per_key" and, named
    // `longestCounter`, the longest batch in milliseconds.
    void report(const char *longestCounter) const;

private:
    benchmark::State &m_state;
    qint64 m_keys = 0;
    qint64 m_cpuNs = 0;
    qint64 m_longestNs = 0;
};

// Runs the event loop until `condition` holds or `timeoutMs` passes.
void waitFor(const std::function<bool()> &condition, int timeoutMs = 120000);

// A text-heavy A4 PDF of `pages` pages: a heading, fifty lines of text and a
// box on each.
QByteArray makeTextPdf(int pages);

// The processes of a tree (this one and the WebEngine helpers below it): a
// child belongs to the thread that started it.
QList<pid_t> processTree(pid_t root);
// Processor seconds of a process and every process below it.
double treeCpuSeconds(pid_t root);
// Resident memory of one process, and of a whole tree, in MB.
double residentMB(pid_t pid);
double treeResidentMB(pid_t root);
// The peaks of resident memory of the processes of a tree, summed, in MB.
double treePeakResidentMB(pid_t root);

// Peak resident memory of the process in kB (VmHWM), or -1.
long peakResidentKB();
// Starts a new peak measurement from the current resident size.
void resetPeakResident();
