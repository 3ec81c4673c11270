#include "window/EditorPane.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "window/PaneLayout.h"
#include "window/SharedWindowSettings.h"
#include "window/SlotHost.h"
#include "window/StreamLockNotice.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int undoPillBottomGap = 12;
constexpr int lockNoticeGap = 8;

} // namespace

EditorPane::EditorPane(const WindowSlotContext &window, const QString &text, const QString &filePath,
                       ImageStore images, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_filePath(filePath)
    , m_paneBar(new SlotHost(this))
    , m_findBarInset(new QWidget(this))
    , m_findBar(new SlotHost(this))
    , m_streamingBar(new SlotHost(this))
    , m_undoPill(new SlotHost(this))
    , m_templatePicker(new SlotHost(this))
    , m_lockNotice(new StreamLockNotice(this))
{
    m_lockNotice->hide();
    WindowState *state = window.state;
    DocumentViewModel *model = window.viewModel;
    SharedWindowSettings *settings = window.settings;

    MarkdownEditorView::Callbacks callbacks;
    // One edit: the view model is told; it reads the text from the editor
    // when it renders or counts. The edited mark follows the editor's own
    // modified state (below). What else the window does with a new text
    // listens to textChanged.
    callbacks.onContentChange = [this, model] {
        model->contentDidChange();
        noteTextChanged();
        refreshLayers();
        Q_EMIT textChanged();
    };
    callbacks.onCoordinatorReady = [this](MarkdownEditorCoordinator *coordinator) { takeCoordinator(coordinator); };
    // One-way sync from the editor to whichever preview coordinator the
    // window holds now (a reload replaces it); nothing before there is one.
    const auto syncMode = [settings] {
        const EditorSettings &editor = settings->editor();
        return scrollSync(editor.scrollSyncEnabled, editor.useLineBasedScrollSync);
    };
    callbacks.onScrollChanged = [state, syncMode](double fraction) {
        if (syncMode() == ScrollSync::byFraction && state->previewCoordinator())
            state->previewCoordinator()->scrollToPercentage(fraction);
    };
    callbacks.onVisibleLineChanged = [state, syncMode](int line) {
        if (syncMode() == ScrollSync::bySourceLine && state->previewCoordinator())
            state->previewCoordinator()->scrollToSourceLine(line);
    };
    callbacks.onSaveImage = std::move(images.saveImage);
    callbacks.onPlaceImageFile = std::move(images.placeImageFile);

    MarkdownEditorView::Configuration configuration;
    configuration.takeSettings(settings->editor());
    configuration.documentURL = filePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(filePath);
    configuration.highlightLanguage = highlightLanguage(model->documentType(), filePath);
    m_editor = new MarkdownEditorView(configuration, std::move(callbacks), this);
    m_editor->followUserDefaults(settings->store());
    m_editor->setContent(text);
    m_textWasBlank = m_editor->contentIsBlank();
    followModifiedState(state);
    // The view model goes before the window's widgets; the guard is for
    // reads during their teardown.
    model->setContentSource([editor = QPointer(m_editor)] { return editor ? editor->content() : QString(); });

    m_findBarInset->setFixedHeight(int(PaneLayout::toolbarHeight));
    m_findBarInset->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_paneBar);
    layout->addWidget(m_findBarInset);
    layout->addWidget(m_findBar);
    layout->addWidget(m_editor, 1);
    for (SlotHost *overlay : {m_streamingBar, m_undoPill, m_templatePicker}) {
        overlay->installEventFilter(this);
        connect(overlay, &SlotHost::contentChanged, this, &EditorPane::placeOverlays);
    }
    m_paneBar->installEventFilter(this);

    connect(model, &DocumentViewModel::documentTypeChanged, this, &EditorPane::refreshConfiguration);
    for (auto signal : {&WindowState::isFocusModeChanged, &WindowState::showSearchBarChanged,
                        &WindowState::showAIUndoPillChanged, &WindowState::isAIStreamingIntoEditorChanged})
        connect(state, signal, this, &EditorPane::refreshLayers);
    refreshLayers();
}

QString EditorPane::highlightLanguage(DocumentType type, const QString &filePath)
{
    switch (type) {
    case DocumentType::markdown:
        return QStringLiteral("markdown");
    case DocumentType::html:
        return QStringLiteral("xml");
    case DocumentType::code:
        if (filePath.isEmpty())
            return QStringLiteral("plaintext");
        return DocumentType::highlightLanguage(QFileInfo(filePath).suffix().toLower());
    case DocumentType::plainText:
        break;
    }
    return QStringLiteral("plaintext");
}

EditorPane::ScrollSync EditorPane::scrollSync(bool scrollSyncEnabled, bool useLineBasedScrollSync)
{
    if (!scrollSyncEnabled)
        return ScrollSync::none;
    return useLineBasedScrollSync ? ScrollSync::bySourceLine : ScrollSync::byFraction;
}

bool EditorPane::showsTemplatePicker(bool isBlank, bool hasFile, bool isFocusMode, bool setAside)
{
    return !hasFile && !isFocusMode && isBlank && !setAside;
}

bool EditorPane::isTemplatePickerShown() const
{
    return m_templatePicker->isAllowed() && m_templatePicker->content();
}

void EditorPane::noteTextChanged()
{
    // An edit made while the picker shows (a space, a new line: white space
    // keeps the text blank) is the user writing: the picker stays away. A
    // text emptied of every character, or emptied down to white space after
    // it held words, brings the picker back.
    const bool blank = m_editor->contentIsBlank();
    if (m_editor->contentIsEmpty())
        m_pickerAside = false;
    else if (isTemplatePickerShown())
        m_pickerAside = true;
    else if (blank && !m_textWasBlank)
        m_pickerAside = false;
    m_textWasBlank = blank;
}

void EditorPane::setTemplatePickerAside()
{
    m_pickerAside = true;
    refreshLayers();
    focusEditorAtEnd();
}

void EditorPane::focusEditorAtEnd()
{
    QPlainTextEdit *view = m_editor->textView();
    view->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
}

void EditorPane::followModifiedState(WindowState *state)
{
    // The edited mark is the editor document's modified state, which knows
    // the saved revision: undoing back to the saved text clears the mark,
    // redoing sets it again. Whoever marks the window saved (or edited, as a
    // template does) sets the document's state in turn.
    QPlainTextEdit *text = m_editor->textView();
    text->document()->setModified(state->hasUnsavedChanges());
    connect(text, &QPlainTextEdit::modificationChanged, state, &WindowState::setHasUnsavedChanges);
    connect(state, &WindowState::hasUnsavedChangesChanged, text, [text, state] {
        if (text->document()->isModified() != state->hasUnsavedChanges())
            text->document()->setModified(state->hasUnsavedChanges());
    });
}

void EditorPane::setText(const QString &text)
{
    m_editor->setContent(text);
    m_window.viewModel->updateContent(text);
    noteTextChanged();
    refreshLayers();
    Q_EMIT textChanged();
}

void EditorPane::setFilePath(const QString &filePath)
{
    if (filePath == m_filePath)
        return;
    m_filePath = filePath;
    refreshConfiguration();
    refreshLayers();
}

void EditorPane::refreshConfiguration()
{
    MarkdownEditorView::Configuration configuration = m_editor->configuration();
    configuration.documentURL = m_filePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_filePath);
    configuration.highlightLanguage = highlightLanguage(m_window.viewModel->documentType(), m_filePath);
    if (!(configuration == m_editor->configuration()))
        m_editor->update(configuration);
}

void EditorPane::takeCoordinator(MarkdownEditorCoordinator *coordinator)
{
    WindowState *state = m_window.state;
    state->setEditorCoordinator(coordinator);
    // The undo pill shows while the editor reports tinted AI text, also for
    // an empty range; a report without a range hides it.
    QPointer<WindowState> guarded = state;
    coordinator->onAIHighlightChanged = [guarded](std::optional<TextRange> range) {
        if (guarded)
            guarded->setShowAIUndoPill(range.has_value());
    };
    if (HighlightingTextView *view = coordinator->textView()) {
        connect(view, &QPlainTextEdit::selectionChanged, this, &EditorPane::refreshSelection, Qt::UniqueConnection);
        // The streaming bar moves on in the frames the streamed text paints
        // anyway, instead of in frames of its own.
        connect(view->document(), &QTextDocument::contentsChanged, this, &EditorPane::advanceStreamingBar,
                Qt::UniqueConnection);
        // Keys dropped while an answer is written in are not lost unseen.
        connect(view, &HighlightingTextView::inputDroppedWhileLocked, this, [this] {
            m_lockNotice->setVisible(m_window.state->isAIStreamingIntoEditor());
            placeOverlays();
        });
    }
    refreshSelection();
}

void EditorPane::advanceStreamingBar()
{
    if (m_window.state->isAIStreamingIntoEditor() && m_streamingBar->content())
        m_streamingBar->content()->update();
}

void EditorPane::refreshSelection()
{
    // A selection is at least one character of the text view that still exists.
    MarkdownEditorCoordinator *coordinator = m_window.state->editorCoordinator();
    HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr;
    m_window.state->setHasSelection(view && view->textCursor().hasSelection());
}

void EditorPane::refreshLayers()
{
    const WindowState *state = m_window.state;
    const bool focus = state->isFocusMode();
    m_paneBar->setAllowed(!focus);
    m_findBar->setAllowed(state->showSearchBar());
    m_findBarInset->setVisible(focus && state->showSearchBar() && m_findBar->content());
    m_streamingBar->setAllowed(state->isAIStreamingIntoEditor());
    if (!state->isAIStreamingIntoEditor())
        m_lockNotice->hide();
    m_undoPill->setAllowed(state->showAIUndoPill());
    m_templatePicker->setAllowed(
        showsTemplatePicker(m_editor->contentIsBlank(), !m_filePath.isEmpty(), focus, m_pickerAside));
    placeOverlays();
}

void EditorPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool EditorPane::eventFilter(QObject *watched, QEvent *event)
{
    // The picker lies over the editor, which keeps the keys: a new tab or
    // window starts with the focus there (the tab's switch may have left it
    // on the first field of the new tab, such as the AI prompt), unless a
    // sheet over the window holds it. Asked once the tab's own focus moves
    // are done.
    if (watched == m_templatePicker && event->type() == QEvent::Show) {
        QTimer::singleShot(0, this, [this] {
            if (!isTemplatePickerShown() || !m_templatePicker->isVisible() || QApplication::activeModalWidget())
                return;
            for (const QWidget *at = window()->focusWidget(); at; at = at->parentWidget()) {
                if (at->objectName() == QLatin1String("sheetLayer"))
                    return;
            }
            focusEditorAtEnd();
        });
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void EditorPane::placeOverlays()
{
    const int barTop = m_paneBar->isVisible() ? m_paneBar->geometry().bottom() + 1 : 0;
    const int barHeight = qMax(2, m_streamingBar->sizeHint().height());
    m_streamingBar->setGeometry(0, barTop, width(), barHeight);
    m_streamingBar->raise();
    const QSize notice = m_lockNotice->sizeWithin(width() - 2 * lockNoticeGap);
    m_lockNotice->setGeometry((width() - notice.width()) / 2, barTop + barHeight + lockNoticeGap, notice.width(),
                              notice.height());
    m_lockNotice->raise();

    // The picker covers the pane below its bar, the editor's place.
    m_templatePicker->setGeometry(0, barTop, width(), qMax(0, height() - barTop));
    m_templatePicker->raise();

    const QSize pill = m_undoPill->sizeHint().boundedTo(size());
    QRect pillRect((width() - pill.width()) / 2, height() - pill.height() - undoPillBottomGap, pill.width(),
                   pill.height());
    const QRect obstacle = m_bottomObstacle ? m_bottomObstacle() : QRect();
    if (obstacle.isValid() && obstacle.intersects(pillRect))
        pillRect.moveBottom(obstacle.top() - undoPillBottomGap);
    m_undoPill->setGeometry(pillRect);
    m_undoPill->raise();
}
