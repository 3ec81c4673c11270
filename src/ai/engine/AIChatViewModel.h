#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class MarkdownEditorCoordinator;
class QNetworkAccessManager;
class UserDefaults;

// The chat state of one document window. The window creates one with itself
// and keeps it for its lifetime; the AI panel reads and drives it, and the
// window hands it the editor, the document's name and a sentence about the
// preview's background.
//
// Two flags are per window in memory but share one stored value each
// ("aiPanelVisible", "aiStreamIntoEditor"): every write stores the value, so
// the last window to write wins and new windows start from it.
class AIChatViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPanelVisible READ isPanelVisible WRITE setIsPanelVisible NOTIFY isPanelVisibleChanged)
    Q_PROPERTY(bool streamIntoEditor READ streamIntoEditor WRITE setStreamIntoEditor NOTIFY streamIntoEditorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString previewThemeHint READ previewThemeHint WRITE setPreviewThemeHint NOTIFY previewThemeHintChanged)

public:
    static inline const QString panelVisibleKey = QStringLiteral("aiPanelVisible");
    static inline const QString streamIntoEditorKey = QStringLiteral("aiStreamIntoEditor");

    // Reads both flags from `store` (the standard store in the program).
    explicit AIChatViewModel(UserDefaults &store, QObject *parent = nullptr);
    ~AIChatViewModel() override;

    // The AI panel is shown in the window.
    bool isPanelVisible() const { return m_isPanelVisible; }
    // Stores the value under "aiPanelVisible", also when it is unchanged.
    void setIsPanelVisible(bool visible);
    void togglePanel();

    // Answers are also typed into the editor (default true).
    bool streamIntoEditor() const { return m_streamIntoEditor; }
    // Stores the value under "aiStreamIntoEditor", also when it is unchanged.
    void setStreamIntoEditor(bool on);

    // A reply is being produced.
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);

    // The editor of the same window, held weakly; a change of object notifies.
    MarkdownEditorCoordinator *editorCoordinator() const;
    void setEditorCoordinator(MarkdownEditorCoordinator *coordinator);

    // How the preview's background reads, for answers that write HTML or CSS.
    QString previewThemeHint() const { return m_previewThemeHint; }
    void setPreviewThemeHint(const QString &hint);

    // The document's file name without extension; none while untitled. It
    // labels the window's conversation.
    std::optional<QString> documentName() const { return m_documentName; }
    void updateDocumentName(const std::optional<QString> &name);

    // The window's own network session: its chat requests go through it, so
    // stopping one window's reply never touches another window's.
    QNetworkAccessManager &networkSession() const { return *m_networkSession; }

Q_SIGNALS:
    void isPanelVisibleChanged();
    void streamIntoEditorChanged();
    void isLoadingChanged();
    void editorCoordinatorChanged();
    void previewThemeHintChanged();
    void documentNameChanged();

private:
    UserDefaults &m_store;
    bool m_isPanelVisible = false;
    bool m_streamIntoEditor = true;
    bool m_isLoading = false;
    QPointer<MarkdownEditorCoordinator> m_editorCoordinator;
    QString m_previewThemeHint;
    std::optional<QString> m_documentName;
    QNetworkAccessManager *m_networkSession;
};
