/*
 * Gives the benchmarks reproducible input, synthetic key events, and readings of time and memory.
 * Keys are either sent straight to a widget or posted in a batch by PostedKeyTimer, which runs the
 * event loop through waitFor(), reads threadCpuNs() around the batch and adds up totals until
 * report() writes them out. The tree readings walk /proc through processTree() and count a process
 * they cannot read as zero. Shared fixtures queue their release here, and the queue is emptied
 * after the benchmarks.
 */
#include "BenchSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iterator>

#include <unistd.h>

namespace {

QList<std::function<void()>> &fixtureReleases()
{
    static QList<std::function<void()>> releases;
    return releases;
}

} // namespace

void releaseWhenBenchmarksEnd(std::function<void()> release)
{
    fixtureReleases().append(std::move(release));
}

// Each release is taken off the list before it runs, so one that registers another is still
// followed by it, and a second call does nothing. A fixture that made another one while being
// built was registered after it, and so goes first, while the other still exists.
void releaseBenchFixtures()
{
    QList<std::function<void()>> &releases = fixtureReleases();
    while (!releases.isEmpty())
        releases.takeLast()();
}

// Adds whole sections until `bytes` is reached, so the text runs over by less than one section and
// is empty for 0.
QByteArray makeGfmText(int bytes, bool withCode)
{
    QByteArray text;
    text.reserve(bytes + 4096);
    int section = 0;
    while (text.size() < bytes) {
        ++section;
        const QByteArray n = QByteArray::number(section);
        text += "## Section " + n + ": notes on *rendering* and **speed**\n\n";
        text += "Paragraph " + n + " has `inline code`, a [link](https://example.com/" + n
                + "), ~~struck~~ text and \"smart quotes\" -- with dashes... It goes on for a while so that "
                  "paragraphs look like real prose, with words of varying length and punctuation.\n\n";
        text += "- first item with *emphasis*\n- second item\n  - nested item " + n + "\n- [ ] open task\n- [x] done task\n\n";
        text += "1. one\n2. two\n3. three\n\n";
        text += "> A quote in section " + n + ",\n> spread over two lines.\n\n";
        text += "| Name | Value | Note |\n|:-----|------:|:----:|\n| a" + n + " | " + n
                + " | plain |\n| b | **bold** | `code` |\n\n";
        if (withCode)
            text += "```cpp\nint main() {\n    return " + n + ";\n}\n```\n\n";
        text += "---\n\n";
    }
    return text;
}

QByteArray makeLinkLine(int bytes)
{
    static const QList<QByteArray> words = {"the", "quick", "*emphasis*", "**strong**", "`code`", "lorem",
                                            "ipsum", "dolor", "sit", "amet,", "with", "a"};
    QByteArray text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i) {
        // Items 4, 13, 22 and so on are links. For the others the step of 5 goes through the 12
        // words in 12 items, and i / 12 shifts the next round by one: item 0 takes word 0, item 12
        // takes (60 + 1) % 12 = word 1.
        if (i % 9 == 4)
            text += "[link " + QByteArray::number(i) + "](https://example.com/x" + QByteArray::number(i) + ") ";
        else
            text += words.at((i * 5 + i / 12) % words.size()) + ' ';
    }
    // Whole items only: the text ends after the first item that reaches `bytes`.
    text.back() = '\n';
    return text;
}

QByteArray makeGfmTextWithFormulas(int bytes, int formulas)
{
    static const QByteArray group =
        "The energy $E = mc^2$, the set $\\{a,b\\}$, $50\\%$ of it and $a*b*c$ again.\n\n"
        "$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\n"
        "A sum $\\sum_{i=1}^{n} x_i^2$ over $\\frac{a}{b}\\,dx$ terms.\n\n"
        "$$\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}$$\n\n";
    constexpr int formulasPerGroup = 8;
    // Whole groups only: 20 formulas give 20 / 8 = 2 groups, so 16 formulas, and fewer than 8 give
    // none.
    const int groups = formulas / formulasPerGroup;
    const QByteArray base = makeGfmText(qMax(0, bytes - groups * int(group.size())));
    const QList<QByteArray> blocks = base.split('\n');
    // Groups go in after blank lines, evenly over the text.
    const qsizetype blankLines = std::count_if(blocks.begin(), blocks.end(), [](const QByteArray &line) {
        return line.isEmpty();
    });
    QByteArray text;
    text.reserve(bytes + 4096);
    int placed = 0;
    qsizetype blankSeen = 0;
    for (const QByteArray &line : blocks) {
        text += line;
        text += '\n';
        if (!line.isEmpty() || placed >= groups)
            continue;
        // The next group is due at blank line placed * blankLines / groups: with 100 blank lines
        // and 4 groups, at 0, 25, 50 and 75. A blank line takes one group at most.
        if (blankSeen++ >= qsizetype(placed) * blankLines / qMax(groups, 1)) {
            text += group;
            ++placed;
        }
    }
    // With more groups than blank lines some are still left, and go at the end to keep the formula
    // count.
    for (; placed < groups; ++placed)
        text += group;
    return text;
}

QString makeWordLine(int length)
{
    static const char *const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                        "markdown", "editor", "preview", "lorem", "ipsum", "dolor", "sit", "amet"};
    QRandomGenerator random(7);
    QString line;
    line.reserve(length);
    // The longest word with its space is 9 characters, so the loop cannot pass `length`: for 100
    // it stops at 90 to 98, and the full stop makes 91 to 99.
    while (line.size() < length - 10) {
        line += QLatin1String(words[random.bounded(int(std::size(words)))]);
        line += QLatin1Char(' ');
    }
    line += QLatin1Char('.');
    return line;
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Returns the same way on success and on timeout, so a caller that must know checks the condition
// again. The loop polls without sleeping, so waiting here costs the calling thread CPU time.
void waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QByteArray makeTextPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch a unit is one point: the last line sits at 100 + 49 * 13 = 737, above
    // the box that starts at 760.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog while the preview grid renders. ");
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QFont heading = painter.font();
        heading.setPointSize(20);
        painter.setFont(heading);
        painter.drawText(40, 60, QStringLiteral("Chapter %1").arg(page + 1));
        QFont body = heading;
        body.setPointSize(10);
        painter.setFont(body);
        for (int row = 0; row < 50; ++row)
            painter.drawText(40, 100 + row * 13, line);
        painter.fillRect(QRectF(40, 760, 200, 40), QColor(60, 120, 200));
    }
    // Ending the painter finishes the PDF in `bytes`; returned earlier, the document would be
    // incomplete.
    painter.end();
    return bytes;
}

long peakResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &row : status.readAll().split('\n')) {
        if (row.startsWith("VmHWM:"))
            return row.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeakResident()
{
    // Writing 5 to clear_refs makes the kernel set VmHWM back to the current resident size. If the
    // file cannot be opened, later peaks still include the earlier ones.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void sendTypedKey(QWidget *target, QChar character)
{
    const QString text(character);
    // Qt's key codes for letters are those of the capitals: 'a' is sent as Key_A with the text
    // "a".
    QKeyEvent press(QEvent::KeyPress, int(character.toUpper().unicode()), Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, int(character.toUpper().unicode()), Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

QKeyCombination keyOf(KeyEdit edit)
{
    return edit == KeyEdit::Delete      ? QKeyCombination(Qt::Key_Delete)
           : edit == KeyEdit::Backspace ? QKeyCombination(Qt::Key_Backspace)
           : edit == KeyEdit::Paste     ? Qt::ControlModifier | Qt::Key_V
                                        : Qt::ControlModifier | Qt::Key_Z;
}

void pasteUndoSteps(QPlainTextEdit *target, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &paste);
        QTextCursor moved = target->textCursor();
        // The clipboard must hold text, so that there is a character to step back over. Pasting
        // "abc" at 10 leaves the caret at 13, then 12, so the next paste lands before the "c".
        moved.setPosition(moved.position() - 1);
        target->setTextCursor(moved);
    }
}

PostedKeyTimer::PostedKeyTimer(benchmark::State &state)
    : m_state(state)
{
}

// keys.count must be at least 1, since the time is divided by it: 8 keys in 16 ms set 0.002 s.
// That time counts only for a benchmark registered with UseManualTime(). A batch that times out in
// waitFor() is recorded like any other.
qint64 PostedKeyTimer::time(QWidget *target, const PostedKeys &keys, const std::function<bool()> &handled)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNs();
    for (int i = 0; i < keys.count; ++i) {
        // The event queue takes ownership of posted events and deletes them, so they are made with
        // new.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, keys.key.key(), keys.key.keyboardModifiers(), keys.text));
        if (keys.released)
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, keys.key.key(), keys.key.keyboardModifiers(), keys.text));
    }
    waitFor(handled);
    QCoreApplication::processEvents();
    const qint64 batchNs = timer.nsecsElapsed();
    m_cpuNs += threadCpuNs() - cpuStart;
    m_keys += keys.count;
    m_longestNs = std::max(m_longestNs, batchNs);
    m_state.SetIterationTime(double(batchNs) / 1e9 / keys.count);
    return batchNs;
}

void PostedKeyTimer::report(const char *longestCounter) const
{
    m_state.counters["cpu_ms_per_key"] = double(m_cpuNs) / 1e6 / double(std::max<qint64>(m_keys, 1));
    m_state.counters[longestCounter] = double(m_longestNs) / 1e6;
}

QList<pid_t> processTree(pid_t root)
{
    QList<pid_t> pids;
    QList<pid_t> stack{root};
    while (!stack.isEmpty()) {
        const pid_t pid = stack.takeLast();
        pids << pid;
        const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray &child : children.readAll().split(' '))
                    if (!child.trimmed().isEmpty())
                        stack << pid_t(child.trimmed().toInt());
        }
    }
    return pids;
}

double treeCpuSeconds(pid_t root)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const pid_t pid : processTree(root)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            // The command name in parentheses may itself hold spaces or ')', so the fields are
            // counted after the last one. Index 0 is then the state, 11 and 12 the user and system
            // ticks: 250 + 50 ticks at 100 a second are 3 s.
            const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
            total += (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
        }
    }
    return total;
}

double residentMB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &row : status.readAll().split('\n')) {
        if (row.startsWith("VmRSS:"))
            return row.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Pages shared between processes are counted in each of them, so the sum can be more than the
// memory really in use.
double treeResidentMB(pid_t root)
{
    double total = 0;
    for (const pid_t pid : processTree(root))
        total += residentMB(pid);
    return total;
}


// The processes may have peaked at different moments, so the sum can exceed what the tree held at
// any one time.
double treePeakResidentMB(pid_t root)
{
    double total = 0;
    for (const pid_t pid : processTree(root)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &row : status.readAll().split('\n')) {
            if (row.startsWith("VmHWM:"))
                total += row.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return total;
}
