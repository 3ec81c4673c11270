#include "editor/SpellCheckLayer.h"

#include "editor/BlockFormatLayers.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// A block's user state holds the document revision it was last checked at.
constexpr int kUnchecked = -1;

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
    connect(&m_checkTimer, &QTimer::timeout, this, &SpellCheckLayer::checkVisibleBlocks);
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

SpellChecker &SpellCheckLayer::checker()
{
    if (!m_checker)
        m_checker = std::make_unique<SpellChecker>();
    return *m_checker;
}

void SpellCheckLayer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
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

void SpellCheckLayer::scheduleCheck()
{
    if (m_enabled && !m_checkTimer.isActive())
        m_checkTimer.start();
}

void SpellCheckLayer::checkVisibleBlocks()
{
    if (!m_enabled)
        return;
    const QRect viewport = m_view->viewport()->rect();
    const QTextCharFormat format = misspellingFormat();
    QTextBlock block = m_view->cursorForPosition(QPoint(0, 0)).block();
    // Fenced code is no prose: whether a line lies in a fence depends on the
    // lines above it, counted from the top once per check.
    QString fence;
    QTextBlock above = m_view->document()->firstBlock();
    if (m_fenceBlock >= 0 && m_fenceBlock <= block.blockNumber()) {
        above = m_view->document()->findBlockByNumber(m_fenceBlock);
        fence = m_fenceBefore;
    }
    for (; above.isValid() && above != block; above = above.next())
        fence = nextFence(fence, above.text());
    m_fenceBlock = block.blockNumber();
    m_fencePosition = block.position();
    m_fenceBefore = fence;
    int checked = 0;
    while (block.isValid()) {
        const QString text = block.text();
        const QString fenceAfter = nextFence(fence, text);
        const bool code = !fence.isEmpty() || !fenceAfter.isEmpty();
        fence = fenceAfter;
        // The state remembers the revision checked and whether it was code.
        const int state = block.revision() * 2 + (code ? 1 : 0);
        if (block.userState() != state) {
            QList<QTextLayout::FormatRange> ranges;
            if (!code) {
                for (const SpellChecker::WordRange &word : checker().misspellings(text))
                    ranges << QTextLayout::FormatRange{word.start, word.length, format};
            }
            const bool hadRanges = !m_layers->blockFormats(block, BlockFormatLayers::Spelling).isEmpty();
            m_layers->setBlockFormats(block, BlockFormatLayers::Spelling, ranges);
            block.setUserState(state);
            if (hadRanges || !ranges.isEmpty())
                m_layers->markDirty(block.position(), block.position() + block.length());
        }
        // Blocks of this screen are those whose top lies above its bottom.
        const QTextCursor cursor(block);
        if (m_view->cursorRect(cursor).top() > viewport.bottom() || ++checked > 1000)
            break;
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
