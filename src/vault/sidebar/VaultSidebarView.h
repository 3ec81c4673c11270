#pragma once

#include "platform/NewestOnlyJobQueue.h"
#include "platform/WatchedWindow.h"
#include "vault/VaultManager.h"
#include "vault/VaultSearch.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/sidebar/VaultSyntaxHelp.h"

#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BacklinksSection;
class GraphSection;
class Debouncer;
class VaultEmbeddingsService;
class QLabel;
class RecentsSection;
class TagsSection;
class VaultSearchBar;
class VaultTagFilterBar;
class QStackedLayout;
class QVBoxLayout;
class VaultFileListView;
class VaultHeaderBar;
class VaultNoVaultView;

// One window's browser of the shared vault: the no-vault view while no vault
// is open, else a column of the header bar, the search bar, the tag filter
// bar, the recent documents, the file list (search results, a tag's files or
// the folder tree), the tags, the backlinks of the window's note and the
// status line. Every sidebar follows the one VaultManager, so opening, creating or
// closing a vault in one window switches them all. The sidebar knows the
// document its own window shows (the active file) and opens vault files as
// documents of the program.
class VaultSidebarView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QUrl activeFileURL READ activeFileURL NOTIFY activeFileURLChanged)

public:
    static constexpr int maxRecentFiles = 8;
    static constexpr int activeFileRetries = 5;
    static constexpr int activeFileRetryMs = 500;

    // A sidebar over the shared vault.
    explicit VaultSidebarView(QWidget *parent = nullptr);
    // A sidebar over `manager` (tests).
    explicit VaultSidebarView(VaultManager &manager, QWidget *parent = nullptr);
    ~VaultSidebarView() override;

    VaultManager &vaultManager() const { return m_manager; }
    QUrl activeFileURL() const { return m_activeFileURL; }
    bool isActiveFileInVault() const;
    QStringList recentFiles() const { return m_recentFiles; }
    int graphResetTrigger() const { return m_graphResetTrigger; }
    bool isShowingVault() const;

    // The search field's text; any text, spaces too, is a query. The search
    // runs on a worker over the texts the scan kept; the newest query wins
    // and the list takes its results when they come.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isSearching() const { return m_searchQueue.isRunning(); }
    // The results the list shows (empty outside search mode).
    QList<VaultSearchResult> searchResults() const { return m_results; }
    // The tag whose files the list shows while no search is on.
    std::optional<QString> activeTagFilter() const { return m_activeTagFilter; }
    void setActiveTagFilter(const std::optional<QString> &tag);

    // The search by meaning: every change of the search text goes through a
    // 0.25 s debounce; a trimmed text under 3 characters empties the chunks
    // at once; a search whose text changed meanwhile writes nothing.
    void scheduleRelatedSearch(const QString &newText);
    QList<VaultChunk> relatedChunks() const { return m_relatedChunks; }
    // Opens the chunk's note when it is a file of the open vault.
    void openRelatedChunk(const QString &fileRelativePath);
    // How many searches by meaning this sidebar sent (tests).
    int relatedSearchesSent() const { return m_relatedSearchesSent; }
    Debouncer *relatedSearchDebouncer() const { return m_relatedDebounce; }
    // The embeddings index the search by meaning asks (the shared one unless
    // a test sets another).
    void setEmbeddingsService(VaultEmbeddingsService &service);

    // Opens a vault file: text files as documents of the program (the new
    // window shows the vault sidebar), anything else in the desktop's default
    // application.
    void openFile(const VaultFile &file);
    void openRecentFile(const QUrl &url);
    // A new "Untitled" note in the vault's root folder, opened at once.
    void createNewNote();
    void rescanVault();
    // The panels of the no-vault view and the vault menu, window-modal.
    void createNewVault();
    // Invokable by name: the document window offers it when a recording
    // needs a vault, without knowing the sidebar's type.
    Q_INVOKABLE void openVaultFolder();
    void openHistoryEntry(const VaultManager::VaultHistoryEntry &entry);
    void showVaultHelp();

    // The window's document becomes the active file (when it has a file).
    void updateActiveFile();
    // updateActiveFile now, and again every activeFileRetryMs while no file
    // is known, at most `retriesLeft` more times.
    void resolveActiveFile(int retriesLeft);
    void refreshRecentFiles();

    // What the sidebar reaches outside itself; the defaults go through the
    // document window that holds it. Tests replace them.
    void setWindowDocumentLookup(std::function<QString()> lookup);
    void setDocumentOpener(std::function<void(const QString &path)> opener);
    void setExternalOpener(std::function<void(const QUrl &url)> opener);
    void setRecentDocumentsSource(std::function<QStringList()> source);

    // Parts, for the window's wiring and for tests.
    VaultHeaderBar *headerBar() const { return m_header; }
    VaultNoVaultView *noVaultView() const { return m_noVault; }
    VaultFileListView *fileList() const { return m_fileList; }
    QLabel *statusLine() const { return m_status; }
    VaultSearchBar *searchBar() const { return m_searchBar; }
    VaultTagFilterBar *tagFilterBar() const { return m_tagBar; }
    RecentsSection *recentsSection() const { return m_recents; }
    TagsSection *tagsSection() const { return m_tags; }
    BacklinksSection *backlinksSection() const { return m_backlinks; }
    // The knowledge graph's place, between the tags and the backlinks; the
    // sidebar puts its GraphSection there.
    void setGraphSection(QWidget *section);
    GraphSection *graphSection() const;
    QFileDialog *openDialog() const { return m_dialog; }
    VaultSyntaxHelpPopup *helpPopup() const { return m_helpPopup; }
    // Where later sections go in the open-vault column, top to bottom.
    QVBoxLayout *vaultColumn() const { return m_column; }

Q_SIGNALS:
    void activeFileURLChanged();
    void recentFilesChanged();
    void graphResetTriggerChanged();
    void searchTextChanged();
    void searchResultsChanged();
    void activeTagFilterChanged();
    void relatedChunksChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void setActiveFileURL(const QUrl &url);
    void refreshMode();
    void refreshList();
    void refreshStatus();
    void refreshSections();
    // The open sections and the file tree share the column's height.
    void scheduleSectionHeights();
    void fitSectionHeights();
    void startSearch();
    void refreshRelated();
    void openDocument(const QString &path);
    QFileDialog *makeDialog(const QString &title);

    VaultManager &m_manager;
    QUrl m_activeFileURL;
    QStringList m_recentFiles;
    int m_graphResetTrigger = 0;
    QString m_searchText;
    std::optional<QString> m_activeTagFilter;
    QList<VaultSearchResult> m_results;
    NewestOnlyJobQueue m_searchQueue;
    int m_searchGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_searchCancel;
    VaultEmbeddingsService *m_embeddings;
    QMetaObject::Connection m_embeddingsStatus;
    Debouncer *m_relatedDebounce;
    QList<VaultChunk> m_relatedChunks;
    int m_relatedGeneration = 0;
    int m_relatedSearchesSent = 0;
    int m_retriesLeft = 0;
    QTimer m_retryTimer;
    bool m_sectionHeightsQueued = false;
    WatchedWindow m_watchedWindow;
    QPointer<QFileDialog> m_dialog;
    QPointer<VaultSyntaxHelpPopup> m_helpPopup;

    std::function<QString()> m_documentLookup;
    std::function<void(const QString &)> m_documentOpener;
    std::function<void(const QUrl &)> m_externalOpener;
    std::function<QStringList()> m_recentSource;

    QStackedLayout *m_stack = nullptr;
    VaultNoVaultView *m_noVault = nullptr;
    QWidget *m_vaultContent = nullptr;
    QVBoxLayout *m_column = nullptr;
    VaultHeaderBar *m_header = nullptr;
    VaultSearchBar *m_searchBar = nullptr;
    VaultTagFilterBar *m_tagBar = nullptr;
    RecentsSection *m_recents = nullptr;
    VaultFileListView *m_fileList = nullptr;
    TagsSection *m_tags = nullptr;
    QVBoxLayout *m_graphSlot = nullptr;
    QPointer<GraphSection> m_graphSection;
    BacklinksSection *m_backlinks = nullptr;
    QLabel *m_status = nullptr;
};
