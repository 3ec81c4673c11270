#include "ai/engine/AIChatViewModel.h"

#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>

AIChatViewModel::AIChatViewModel(UserDefaults &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_isPanelVisible(store.boolValue(panelVisibleKey, false))
    , m_streamIntoEditor(store.boolValue(streamIntoEditorKey, true))
    , m_networkSession(new QNetworkAccessManager(this))
{
}

AIChatViewModel::~AIChatViewModel() = default;

void AIChatViewModel::setIsPanelVisible(bool visible)
{
    m_store.setValue(panelVisibleKey, visible);
    if (m_isPanelVisible == visible)
        return;
    m_isPanelVisible = visible;
    Q_EMIT isPanelVisibleChanged();
}

void AIChatViewModel::togglePanel()
{
    setIsPanelVisible(!m_isPanelVisible);
}

void AIChatViewModel::setStreamIntoEditor(bool on)
{
    m_store.setValue(streamIntoEditorKey, on);
    if (m_streamIntoEditor == on)
        return;
    m_streamIntoEditor = on;
    Q_EMIT streamIntoEditorChanged();
}

void AIChatViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

MarkdownEditorCoordinator *AIChatViewModel::editorCoordinator() const
{
    return m_editorCoordinator;
}

void AIChatViewModel::setEditorCoordinator(MarkdownEditorCoordinator *coordinator)
{
    if (m_editorCoordinator == coordinator)
        return;
    m_editorCoordinator = coordinator;
    Q_EMIT editorCoordinatorChanged();
}

void AIChatViewModel::setPreviewThemeHint(const QString &hint)
{
    if (m_previewThemeHint == hint)
        return;
    m_previewThemeHint = hint;
    Q_EMIT previewThemeHintChanged();
}

void AIChatViewModel::updateDocumentName(const std::optional<QString> &name)
{
    if (m_documentName == name)
        return;
    m_documentName = name;
    Q_EMIT documentNameChanged();
}
