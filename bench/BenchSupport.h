#pragma once

#include <QByteArray>
#include <QChar>

class QWidget;

#include <functional>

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

// CPU time of the calling thread in nanoseconds: what the main thread itself
// spent, whatever else runs on a loaded machine.
qint64 threadCpuNs();

// Sends one typed character to `target` as a key press and release.
void sendTypedKey(QWidget *target, QChar character);

// Runs the event loop until `condition` holds or `timeoutMs` passes.
void waitFor(const std::function<bool()> &condition, int timeoutMs = 120000);

// A text-heavy A4 PDF of `pages` pages: a heading, fifty lines of text and a
// box on each.
QByteArray makeTextPdf(int pages);

// Peak resident memory of the process in kB (VmHWM), or -1.
long peakResidentKB();
// Starts a new peak measurement from the current resident size.
void resetPeakResident();
