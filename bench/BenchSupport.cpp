#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <ctime>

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

QByteArray makeGfmTextWithFormulas(int bytes, int formulas)
{
    static const QByteArray group =
        "The energy $E = mc^2$, the set $\\{a,b\\}$, $50\\%$ of it and $a*b*c$ again.\n\n"
        "$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\n"
        "A sum $\\sum_{i=1}^{n} x_i^2$ over $\\frac{a}{b}\\,dx$ terms.\n\n"
        "$$\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}$$\n\n";
    constexpr int formulasPerGroup = 8;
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
        if (blankSeen++ >= qsizetype(placed) * blankLines / qMax(groups, 1)) {
            text += group;
            ++placed;
        }
    }
    for (; placed < groups; ++placed)
        text += group;
    return text;
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
