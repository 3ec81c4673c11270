#include "editor/SpellCheckLayer.h"

#include "editor/BlockFormatLayers.h"
#include "editor/BlockRepaintLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

namespace {

// A block's user state holds the document revision it was last checked at.
constexpr int kUnchecked = -1;
// Longer lines are not checked: a check reads the whole line, and a change of
// its underlines lays the whole line out again, on every key typed in it.
constexpr int kLongestCheckedLine = 10000;

QTextCharFormat misspellingFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

} // namespace

SpellCheckLayer::SpellCheckLayer(QPlainTextEdit *view, BlockFormatLayers *layers)
    : QObject(view)
    , m_view(view)
    , m_layers(layers)
{
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &SpellCheckLayer::checkWhenLoaded);
    connect(view, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        // The caret blinking or moving repaints a narrow strip: nothing new
        // can have come into view.
        if (dy != 0 || rect.width() >= m_view->viewport()->width())
            scheduleCheck();
    });
    connect(view->document(), &QTextDocument::contentsChange, this, [this](int position) {
        if (position < m_fencePosition)
            m_fenceBlock = -1;
        scheduleCheck();
    });
}

void SpellCheckLayer::startLoading()
{
    if (m_checker || m_loading.isValid())
        return;
    m_loading = SpellChecker::loadShared();
    // Checks asked for meanwhile were put off until now. A watcher, not a
    // continuation: the loading is shared by every editor, and a future runs
    // only the continuation attached to it last.
    auto *loaded = new QFutureWatcher<std::shared_ptr<SpellChecker>>(this);
    connect(loaded, &QFutureWatcherBase::finished, this, [this, loaded] {
        loaded->deleteLater();
        scheduleCheck();
    });
    loaded->setFuture(m_loading);
}

SpellChecker &SpellCheckLayer::checker()
{
    if (!m_checker) {
        startLoading();
        m_checker = m_loading.result();
    }
    return *m_checker;
}

void SpellCheckLayer::checkWhenLoaded()
{
    startLoading();
    if (!m_checker && !m_loading.isFinished())
        return;
    checkVisibleBlocks();
}

void SpellCheckLayer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        startLoading();
        scheduleCheck();
        return;
    }
    m_checkTimer.stop();
    QTextDocument *document = m_view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        block.setUserState(kUnchecked);
        if (!m_layers->blockFormats(block, BlockFormatLayers::Spelling).isEmpty()) {
            m_layers->setBlockFormats(block, BlockFormatLayers::Spelling, {});
            m_layers->markDirty(block.position(), block.position() + block.length());
        }
    }
}

QString SpellCheckLayer::nextFence(const QString &openFence, const QString &line)
{
    // A fence opens with three or more backticks or tildes (indented by at
    // most three spaces) and closes with at least as many of the same.
    int indent = 0;
    while (indent < line.size() && indent < 4 && line.at(indent) == QLatin1Char(' '))
        ++indent;
    if (indent > 3 || indent >= line.size())
        return openFence;
    const QChar mark = line.at(indent);
    if (mark != QLatin1Char('`') && mark != QLatin1Char('~'))
        return openFence;
    int run = indent;
    while (run < line.size() && line.at(run) == mark)
        ++run;
    const int length = run - indent;
    if (length < 3)
        return openFence;
    if (openFence.isEmpty())
        return QString(length, mark);
    const bool closes = mark == openFence.at(0) && length >= openFence.size()
        && QStringView(line).mid(run).trimmed().isEmpty();
    return closes ? QString() : openFence;
}

SpellCheckLayer::LineState SpellCheckLayer::nextState(const LineState &before, const QString &line)
{
    // Inside a formula a fence is TeX, inside a fence a dollar is code.
    LineState after;
    if (!before.displayMath)
        after.fence = nextFence(before.fence, line);
    const bool code = !before.fence.isEmpty() || !after.fence.isEmpty();
    after.displayMath = !code && SpellChecker::endsInDisplayMath(line, before.displayMath);
    return after;
}

void SpellCheckLayer::scheduleCheck()
{
    if (m_enabled && !m_checkTimer.isActive())
        m_checkTimer.start();
}

void SpellCheckLayer::checkVisibleBlocks()
{
    if (!m_enabled)
        return;
    // Where the lines lie is all it asks: a line waiting to be laid out
    // while typed into keeps waiting, and is not placed a caret in (which
    // works its whole text out).
    const auto *layout = qobject_cast<BlockRepaintLayout *>(m_view->document()->documentLayout());
    const BlockRepaintLayout::TableScope scope(layout);
    const QTextBlock waiting = layout ? layout->waitingBlock() : QTextBlock();
    const QRect viewport = m_view->viewport()->rect();
    const QTextCharFormat format = misspellingFormat();
    // The view scrolls by lines: its scroll bar counts the line at its top.
    QTextBlock block = m_view->document()->findBlockByLineNumber(m_view->verticalScrollBar()->value());
    if (!block.isValid())
        block = m_view->document()->lastBlock();
    // Fenced code and formulas are no prose: whether a line lies in one
    // depends on the lines above it, counted from the top once per check.
    LineState state;
    QTextBlock above = m_view->document()->firstBlock();
    if (m_fenceBlock >= 0 && m_fenceBlock <= block.blockNumber()) {
        above = m_view->document()->findBlockByNumber(m_fenceBlock);
        state = m_stateBefore;
    }
    for (; above.isValid() && above != block; above = above.next())
        state = nextState(state, above.text());
    m_fenceBlock = block.blockNumber();
    m_fencePosition = block.position();
    m_stateBefore = state;
    // Where each block's first line stands: the first block's asked of the
    // view, the next ones' added up from the heights above them (asking the
    // view for each adds up every block from the top of the screen again).
    QAbstractTextDocumentLayout *documentLayout = m_view->document()->documentLayout();
    const auto firstLineY = [](const QTextBlock &b) {
        const QTextLayout *lines = b.layout();
        return lines && lines->lineCount() > 0 ? lines->lineAt(0).y() : 0.0;
    };
    std::optional<qreal> blockTop;
    int checked = 0;
    while (block.isValid()) {
        const QString text = block.text();
        // The state after the line as nextState() finds it, its formula only
        // once a line after it is looked at: finding whether a formula stays
        // open reads the whole line, which for a line of megabytes (not
        // checked itself) costs milliseconds at every edit, and the last
        // line shown has none after it to look at.
        LineState after;
        if (!state.displayMath)
            after.fence = nextFence(state.fence, text);
        const bool code = !state.fence.isEmpty() || !after.fence.isEmpty();
        const bool inFormula = state.displayMath;
        // The state remembers the revision checked and what the line began in.
        const int checkedState = block.revision() * 4 + (inFormula ? 2 : 0) + (code ? 1 : 0);
        if (block.userState() != checkedState) {
            QList<QTextLayout::FormatRange> ranges;
            if (!code && text.size() <= kLongestCheckedLine) {
                for (const SpellChecker::WordRange &word : checker().misspellings(text, inFormula))
                    ranges << QTextLayout::FormatRange{word.start, word.length, format};
            }
            const bool hadRanges = !m_layers->blockFormats(block, BlockFormatLayers::Spelling).isEmpty();
            m_layers->setBlockFormats(block, BlockFormatLayers::Spelling, ranges);
            block.setUserState(checkedState);
            if (hadRanges || !ranges.isEmpty())
                m_layers->markDirty(block.position(), block.position() + block.length());
        }
        // Blocks of this screen are those whose top lies above its bottom;
        // the lines below one waiting to be laid out are checked once it is.
        if (block == waiting || !block.next().isValid())
            break;
        if (!blockTop)
            blockTop = m_view->cursorRect(QTextCursor(block)).top() - firstLineY(block);
        if (*blockTop + firstLineY(block) > viewport.bottom() || ++checked > 1000)
            break;
        *blockTop += documentLayout->blockBoundingRect(block).height();
        after.displayMath = !code && SpellChecker::endsInDisplayMath(text, inFormula);
        state = after;
        block = block.next();
    }
}

std::optional<SpellCheckLayer::Misspelling> SpellCheckLayer::misspellingAt(int position)
{
    const QTextBlock block = m_view->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const int offset = position - block.position();
    const QString text = block.text();
    // A line checked as it stands offers only what it underlines (nothing in
    // code or formulas); one not checked yet is read on its own.
    if (block.userState() != kUnchecked && block.userState() / 4 == block.revision()) {
        for (const QTextLayout::FormatRange &range : m_layers->blockFormats(block, BlockFormatLayers::Spelling)) {
            if (offset >= range.start && offset <= range.start + range.length)
                return Misspelling{block.position() + range.start, range.length, text.mid(range.start, range.length)};
        }
        return std::nullopt;
    }
    for (const SpellChecker::WordRange &word : SpellChecker::words(text)) {
        if (offset < word.start || offset > word.start + word.length)
            continue;
        const QString candidate = text.mid(word.start, word.length);
        if (checker().isCorrect(candidate))
            return std::nullopt;
        return Misspelling{block.position() + word.start, word.length, candidate};
    }
    return std::nullopt;
}

QStringList SpellCheckLayer::suggestions(const QString &word)
{
    return checker().suggestions(word);
}
