#include "editor/MarkdownEditorCoordinator.h"

#include "editor/AIAnswerLanding.h"
#include "editor/BlockFormatLayers.h"
#include "editor/HexColorSwatches.h"
#include "editor/HighlightApplier.h"
#include "editor/HighlightingPass.h"
#include "editor/EditorFont.h"
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/LineNumberRuler.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertion.h"
#include "editor/SpellCheckLayer.h"
#include "document/CodeLanguage.h"
#include "platform/CodeHighlighter.h"
#include "platform/Debouncer.h"
#include "platform/HighlightPass.h"

#include <QColorDialog>
#include <QFutureWatcher>
#include <QScrollBar>
#include <QtConcurrent>
#include <QTextBlock>
#include <QTimer>

namespace {
constexpr int kHighlightDelayMs = 100;
constexpr int kVisibleLineReportDelayMs = 16;
constexpr int kColorPickCooldownMs = 250;
constexpr qreal kScrollPastEndSpace = 300;

QColor plainTextColor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

Qt::LayoutDirection layoutDirection(TextDirection direction)
{
    return direction == TextDirection::rtl ? Qt::RightToLeft : Qt::LeftToRight;
}

using PassResult = std::shared_ptr<const HighlightingPass::Result>;
} // namespace

MarkdownEditorCoordinator::MarkdownEditorCoordinator(MarkdownEditorView *parent)
    : QObject(parent)
    , m_parent(parent)
    , m_highlightDebouncer(new Debouncer(kHighlightDelayMs, this))
{
}

MarkdownEditorCoordinator::~MarkdownEditorCoordinator()
{
    // A running pass uses the highlighter's background thread and engine;
    // it stops at its next code block and is waited for, so it never runs on
    // into the program's quit.
    if (m_passCancelled)
        m_passCancelled->store(true);
    m_passFuture.waitForFinished();
}

void MarkdownEditorCoordinator::attach(HighlightingTextView *textView)
{
    m_textView = textView;
    m_applier = new HighlightApplier(textView);
    const MarkdownEditorView::Configuration &configuration = m_parent->configuration();
    documentURL = configuration.documentURL;
    currentFontFamily = configuration.fontFamily;
    textView->setFont(editorFont(configuration.fontFamily, configuration.fontSize));
    textView->spellCheck()->setEnabled(configuration.spellCheckEnabled);
    textView->setTextDirection(layoutDirection(configuration.textDirection));
    textView->streamScrollCallback = [guard = QPointer(this)] {
        if (guard)
            guard->streamScrollWatch();
    };

    textView->onColorSwatchClick = [guard = QPointer(this)](const QPoint &point) {
        return guard && guard->handleColorSwatchClick(point);
    };
    textView->onInsertMimeData = [guard = QPointer(this)](const QMimeData *data) {
        return guard && guard->pasteImages(*data, std::nullopt);
    };
    textView->onDropMimeData = [guard = QPointer(this)](const QMimeData *data, int position) {
        return guard && guard->pasteImages(*data, position);
    };
    connect(textView->document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        ++m_textRevision;
        followEditForPass(position, removed, added);
        followEditForAIRange(position, removed, added);
        followEditForIncoming(position, removed, added);
    });
    connect(textView->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        // Saved since the latest insertion: its undo no longer brings back a saved text.
        if (!modified && !isAIInserting) {
            m_snapshotWasUnmodified = false;
            m_answerSnapshotWasUnmodified = false;
        }
    });
    connect(textView->document(), &QTextDocument::contentsChanged, this, &MarkdownEditorCoordinator::textDidChange);
    connect(textView, &QPlainTextEdit::cursorPositionChanged, this, &MarkdownEditorCoordinator::selectionDidChange);
    connect(textView->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownEditorCoordinator::reportVisibleLine);

    applyTheme(configuration.editorTheme, configuration.fontSize);
    textView->setLineNumbersVisible(configuration.showLineNumbers);
    textView->setScrollPastEndSpace(configuration.scrollPastEnd ? kScrollPastEndSpace : 0);
    viewDidUpdate();
}

void MarkdownEditorCoordinator::viewDidUpdate()
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    const MarkdownEditorView::Configuration &configuration = m_parent->configuration();
    documentURL = configuration.documentURL;
    view->setScrollPastEndSpace(configuration.scrollPastEnd ? kScrollPastEndSpace : 0);
    view->spellCheck()->setEnabled(configuration.spellCheckEnabled);
    if (view->textDirection() != layoutDirection(configuration.textDirection))
        view->setTextDirection(layoutDirection(configuration.textDirection));
    view->setLineNumbersVisible(configuration.showLineNumbers);

    if (configuration.disableHighlighting != highlightingDisabled) {
        highlightingDisabled = configuration.disableHighlighting;
        if (highlightingDisabled)
            applyDisabledHighlighting();
        else
            scheduleHighlighting();
    }

    if (view->font().pointSizeF() != configuration.fontSize || currentTheme != configuration.editorTheme
        || currentFontFamily != configuration.fontFamily) {
        currentFontFamily = configuration.fontFamily;
        view->setFont(editorFont(configuration.fontFamily, configuration.fontSize));
        applyTheme(configuration.editorTheme, configuration.fontSize);
    }

    if (configuration.highlightLanguage != currentHighlightLanguage) {
        currentHighlightLanguage = configuration.highlightLanguage;
        scheduleHighlighting();
    } else if (configuration.collapseHexColors != lastCollapseHexColors) {
        lastCollapseHexColors = configuration.collapseHexColors;
        scheduleHighlighting();
    }

    if (!isUpdating && !hasPendingUpdate && !isStreamingInsert)
        replaceAllFromOutside(m_parent->content());
}

void MarkdownEditorCoordinator::replaceAllFromOutside(const QString &text)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    if (view->documentText() == text) {
        m_parent->markContentInEditor();
        return;
    }
    isUpdating = true;
    isReplacingFromOutside = true;
    const QTextCursor old = view->textCursor();
    const int anchor = old.anchor();
    const int position = old.position();
    if (view->document()->isEmpty()) {
        // The first text of the editor is no edit to undo.
        view->setDocumentText(text);
    } else {
        QTextCursor all(view->document());
        all.setPosition(std::clamp(position, 0, view->document()->characterCount() - 1));
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(EditorText::toEditor(text));
        all.endEditBlock();
    }
    // The selection stays at the same offsets, brought inside a shorter text.
    const int last = view->document()->characterCount() - 1;
    QTextCursor restored(view->document());
    restored.setPosition(std::clamp(anchor, 0, last));
    restored.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    view->setTextCursor(restored);
    m_parent->markContentInEditor();
    isReplacingFromOutside = false;
    isUpdating = false;
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::textDidChange()
{
    if (isUpdating || !m_textView)
        return;
    // A streamed answer reaches the document at the stream's own pace
    // (streamInsertChunk) and is coloured when it ends (finishStreamInsert):
    // a whole recolouring between two of its edits would cost more than the
    // edits themselves.
    if (isStreamingInsert) {
        m_parent->markContentChangedInEditor();
        return;
    }
    hasPendingUpdate = true;
    isUpdating = true;
    reportContentChange();
    hasPendingUpdate = false;
    isUpdating = false;
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::selectionDidChange()
{
    if (!isReplacingFromOutside)
        QTimer::singleShot(kVisibleLineReportDelayMs, this, &MarkdownEditorCoordinator::reportVisibleLine);
    if (m_parent->configuration().collapseHexColors)
        recolorCaretSwatches();
}

// With collapsed swatches the code under the caret opens up: only the line
// the caret left and the line it entered are painted again.
void MarkdownEditorCoordinator::recolorCaretSwatches()
{
    HighlightingTextView *view = m_textView;
    if (!view || m_parent->configuration().disableHighlighting)
        return;
    const QTextCursor cursor = view->textCursor();
    const int caret = cursor.position();
    const QTextBlock current = cursor.block();
    QTextDocument *document = view->document();
    for (const QTextBlock &block : {document->findBlockByNumber(m_lastCaretBlock), current}) {
        if (!block.isValid())
            continue;
        m_applier->setBlockSwatches(block, HexColorSwatches::swatches(block.text(), block.position(), true, caret));
    }
    m_lastCaretBlock = current.blockNumber();
}

void MarkdownEditorCoordinator::reportVisibleLine()
{
    HighlightingTextView *view = m_textView;
    if (!view || isReplacingFromOutside)
        return;
    const int scrollable = view->scrollMaximumWithoutPadding();
    if (scrollable <= 0)
        return;
    const auto &callbacks = m_parent->callbacks();
    const double fraction = std::clamp(double(view->verticalScrollBar()->value()) / scrollable, 0.0, 1.0);
    if (callbacks.onScrollChanged)
        callbacks.onScrollChanged(fraction);
    if (callbacks.onVisibleLineChanged)
        callbacks.onVisibleLineChanged(view->topVisibleLine());
}

void MarkdownEditorCoordinator::streamScrollWatch()
{
    HighlightingTextView *view = m_textView;
    if (!isStreamingInsert || !view)
        return;
    const qreal y = streamScrollY();
    if (y < m_lastStreamScrollY - AIStreamInsertion::autoScrollPauseDistance)
        editorAutoScrollPaused = true;
    m_lastStreamScrollY = y;
}

void MarkdownEditorCoordinator::applyTheme(EditorTheme theme, double fontSize)
{
    currentTheme = theme;
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    if (!highlighter)
        highlighter = std::shared_ptr<CodeHighlighter>(CodeHighlighter::create());
    const bool dark = EditorThemes::isDark(theme);
    const QFont font = editorFont(currentFontFamily, fontSize);
    if (highlighter) {
        highlighter->setTheme(EditorThemes::highlightThemeName(theme));
        highlighter->setCodeFont(font);
    }
    if (const auto palette = EditorThemes::palette(theme)) {
        view->setEditorColors(palette->background, palette->text, palette->heading);
    } else {
        const QColor themeBackground = highlighter ? highlighter->themeBackground() : QColor();
        const QColor background = themeBackground.isValid() ? themeBackground : (dark ? QColor(Qt::black) : QColor(Qt::white));
        const QColor plain = plainTextColor(dark);
        view->setEditorColors(background, plain, plain);
    }
    view->setFont(font);
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::scheduleHighlighting()
{
    if (!m_textView)
        return;
    if (m_parent->configuration().disableHighlighting) {
        m_highlightDebouncer->cancel();
        return;
    }
    m_highlightDebouncer->schedule([this] { applyHighlighting(); });
}

void MarkdownEditorCoordinator::flushHighlighting()
{
    m_highlightDebouncer->flush();
}

bool MarkdownEditorCoordinator::isHighlightingPending() const
{
    return m_highlightDebouncer->isPending() || m_passRunning || (m_applier && m_applier->isApplying());
}

qint64 MarkdownEditorCoordinator::longestApplySliceNs() const
{
    return m_applier ? m_applier->longestSliceNs() : 0;
}

// The pass runs on the highlighter's thread; the result is laid over the text only while the text is still the
// one it was computed for, the screen first and the rest between events.
void MarkdownEditorCoordinator::applyHighlighting()
{
    HighlightingTextView *view = m_textView;
    const MarkdownEditorView::Configuration &configuration = m_parent->configuration();
    if (!view || !highlighter || configuration.disableHighlighting)
        return;
    if (m_passRunning) {
        m_passRequestedMeanwhile = true;
        return;
    }
    HighlightingPass::Request request;
    request.text = view->documentText();
    if (request.text.isEmpty())
        return;
    request.language = configuration.highlightLanguage;
    request.palette = EditorThemes::palette(currentTheme);
    request.boldFontAvailable = currentFontFamily.isEmpty();
    request.collapseHexColors = configuration.collapseHexColors;
    request.caret = view->textCursor().position();
    m_lastCaretBlock = view->textCursor().blockNumber();
    // Only sections that changed are laid over the text again: whatever alters
    // the colours of unchanged text (theme, language, font, collapsed swatches)
    // makes every section new.
    const QStringList settings{QString::number(int(currentTheme)), highlighter->themeName(), request.language,
                               QString::number(int(request.boldFontAvailable)),
                               QString::number(int(request.collapseHexColors))};
    if (settings == m_lastPassSettings)
        request.previous = m_lastPass;
    // The last pass, when there is one, had the text as it was when last
    // handed over: each request clears the last pass until its own is done.
    if (request.previous && m_followingChanges) {
        request.changed = m_changedSincePass.isEmpty()
                              ? TextRange{0, 0}
                              : TextRange{m_changedSincePass.from, m_changedSincePass.to - m_changedSincePass.from};
    }
    m_followingChanges = true;
    m_changedSincePass.clear();
    m_lastPass.reset();
    m_lastPassSettings = settings;

    const quint64 revision = m_textRevision;
    m_passRunning = true;
    std::shared_ptr<CodeHighlighter> engine = highlighter;
    m_passCancelled = std::make_shared<std::atomic_bool>(false);
    // On the highlighter's own thread, whose engine lives as long as the
    // program: a pass elsewhere that waited on a job of that thread would take
    // the job over and start an engine of its own (per pool thread). The
    // request moves into the job, so the job alone holds the last pass and
    // the pass takes its lists over instead of copying them.
    QFuture<PassResult> future =
        QtConcurrent::run(&HighlightPass::backgroundThread(), [request = std::move(request), engine, cancelled = m_passCancelled]() mutable -> PassResult {
            const auto highlight = [&engine, &cancelled](const QString &code,
                                                         const QString &language) -> std::optional<HighlightedText> {
                if (cancelled->load())
                    return std::nullopt;
                return engine->highlight(code, language);
            };
            const auto highlightDocument = [&engine, &cancelled](const QString &text, const QString &language,
                                                                 const QString &startState) -> std::optional<HighlightedChunk> {
                if (cancelled->load())
                    return std::nullopt;
                return engine->highlightChunk(text, language, startState);
            };
            auto result = std::make_shared<const HighlightingPass::Result>(
                HighlightingPass::run(request, highlight, highlightDocument, normalizeCodeLanguage));
            // Let go of the highlighter before the result is reported, so
            // once the pass is done nothing of it holds on to the editor's.
            engine.reset();
            return result;
        });
    auto *watcher = new QFutureWatcher<PassResult>(this);
    connect(watcher, &QFutureWatcher<PassResult>::finished, this, [this, watcher, revision] {
        const PassResult result = watcher->result();
        watcher->deleteLater();
        // A finished future holds on to its result: the next pass must be
        // the only holder of this one besides the editor to take its lists over.
        m_passFuture = QFuture<PassResult>();
        m_passRunning = false;
        if (result->valid)
            m_lastPass = result;
        if (m_passRequestedMeanwhile) {
            m_passRequestedMeanwhile = false;
            scheduleHighlighting();
        }
        HighlightingTextView *view = m_textView;
        if (!view || revision != m_textRevision || m_parent->configuration().disableHighlighting || !result->valid)
            return;
        if (result->typingColor)
            view->setTypingColor(*result->typingColor);
        m_applier->apply(result, [this, revision] { return revision == m_textRevision; });
    });
    watcher->setFuture(future);
    m_passFuture = future;
}

void MarkdownEditorCoordinator::followEditForPass(int position, int removed, int added)
{
    // The document at times reports an edit wider than it was, which only
    // widens what the pass compares.
    if (m_followingChanges)
        m_changedSincePass.widen(position, removed, added);
}

void MarkdownEditorCoordinator::applyDisabledHighlighting()
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    m_highlightDebouncer->cancel();
    m_applier->cancel();
    // Colours and font faces go; backgrounds (colour swatches) stay until
    // colouring is back.
    BlockFormatLayers *layers = view->formatLayers();
    for (int property : {int(QTextFormat::ForegroundBrush), int(QTextFormat::FontWeight), int(QTextFormat::FontItalic)}) {
        layers->removeProperty(BlockFormatLayers::Highlighting, property);
        layers->removeProperty(BlockFormatLayers::Swatches, property);
    }
    const QColor plain = plainTextColor(EditorThemes::isDark(currentTheme));
    const QPalette colors = view->palette();
    view->setEditorColors(colors.color(QPalette::Base), plain, view->caretColor().isValid() ? view->caretColor() : plain);
}

void MarkdownEditorCoordinator::replaceText(TextRange range, const QString &text, std::optional<TextRange> selectionAfter)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    QTextDocument *document = view->document();
    const int length = document->characterCount() - 1;
    const TextRange target = range.clampedTo(length);
    const QString inserted = EditorText::toEditor(text);
    QTextCursor cursor(document);
    cursor.setPosition(target.location);
    cursor.setPosition(target.end(), QTextCursor::KeepAnchor);
    // An edit block keeps every call one undo step of its own, never merged
    // with the typing before it. Undo puts the caret back where the cursor
    // stood when the block opened, so it opens at the change: undoing keeps
    // the view there instead of jumping to the first line.
    openEditStep(cursor);
    cursor.insertText(inserted);
    closeEditStep(cursor);
    setSelectedRange(selectionAfter.value_or(TextRange{target.location + int(inserted.size()), 0}));
    view->ensureCursorVisible();
}

void MarkdownEditorCoordinator::insertMarkdown(MarkdownInsertItem item)
{
    MarkdownInsertion::insertMarkdown(*this, item);
}

TextRange MarkdownEditorCoordinator::selectedRange() const
{
    if (!m_textView)
        return {};
    const QTextCursor cursor = m_textView->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void MarkdownEditorCoordinator::setSelectedRange(TextRange range)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    const TextRange clamped = range.clampedTo(view->document()->characterCount() - 1);
    QTextCursor cursor(view->document());
    cursor.setPosition(clamped.location);
    cursor.setPosition(clamped.end(), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

QColorDialog *MarkdownEditorCoordinator::colorDialog()
{
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(m_textView);
        m_colorDialog->setOption(QColorDialog::NoButtons);
        m_colorDialog->setModal(false);
        // Every change in the dialog is written back while the user adjusts it.
        connect(m_colorDialog, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            if (m_textView && m_textView->colorPickerSessionActive && !m_settingDialogColor)
                applyPickedColor(color);
        });
    }
    return m_colorDialog;
}

bool MarkdownEditorCoordinator::handleColorSwatchClick(const QPoint &viewportPoint)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return false;
    const std::optional<int> index = view->characterIndexAt(viewportPoint);
    if (!index)
        return false;
    const QTextBlock block = view->document()->findBlock(*index);
    const auto code = HexColorSwatches::codeAt(block.text(), *index - block.position());
    QColorDialog *dialog = colorDialog();
    if (code) {
        const TextRange range{block.position() + code->start, code->length};
        colorPickerRange = range;
        setSelectedRange({range.end(), 0});
        m_settingDialogColor = true;
        dialog->setCurrentColor(code->color);
        m_settingDialogColor = false;
    } else {
        colorPickerRange.reset();
    }
    view->colorPickerSessionActive = true;
    dialog->show();
    dialog->raise();
    return true;
}

void MarkdownEditorCoordinator::applyPickedColor(const QColor &color)
{
    HighlightingTextView *view = m_textView;
    if (colorPickCooldown || !view)
        return;
    const QString code = HexColorSwatches::hexCode(color);
    const int length = view->document()->characterCount() - 1;
    const int caret = view->textCursor().position();
    TextRange target{caret, 0};
    if (colorPickerRange && colorPickerRange->end() <= length && caret == colorPickerRange->end())
        target = *colorPickerRange;
    if (!view->isReadOnly()) {
        replaceText(target, code);
        colorPickerRange = TextRange{target.location, int(code.size())};
        const QTextBlock block = view->document()->findBlock(target.location);
        m_applier->setBlockSwatches(block, {{target.location, 1, color}});
    }
    view->activateWindow();
    view->setFocus();
    colorPickCooldown = true;
    QTimer::singleShot(kColorPickCooldownMs, this, [this] { colorPickCooldown = false; });
}

HighlightingTextView *MarkdownEditorCoordinator::textView() const
{
    return m_textView;
}
