#include "editor/MarkdownEditorCoordinator.h"

#include "editor/BlockFormatLayers.h"
#include "editor/EditorFont.h"
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/LineNumberRuler.h"
#include "editor/MarkdownEditorView.h"
#include "editor/SpellCheckLayer.h"
#include "platform/Debouncer.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace {
constexpr int kHighlightDelayMs = 100;
constexpr int kVisibleLineReportDelayMs = 16;
constexpr qreal kScrollPastEndSpace = 300;

QColor plainTextColor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}
} // namespace

MarkdownEditorCoordinator::MarkdownEditorCoordinator(MarkdownEditorView *parent)
    : QObject(parent)
    , m_parent(parent)
    , m_highlightDebouncer(new Debouncer(kHighlightDelayMs, this))
{
}

MarkdownEditorCoordinator::~MarkdownEditorCoordinator() = default;

void MarkdownEditorCoordinator::attach(HighlightingTextView *textView)
{
    m_textView = textView;
    const MarkdownEditorView::Configuration &configuration = m_parent->configuration();
    documentURL = configuration.documentURL;
    currentFontFamily = configuration.fontFamily;
    textView->setFont(editorFont(configuration.fontFamily, configuration.fontSize));
    textView->spellCheck()->setEnabled(configuration.spellCheckEnabled);
    textView->setTextDirection(configuration.textDirection);
    textView->streamScrollCallback = [guard = QPointer(this)] {
        if (guard)
            guard->streamScrollWatch();
    };

    connect(textView->document(), &QTextDocument::contentsChanged, this, &MarkdownEditorCoordinator::textDidChange);
    connect(textView, &QPlainTextEdit::cursorPositionChanged, this, &MarkdownEditorCoordinator::selectionDidChange);
    connect(textView, &QPlainTextEdit::selectionChanged, this, &MarkdownEditorCoordinator::selectionDidChange);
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
    if (view->textDirection() != configuration.textDirection)
        view->setTextDirection(configuration.textDirection);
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
    if (!view || view->documentText() == text)
        return;
    isUpdating = true;
    const QTextCursor old = view->textCursor();
    const int anchor = old.anchor();
    const int position = old.position();
    if (view->document()->isEmpty()) {
        // The first text of the editor is no edit to undo.
        view->setDocumentText(text);
    } else {
        QTextCursor all(view->document());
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
    isUpdating = false;
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::textDidChange()
{
    if (isUpdating || !m_textView)
        return;
    hasPendingUpdate = true;
    const QString text = m_textView->documentText();
    isUpdating = true;
    m_parent->storeContentFromEditor(text);
    if (m_parent->callbacks().onContentChange)
        m_parent->callbacks().onContentChange(text);
    hasPendingUpdate = false;
    isUpdating = false;
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::selectionDidChange()
{
    QTimer::singleShot(kVisibleLineReportDelayMs, this, &MarkdownEditorCoordinator::reportVisibleLine);
}

void MarkdownEditorCoordinator::reportVisibleLine()
{
    HighlightingTextView *view = m_textView;
    if (!view)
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
    const qreal y = view->verticalScrollBar()->value() * qreal(view->fontMetrics().lineSpacing());
    if (y < m_lastStreamScrollY - 10)
        editorAutoScrollPaused = true;
    m_lastStreamScrollY = y;
}

void MarkdownEditorCoordinator::applyTheme(EditorTheme theme, double fontSize)
{
    currentTheme = theme;
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    const bool dark = EditorThemes::isDark(theme);
    if (const auto palette = EditorThemes::palette(theme)) {
        view->setEditorColors(palette->background, palette->text, palette->heading);
    } else {
        const QColor plain = plainTextColor(dark);
        view->setEditorColors(dark ? QColor(Qt::black) : QColor(Qt::white), plain, plain);
    }
    view->setFont(editorFont(currentFontFamily, fontSize));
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

void MarkdownEditorCoordinator::applyHighlighting()
{
}

void MarkdownEditorCoordinator::applyDisabledHighlighting()
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    m_highlightDebouncer->cancel();
    // Colours go; backgrounds (colour swatches) stay until colouring is back.
    view->formatLayers()->removeProperty(BlockFormatLayers::Highlighting, QTextFormat::ForegroundBrush);
    const QColor plain = plainTextColor(EditorThemes::isDark(currentTheme));
    const QPalette colors = view->palette();
    view->setEditorColors(colors.color(QPalette::Base), plain, plain);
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
    // An edit block keeps every call one undo step of its own, never merged
    // with the typing before it.
    cursor.beginEditBlock();
    cursor.setPosition(target.location);
    cursor.setPosition(target.end(), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    cursor.endEditBlock();
    setSelectedRange(selectionAfter.value_or(TextRange{target.location + int(inserted.size()), 0}));
    view->ensureCursorVisible();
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
