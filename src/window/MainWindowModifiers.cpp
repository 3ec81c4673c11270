#include "window/MainWindowModifiers.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownInsertItem.h"
#include "export/settings/ExportSettingsManager.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/TextTrim.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include <QFileInfo>
#include <QTimer>

MainWindowModifiers::MainWindowModifiers(MainWindowView &window)
    : QObject(&window)
    , m_window(window)
{
    WindowState *state = window.state();
    connect(state, &WindowState::showPDFPreviewChanged, this, [this, state] {
        if (state->showPDFPreview())
            Q_EMIT previewPDFRequested();
        else
            state->setPreviewPDFData({});
    });
    // The view model renders the page again in the new theme by itself.
    connect(window.viewModel(), &DocumentViewModel::selectedThemeChanged, this, [this, state] {
        if (state->showPDFPreview())
            Q_EMIT previewPDFRequested();
    });
    // Page setup made in the preview bar (or anywhere else): kept for the
    // next export while the user asked to remember it, and shown at once.
    connect(window.viewModel(), &DocumentViewModel::exportSettingsChanged, this, [this, state] {
        ExportSettingsManager::shared().saveIfRemembered(m_window.viewModel()->exportSettings());
        if (state->showPDFPreview())
            Q_EMIT previewPDFRequested();
    });
    wireNotifications();
}

void MainWindowModifiers::windowAppeared()
{
    // The view model has had the file and the text since the window was
    // built; what is left happens on the window's first showing.
    WindowState *state = m_window.state();
    const QString &text = m_window.viewModel()->currentContent();
    if (m_window.filePath().isEmpty() && !text.isEmpty())
        QTimer::singleShot(untitledTitleDelayMs, this, [this] { m_window.refreshTitle(); });
    // A blank document starts with both panes, whatever the window restored.
    if (isBlank(text))
        state->setViewMode(ViewMode::split);
    if (state->showPDFPreview())
        QTimer::singleShot(previewPDFDelayMs, this, [this] {
            if (m_window.state()->showPDFPreview())
                Q_EMIT previewPDFRequested();
        });
}

void MainWindowModifiers::textChanged()
{
    ++m_editRevision;
    if (m_window.state()->showPDFPreview())
        Q_EMIT previewPDFRegenerationRequested();
    // An untitled window follows its text's title; the title looks at the
    // beginning of the text only. It is this window's own title, whichever
    // window is active meanwhile.
    if (m_window.filePath().isEmpty())
        m_window.refreshTitle();
}

void MainWindowModifiers::fileChanged()
{
    m_window.refreshTitle();
}

void MainWindowModifiers::noteSaved()
{
    m_savedRevision = m_editRevision;
}

bool MainWindowModifiers::editorIsInKeyWindow() const
{
    const MarkdownEditorCoordinator *coordinator = m_window.state()->editorCoordinator();
    const HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr;
    return view && view->isVisible() && view->window()->isActiveWindow();
}

void MainWindowModifiers::wireNotifications()
{
    NotificationCenter &centre = NotificationCenter::defaultCenter();
    centre.observe(Notifications::documentDidSave, this, [this](const QVariant &object) { documentDidSave(object); });
    centre.observe(Notifications::insertMarkdown, this, [this](const QVariant &object) {
        // Menus post this for whichever document window the user works in.
        if (!editorIsInKeyWindow() || object.metaType() != QMetaType::fromType<MarkdownInsertItem>())
            return;
        if (MarkdownEditorCoordinator *coordinator = m_window.state()->editorCoordinator())
            coordinator->insertMarkdown(object.value<MarkdownInsertItem>());
    });
}

void MainWindowModifiers::documentDidSave(const QVariant &object)
{
    // Only the window whose file was written, and only when that write
    // holds its newest edit: every other window keeps its edited mark.
    const QString path = m_window.filePath();
    if (path.isEmpty() || !object.toStringList().contains(path))
        return;
    if (m_savedRevision == m_editRevision)
        m_window.state()->setHasUnsavedChanges(false);
}
