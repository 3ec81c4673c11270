/*
 * Joins one window to the shared vault: manager signals and typed text come in, and the refresh
 * methods push the resulting state into the child views. The query and the tag filter together
 * decide what the list shows, through refreshList. Text search and search by meaning run
 * asynchronously, each with a generation number that rises with a new request, so a late answer to
 * an old query is dropped. Section heights are worked out apart from this, at most once per event
 * loop pass unless the sidebar is resized. The outside world (window document, openers, recent
 * list) is reached through replaceable functions, which the constructor sets before it builds the
 * widgets.
 */
#include "vault/sidebar/VaultSidebarView.h"

#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"
#include "platform/WaitingJobs.h"
#include "preview/RecentDocuments.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"
#include "vault/VaultWriter.h"
#include "platform/Debouncer.h"
#include "vault/VaultIndex.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "vault/sidebar/RelatedIdeas.h"
#include "vault/sidebar/BacklinksSection.h"
#include "vault/sidebar/GraphSection.h"
#include "vault/sidebar/RecentsSection.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/TagsSection.h"
#include "vault/sidebar/VaultSearchBar.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultHeaderBar.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultNoVaultView.h"
#include "vault/sidebar/VaultSidebarRules.h"
#include "vault/sidebar/VaultSyntaxHelp.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SidebarStateRelay.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

// The document window (tab) that holds `widget`.
MainWindowView *hostView(const QWidget *widget)
{
    // The search starts at the parent and stops at the nearest match. It is repeated on each call
    // instead of being cached, so a sidebar moved to another window finds its new host.
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<MainWindowView *>(w))
            return view;
    }
    return nullptr;
}

} // namespace

VaultSidebarView::VaultSidebarView(QWidget *parent)
    : VaultSidebarView(VaultManager::shared(), parent)
{
}

// The order here matters: the default functions are set first, build() then creates the child
// views, and only after that come the connections and first refreshes, whose handlers use those
// views without a null check.
VaultSidebarView::VaultSidebarView(VaultManager &manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_embeddings(&VaultEmbeddingsService::shared())
    , m_relatedDebounce(new Debouncer(RelatedIdeas::debounceMs, this))
{
    // Without a host the path is empty, which updateActiveFile takes as "nothing new" and not as
    // "no document".
    m_documentLookup = [this]() -> QString {
        const MainWindowView *view = hostView(this);
        return view ? view->filePath() : QString();
    };
    m_documentOpener = [this](const QString &path) {
        // The window's host opens what the window asks for, as a tab of its own
        // or by bringing the open one forward.
        if (MainWindowView *view = hostView(this))
            Q_EMIT view->openDocumentRequested(path, QString());
    };
    m_externalOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_recentSource = [] { return RecentDocuments(UserDefaults::standard()).paths(); };

    // Single shot, because resolveActiveFile decides after each try whether another is due.
    // Started with 5 retries, the timer calls it with 4, 3, 2, 1 and 0, and the call with 0 does
    // not start it again: six tries in all, spread over about 2.5 s.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(activeFileRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { resolveActiveFile(m_retriesLeft - 1); });

    build();

    connect(&m_manager, &VaultManager::vaultURLChanged, this, &VaultSidebarView::refreshMode);
    // During a search refreshList runs the query again, so results follow files that were added or
    // removed.
    connect(&m_manager, &VaultManager::filesChanged, this, [this] {
        refreshList();
        refreshStatus();
    });
    // Results of a search show excerpts of the notes' texts.
    connect(&m_manager, &VaultManager::notesChanged, this, [this] {
        if (!m_searchText.isEmpty())
            refreshList();
    });
    // The end of a scan is also a moment to ask the window for its document again; the start only
    // changes the status line.
    connect(&m_manager, &VaultManager::isScanningChanged, this, [this] {
        refreshStatus();
        if (!m_manager.isScanning())
            updateActiveFile();
    });
    connect(&m_manager, &VaultManager::editedFileURLsChanged, this,
            [this] { m_fileList->listModel()->setEditedFileURLs(m_manager.editedFileURLs()); });
    connect(this, &VaultSidebarView::activeFileURLChanged, this, [this] {
        m_fileList->listModel()->setActiveFileURL(m_activeFileURL);
        refreshSections();
    });
    connect(this, &VaultSidebarView::recentFilesChanged, this, &VaultSidebarView::refreshSections);
    // The signal reports later changes only, so the files already edited when this sidebar is
    // created are handed over once by hand.
    m_fileList->listModel()->setEditedFileURLs(m_manager.editedFileURLs());
    connect(this, &VaultSidebarView::searchTextChanged, this,
            [this] { scheduleRelatedSearch(m_searchText); });
    // The constructor has so far only stored the pointer; this call makes the status connection.
    setEmbeddingsService(*m_embeddings);
    refreshMode();
}

void VaultSidebarView::setEmbeddingsService(VaultEmbeddingsService &service)
{
    // Without this, a replaced service would go on refreshing the section. On the first call the
    // connection is still empty and disconnecting it does nothing. The service is not owned here
    // and has to outlive its use by the sidebar.
    disconnect(m_embeddingsStatus);
    m_embeddings = &service;
    m_embeddingsStatus =
        connect(m_embeddings, &VaultEmbeddingsService::statusChanged, this, &VaultSidebarView::refreshRelated);
    refreshRelated();
}

// The generation taken here is compared twice: when the debounce fires, and again when the answer
// arrives, since the text can change during either wait.
void VaultSidebarView::scheduleRelatedSearch(const QString &newText)
{
    // A newer text makes every search asked for before it stale.
    const int generation = ++m_relatedGeneration;
    m_relatedDebounce->cancel();
    // Going from "abc" to "ab" falls under the minimum of 3, so the old chunks go at once without
    // a debounce. The signal is sent only if there was something to remove.
    if (!RelatedIdeas::isLongEnough(newText)) {
        if (!m_relatedChunks.isEmpty()) {
            m_relatedChunks.clear();
            Q_EMIT relatedChunksChanged();
        }
        refreshRelated();
        return;
    }
    const QString query = RelatedIdeas::trimmedQuery(newText);
    m_relatedDebounce->schedule([this, generation, query] {
        if (generation != m_relatedGeneration)
            return;
        // Counted after the stale check, so a text replaced during the debounce does not count as
        // a search sent.
        ++m_relatedSearchesSent;
        continueOnOwner(this, m_embeddings->search(query, RelatedIdeas::resultLimit, RelatedIdeas::minimumScore),
                        [this, generation](const QList<VaultEmbeddingsService::SearchResult> &found) {
                            if (generation != m_relatedGeneration)
                                return;
                            // The new answer replaces the old chunks as a whole, and an empty
                            // answer leaves none. Only the chunk of each result is kept, in the
                            // order the service gave.
                            m_relatedChunks.clear();
                            for (const VaultEmbeddingsService::SearchResult &result : found)
                                m_relatedChunks.append(result.chunk);
                            Q_EMIT relatedChunksChanged();
                            refreshRelated();
                        });
    });
}

// Runs after a change of the service's status, after an answer by meaning, when the text gets too
// short, and after text results have reached the list. These come in no fixed order, so the
// section is worked out anew from the current state each time.
void VaultSidebarView::refreshRelated()
{
    // The section lives after the results, so only in search mode.
    if (m_searchText.isEmpty() || !m_manager.isVaultOpen())
        return;
    const RelatedIdeas::Content content =
        RelatedIdeas::sectionContent(m_searchText, m_embeddings->status().kind, !m_relatedChunks.isEmpty());
    // Stays empty unless the content is a block, so passing it on also removes chunks shown
    // earlier. With neither hint nor block the model gets false and an empty list.
    QList<std::pair<QString, QString>> chunks;
    if (content == RelatedIdeas::Content::block) {
        for (const VaultChunk &chunk : std::as_const(m_relatedChunks))
            chunks.append({chunk.fileRelativePath, chunk.text});
    }
    m_fileList->listModel()->setRelated(content == RelatedIdeas::Content::hint, chunks);
}

// The stored path is looked up among the vault's present files, so a chunk whose note is no longer
// listed opens nothing.
void VaultSidebarView::openRelatedChunk(const QString &fileRelativePath)
{
    if (const std::optional<VaultFile> file =
            RelatedIdeas::fileForChunk(m_manager.vaultURL(), m_manager.vaultFiles(), fileRelativePath))
        openFile(*file);
}

VaultSidebarView::~VaultSidebarView()
{
    if (m_helpPopup)
        m_helpPopup->close();
}

// Creates the no-vault page and the vault column once; later changes of mode only switch between
// them. The order in which widgets join the column is their order on screen, and fitSectionHeights
// walks the same column to add up heights.
void VaultSidebarView::build()
{
    // A plain child widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurface());
    setPalette(palette);

    m_stack = new QStackedLayout(this);
    m_noVault = new VaultNoVaultView(m_manager, this);
    m_stack->addWidget(m_noVault);

    m_vaultContent = new QWidget(this);
    m_column = new QVBoxLayout(m_vaultContent);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new VaultHeaderBar(m_manager, m_vaultContent);
    m_column->addWidget(m_header);
    m_searchBar = new VaultSearchBar(m_vaultContent);
    m_column->addWidget(m_searchBar);
    m_tagBar = new VaultTagFilterBar(m_vaultContent);
    m_tagBar->setVisible(false);
    m_column->addWidget(m_tagBar);
    m_recents = new RecentsSection(m_manager, m_vaultContent);
    m_column->addWidget(m_recents);
    m_fileList = new VaultFileListView(m_vaultContent);
    // The list is the only item with a stretch factor, so it takes the height the others leave.
    m_column->addWidget(m_fileList, 1);
    m_tags = new TagsSection(m_manager, m_vaultContent);
    m_column->addWidget(m_tags);
    // A layout of its own holds the graph's position, so setGraphSection can replace the widget
    // without knowing its index in the column. It has to exist before that call below.
    m_graphSlot = new QVBoxLayout;
    m_graphSlot->setContentsMargins(0, 0, 0, 0);
    m_graphSlot->setSpacing(0);
    m_column->addLayout(m_graphSlot);
    auto *graph = new GraphSection(m_manager, m_vaultContent);
    graph->setOnOpenFile([this](const VaultFile &file) { openFile(file); });
    // The graph is the context object of this connection, so when setGraphSection deletes it the
    // connection goes too and the captured pointer is not used again.
    connect(this, &VaultSidebarView::graphResetTriggerChanged, graph,
            [this, graph] { graph->setResetTrigger(m_graphResetTrigger); });
    setGraphSection(graph);
    m_backlinks = new BacklinksSection(m_manager, m_vaultContent);
    m_column->addWidget(m_backlinks);

    auto *statusRow = new QWidget(m_vaultContent);
    statusRow->setAutoFillBackground(true);
    QPalette rowPalette = statusRow->palette();
    rowPalette.setColor(QPalette::Window, SidebarStyle::color(StyleKit::styleSurfaceHigh(), 0.5));
    statusRow->setPalette(rowPalette);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(12, 4, 12, 4);
    statusLayout->setSpacing(8);
    m_status = new QLabel(statusRow);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(SidebarStyle::monoFont(10));
    SidebarStyle::setTextColor(m_status, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
    statusLayout->addWidget(m_status);
    statusLayout->addStretch(1);
    m_column->addWidget(statusRow);
    m_stack->addWidget(m_vaultContent);

    connect(m_header, &VaultHeaderBar::newNoteRequested, this, &VaultSidebarView::createNewNote);
    connect(m_header, &VaultHeaderBar::helpRequested, this, &VaultSidebarView::showVaultHelp);
    connect(m_header, &VaultHeaderBar::rescanRequested, this, &VaultSidebarView::rescanVault);
    connect(m_header, &VaultHeaderBar::closeRequested, this, [this] { m_manager.closeVault(); });
    connect(m_header, &VaultHeaderBar::openVaultFolderRequested, this, &VaultSidebarView::openVaultFolder);
    connect(m_header, &VaultHeaderBar::createNewVaultRequested, this, &VaultSidebarView::createNewVault);
    connect(m_header, &VaultHeaderBar::historyEntryChosen, this, &VaultSidebarView::openHistoryEntry);
    connect(m_noVault, &VaultNoVaultView::createNewVaultRequested, this, &VaultSidebarView::createNewVault);
    connect(m_noVault, &VaultNoVaultView::openVaultFolderRequested, this, &VaultSidebarView::openVaultFolder);
    connect(m_noVault, &VaultNoVaultView::historyEntryChosen, this, &VaultSidebarView::openHistoryEntry);
    // Shared by the file list and the backlinks. The opener is read when a file is opened, so one
    // set later through setExternalOpener is used as well.
    auto openExternally = [this](const VaultFile &file) {
        m_externalOpener(QUrl::fromLocalFile(file.url.toLocalFile()));
    };
    connect(m_fileList, &VaultFileListView::openFileRequested, this, &VaultSidebarView::openFile);
    connect(m_fileList, &VaultFileListView::openExternallyRequested, this, openExternally);
    connect(m_fileList, &VaultFileListView::relatedChunkActivated, this, &VaultSidebarView::openRelatedChunk);
    connect(m_backlinks, &BacklinksSection::openFileRequested, this, &VaultSidebarView::openFile);
    connect(m_backlinks, &BacklinksSection::openExternallyRequested, this, openExternally);
    connect(m_recents, &RecentsSection::openRequested, this,
            [this](const QString &path) { openRecentFile(QUrl::fromLocalFile(path)); });
    connect(m_searchBar, &VaultSearchBar::textChanged, this, &VaultSidebarView::setSearchText);
    connect(m_tags, &TagsSection::activeTagChosen, this, &VaultSidebarView::setActiveTagFilter);
    // The graph is left out because setGraphSection makes this connection itself, for the first
    // section as for a replacement.
    for (SidebarSection *section : std::initializer_list<SidebarSection *>{m_recents, m_tags, m_backlinks})
        connect(section, &SidebarSection::expandedChanged, this, &VaultSidebarView::scheduleSectionHeights);
    connect(m_tagBar, &VaultTagFilterBar::clearRequested, this, [this] { setActiveTagFilter(std::nullopt); });
}

bool VaultSidebarView::isShowingVault() const
{
    return m_stack->currentWidget() == m_vaultContent;
}

bool VaultSidebarView::isActiveFileInVault() const
{
    return VaultSidebarRules::isActiveFileInVault(m_activeFileURL, m_manager.vaultURL());
}

// The query and the tag filter survive a change of vault: with text in the search field a newly
// opened vault is searched at once, and a tag it does not have falls through to the tree.
void VaultSidebarView::refreshMode()
{
    m_stack->setCurrentWidget(m_manager.isVaultOpen() ? m_vaultContent : static_cast<QWidget *>(m_noVault));
    refreshList();
    refreshStatus();
    refreshSections();
}

void VaultSidebarView::refreshList()
{
    // One place decides what the list shows: search results while there is
    // a query, else the filter tag's files while it has any, else the tree.
    if (!m_manager.isVaultOpen()) {
        m_results.clear();
        m_fileList->listModel()->clear();
        return;
    }
    if (!m_searchText.isEmpty()) {
        startSearch();
        return;
    }
    if (m_activeTagFilter) {
        // Looked up without inserting, so asking for an unknown tag adds no empty entry to the
        // index.
        const auto files = m_manager.tagIndex().constFind(*m_activeTagFilter);
        if (files != m_manager.tagIndex().constEnd()) {
            m_fileList->showFiles(*files, true);
            return;
        }
    }
    m_fileList->showTree(m_manager.vaultTree(), m_manager.vaultURL().toLocalFile());
}

void VaultSidebarView::startSearch()
{
    // A running search of an older query stops early; its results are dropped.
    if (m_searchCancel)
        m_searchCancel->store(true);
    // With "pl" as search 1 and "plan" as search 2, the answer to "pl" finds 1 != 2 and is thrown
    // away, even if the cancel flag came too late to stop it.
    const int generation = ++m_searchGeneration;
    // Each search has its own flag, shared with its worker. One flag reused for all would have to
    // be reset for the new search, and the old one could then miss its cancellation.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_searchCancel = cancel;
    // Everything the worker needs is copied here on the owner's thread. The shared pointer keeps
    // this index alive until the search ends, even if the manager moves on to another one.
    const QString query = m_searchText.toLower();
    std::shared_ptr<const VaultIndex> index = m_manager.index();
    m_searchQueue.submit([this, generation, cancel, query, index] {
        // The notes are searched on the shared pool while the job waits.
        const auto search = [index, query, cancel] { return VaultSearch::search(*index, query, cancel.get()); };
        continueOnOwner(this, QtConcurrent::run(&WaitingJobs::pool(), search),
                        [this, generation](const QList<VaultSearchResult> &results) {
                            // Comes before the stale check, so a search whose results are dropped
                            // still tells the queue that it has ended.
                            m_searchQueue.finished();
                            if (generation != m_searchGeneration || m_searchText.isEmpty())
                                return;
                            m_results = results;
                            // The list takes the results first, then the related section is set
                            // again for them; the signal comes last, when both are in place.
                            m_fileList->showResults(results);
                            refreshRelated();
                            Q_EMIT searchResultsChanged();
                        });
    });
}

void VaultSidebarView::setSearchText(const QString &text)
{
    // This also ends the loop with the search bar: its textChanged calls this method, and setText
    // below may set it off. The new text is stored before that, so the nested call finds it equal
    // and returns.
    if (m_searchText == text)
        return;
    const bool wasSearching = !m_searchText.isEmpty();
    m_searchText = text;
    if (m_searchBar->text() != text)
        m_searchBar->setText(text);
    // Leaving search mode takes three steps: the flag stops the running search, the new generation
    // discards an answer already on its way, and the queue forgets a search not yet started.
    if (text.isEmpty()) {
        if (m_searchCancel)
            m_searchCancel->store(true);
        ++m_searchGeneration;
        m_searchQueue.dropWaiting();
        m_results.clear();
    }
    if (!text.isEmpty() || wasSearching)
        refreshList();
    refreshSections();
    // Sent after the list and sections have been refreshed. The constructor ties it to
    // scheduleRelatedSearch, so the search by meaning starts from here.
    Q_EMIT searchTextChanged();
}

// The filter is stored before the tags section is told, so a call that comes back with the same
// tag ends at the comparison.
void VaultSidebarView::setActiveTagFilter(const std::optional<QString> &tag)
{
    if (m_activeTagFilter == tag)
        return;
    m_activeTagFilter = tag;
    m_tags->setActiveTag(tag);
    // Clearing leaves the old tag in the bar, which refreshSections hides.
    if (tag)
        m_tagBar->setTag(*tag);
    // A search outranks the filter, so the list stays as it is; the tag takes effect when the
    // search text is emptied and refreshList runs again.
    if (m_searchText.isEmpty())
        refreshList();
    refreshSections();
    Q_EMIT activeTagFilterChanged();
}

void VaultSidebarView::refreshSections()
{
    m_tagBar->setVisible(m_activeTagFilter.has_value());
    m_recents->setRecentFiles(m_recentFiles);
    // Recents belong to the plain tree view: a query or a tag filter hides them, as does an empty
    // list.
    m_recents->setVisible(!m_recentFiles.isEmpty() && m_searchText.isEmpty() && !m_activeTagFilter);
    // For a document outside the vault the backlinks get an empty name and the graph gets none, so
    // neither keeps the note shown before.
    const bool inVault = isActiveFileInVault();
    m_backlinks->setFileName(inVault ? VaultSidebarRules::baseNameOf(m_activeFileURL) : QString());
    if (m_graphSection)
        m_graphSection->setActiveFileName(inVault ? std::optional(VaultSidebarRules::baseNameOf(m_activeFileURL))
                                                  : std::nullopt);
    scheduleSectionHeights();
}

// One user action can ask for this several times, as when a tag change refreshes the sections and
// rows come or go. The flag folds these into a single pass, after the current events have been
// handled.
void VaultSidebarView::scheduleSectionHeights()
{
    if (m_sectionHeightsQueued)
        return;
    m_sectionHeightsQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fitting, so a change caused by the fitting itself can queue another
        // pass.
        m_sectionHeightsQueued = false;
        fitSectionHeights();
    });
}

// Adds up what cannot shrink, then divides the rest among the open sections. In a column 800 high
// with 260 of fixed parts, 540 is passed on as available, for the open bodies and the file tree
// together. The event filter is installed again on each pass, which Qt does not add up: an object
// already filtering is only moved to the front.
void VaultSidebarView::fitSectionHeights()
{
    if (!m_vaultContent)
        return;
    // Margins and widgets are enough for the sum because build() sets the column's spacing to 0; a
    // spacing would have to be counted here.
    int fixed = m_column->contentsMargins().top() + m_column->contentsMargins().bottom();
    QList<SidebarSection *> open;
    for (int i = 0; i < m_column->count(); ++i) {
        QLayoutItem *item = m_column->itemAt(i);
        QWidget *widget = item->widget();
        if (!widget && item->layout() && item->layout()->count() > 0) // the graph's place
            widget = item->layout()->itemAt(0)->widget();
        // Tests isHidden and not isVisible, since widgets on a page that is not showing are
        // invisible without being hidden themselves. The file list is skipped because it receives
        // what remains.
        if (!widget || widget->isHidden() || widget == m_fileList)
            continue;
        auto *section = qobject_cast<SidebarSection *>(widget);
        if (!section) {
            fixed += widget->sizeHint().height();
            continue;
        }
        // A section's rows coming or going asks for a new share.
        section->bodyWidget()->installEventFilter(this);
        // A closed section still takes the room of its chrome, so this is added for both states;
        // only open ones compete for body height.
        fixed += section->chromeHeight();
        if (section->isExpanded())
            open << section;
    }
    QList<VaultSidebarRules::SectionNeed> needs;
    for (const SidebarSection *section : std::as_const(open))
        needs.append({section->naturalBodyHeight(), section->minimumBodyHeight()});
    // The heights come back in the order of the needs, which is the order of the open sections, so
    // one index serves both lists.
    const QList<int> heights = VaultSidebarRules::sectionBodyHeights(needs, m_vaultContent->height() - fixed);
    for (qsizetype i = 0; i < open.size(); ++i)
        open[i]->setBodyHeight(heights[i]);
}

// Fits at once instead of queueing, so the sections match the new size without waiting for the
// next event loop pass.
void VaultSidebarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSectionHeights();
}

// The slot owns what it shows: the previous widget is deleted, so pointers to it held elsewhere
// end here, and the widget passed in must not be the one already in place. Null leaves the slot
// empty.
void VaultSidebarView::setGraphSection(QWidget *section)
{
    // takeAt hands the layout item to the caller, and deleting the item does not delete its
    // widget, so both are deleted.
    while (QLayoutItem *item = m_graphSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A widget of another type is still shown, but this pointer is then null and refreshSections
    // passes it no file name.
    m_graphSection = qobject_cast<GraphSection *>(section);
    if (section)
        m_graphSlot->addWidget(section);
    if (auto *collapsible = qobject_cast<SidebarSection *>(section))
        connect(collapsible, &SidebarSection::expandedChanged, this, &VaultSidebarView::scheduleSectionHeights);
    scheduleSectionHeights();
}

GraphSection *VaultSidebarView::graphSection() const
{
    return m_graphSection;
}

void VaultSidebarView::refreshStatus()
{
    m_status->setText(VaultSidebarRules::statusLineText(m_manager.isScanning(), m_manager.vaultFiles().size()));
}

void VaultSidebarView::setActiveFileURL(const QUrl &url)
{
    if (m_activeFileURL == url)
        return;
    m_activeFileURL = url;
    Q_EMIT activeFileURLChanged();
}

void VaultSidebarView::updateActiveFile()
{
    // A window without a saved document keeps whatever was known.
    const QString path = m_documentLookup ? m_documentLookup() : QString();
    if (path.isEmpty())
        return;
    setActiveFileURL(QUrl::fromLocalFile(path));
}

void VaultSidebarView::resolveActiveFile(int retriesLeft)
{
    // Stopping first lets a call from outside begin a fresh count without a try from the earlier
    // round still pending.
    m_retryTimer.stop();
    updateActiveFile();
    m_retriesLeft = retriesLeft;
    // The timer belongs to the sidebar: nothing runs after it is gone.
    if (m_activeFileURL.isEmpty() && retriesLeft > 0)
        m_retryTimer.start();
}

void VaultSidebarView::refreshRecentFiles()
{
    const QStringList recent = VaultSidebarRules::recentFilesToShow(
        m_recentSource ? m_recentSource() : QStringList(), [](const QString &path) { return QFileInfo::exists(path); },
        maxRecentFiles);
    // Activating the window often finds the same list; returning here spares the sections a
    // rebuild and a new fitting.
    if (recent == m_recentFiles)
        return;
    m_recentFiles = recent;
    Q_EMIT recentFilesChanged();
}

// Runs at each showing, since the sidebar may by then sit in another window; the watch moves along
// before the document is asked for.
void VaultSidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_watchedWindow.follow(this, this);
    resolveActiveFile(activeFileRetries);
    refreshRecentFiles();
}

// Watches two kinds of objects: section bodies, for layout requests, and the window, for
// activation. The window's own layout requests are left out, as they do not tell that a section's
// rows changed. Events are passed on to the base class and not swallowed here.
bool VaultSidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && !m_watchedWindow.is(watched))
        scheduleSectionHeights();
    // Only this sidebar's own window becoming active refreshes it.
    if (m_watchedWindow.is(watched) && event->type() == QEvent::WindowActivate) {
        updateActiveFile();
        refreshRecentFiles();
    }
    return QWidget::eventFilter(watched, event);
}

void VaultSidebarView::setWindowDocumentLookup(std::function<QString()> lookup)
{
    m_documentLookup = std::move(lookup);
}

void VaultSidebarView::setDocumentOpener(std::function<void(const QString &)> opener)
{
    m_documentOpener = std::move(opener);
}

void VaultSidebarView::setExternalOpener(std::function<void(const QUrl &)> opener)
{
    m_externalOpener = std::move(opener);
}

void VaultSidebarView::setRecentDocumentsSource(std::function<QStringList()> source)
{
    m_recentSource = std::move(source);
}

// The sidebar state is stored before the opener runs, because a window created by the opener can
// only pick up what is already there.
void VaultSidebarView::openDocument(const QString &path)
{
    // The window that opens for the document shows the vault sidebar; when the
    // document is open already, the opener drops the hand-over again.
    SidebarStateRelay::store({SideColumnController::filesTab, true, false, std::nullopt});
    if (m_documentOpener)
        m_documentOpener(path);
}

void VaultSidebarView::openFile(const VaultFile &file)
{
    if (!VaultSidebarRules::opensAsDocument(file.ext)) {
        m_externalOpener(QUrl::fromLocalFile(file.url.toLocalFile()));
        return;
    }
    openDocument(file.url.toLocalFile());
    // The row turns active once the open has been answered.
    const QUrl url = file.url;
    // The URL is copied because the file reference may no longer be valid when the timer fires.
    QTimer::singleShot(0, this, [this, url] { setActiveFileURL(url); });
}

// Recent entries are opened as documents without the extension check of openFile, and the active
// file is not changed here.
void VaultSidebarView::openRecentFile(const QUrl &url)
{
    openDocument(url.toLocalFile());
}

void VaultSidebarView::createNewNote()
{
    if (!m_manager.isVaultOpen())
        return;
    const std::optional<QString> note = VaultWriter::createNewNote(m_manager.vaultURL().toLocalFile());
    // Nothing is opened when the note could not be created.
    if (!note)
        return;
    openDocument(*note);
}

void VaultSidebarView::rescanVault()
{
    m_manager.scan();
    // A counter instead of a flag: going from 3 to 4 is a change the graph can see at each rescan,
    // with nothing to reset afterwards.
    ++m_graphResetTrigger;
    Q_EMIT graphResetTriggerChanged();
}

// Returns a dialog that is set up but not yet shown; the caller adds its mode and handlers and
// then opens it. An earlier dialog is closed first, so one sidebar offers one at a time. The
// dialog deletes itself on closing, and m_dialog then becomes null by itself.
QFileDialog *VaultSidebarView::makeDialog(const QString &title)
{
    if (m_dialog)
        m_dialog->close();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // If the documents folder does not exist, the empty path makes Qt start in the current
    // directory.
    auto *dialog = new QFileDialog(window(), title, QFileInfo(documents).isDir() ? documents : QString());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    m_dialog = dialog;
    return dialog;
}

void VaultSidebarView::createNewVault()
{
    QFileDialog *dialog = makeDialog(tr("Create Vault"));
    // A save dialog lets the user type the name of a folder that does not exist yet, which a
    // directory chooser would not accept.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::Accept, tr("Create"));
    // An existing folder can be picked without a question about replacing it.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(tr("My Vault"));
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QStringList chosen = dialog->selectedFiles();
        // A folder that cannot be made or written leaves everything as it was.
        if (!chosen.isEmpty())
            m_manager.createNewVault(QUrl::fromLocalFile(chosen.constFirst()));
    });
    dialog->open();
}

void VaultSidebarView::openVaultFolder()
{
    QFileDialog *dialog = makeDialog(tr("Select your vault folder (an existing vault or any Markdown folder)"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, tr("Open Vault"));
    // The dialog belongs to the window and not to the sidebar; with the sidebar as context, the
    // handler no longer runs once the sidebar is gone.
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty())
            m_manager.openVault(QUrl::fromLocalFile(chosen.constFirst()));
    });
    dialog->open();
}

void VaultSidebarView::openHistoryEntry(const VaultManager::VaultHistoryEntry &entry)
{
    const std::optional<QUrl> folder = VaultManager::resolveBookmark(entry.bookmark);
    if (!folder) {
        // A vault whose folder is gone leaves the history silently.
        m_manager.removeHistoryEntry(entry.name);
        // The no-vault page is told directly to list the history again, so the removed entry does
        // not stay on screen.
        m_noVault->refreshHistory();
        return;
    }
    m_manager.openVault(*folder);
}

void VaultSidebarView::showVaultHelp()
{
    // While a popup exists a second request does nothing. The pointer turns null when the popup is
    // deleted, and the next request makes a new one.
    if (m_helpPopup)
        return;
    m_helpPopup = new VaultSyntaxHelpPopup(this);
    m_helpPopup->showBelow(m_header->helpButton());
}
