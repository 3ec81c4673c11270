/*
 * Holds the conversation list in memory and turns each change of it into signals and a delayed
 * write. Methods that change the list edit it first and then call listChanged(), which emits and
 * schedules the save; the active conversation and the sort order go straight to the settings store
 * instead and have signals of their own. A write passes from scheduleSave() through startSave() to
 * a worker, and its result comes back through saveFinished(), which starts the next write if one
 * was asked for meanwhile. flushPendingSave() cuts this path short and writes in the calling
 * thread. The worker gets only its own shared copies, so the members need no lock.
 */
#include "ai/engine/ConversationManager.h"

#include "ai/engine/ConversationFile.h"
#include "ai/engine/LLMSettings.h"
#include "platform/Debouncer.h"
#include "platform/Log.h"
#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

ConversationManager::ConversationManager(UserDefaults &store, const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_dataFolder(dataFolder)
    , m_saveDebouncer(new Debouncer(saveDelayMs, this))
{
    // Without an application object there is no quit signal to connect to; the destructor still
    // flushes. When both run, the second flush writes only if something changed since or the last
    // write failed.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ConversationManager::flushPendingSave);
    // Loading ends in listChanged() whether or not conversations were found, so it needs the
    // debouncer made above and leaves a save scheduled.
    loadAll();
}

ConversationManager::~ConversationManager()
{
    flushPendingSave();
}

namespace {

ConversationManager *sharedStore = nullptr;

} // namespace

ConversationManager &ConversationManager::shared()
{
    if (!sharedStore) {
        sharedStore = new ConversationManager(UserDefaults::standard(),
                                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }
    return *sharedStore;
}

void ConversationManager::endShared()
{
    // The pointer is cleared before the destructor runs, so it never names a store that is being
    // destroyed.
    delete std::exchange(sharedStore, nullptr);
}

void ConversationManager::loadAll()
{
    ConversationFile::Loaded loaded = ConversationFile::load(m_dataFolder);
    if (!loaded.problem.isEmpty())
        printLine(QStringLiteral("Failed to load conversations: ") + loaded.problem);
    // Taken over before any change below can schedule a save: every write passes these records
    // along, and one made without them would drop them from the file.
    m_keptRecords = std::move(loaded.keptRecords);

    // Also the case when the file holds only records that did not read: a new conversation is
    // made, and those records stay in m_keptRecords.
    if (loaded.conversations.isEmpty()) {
        const Conversation made = createConversation();
        setActiveConversationID(made.id);
    } else {
        setConversations(std::move(loaded.conversations));
        setActiveConversationID(uuidFromText(m_store.stringValue(activeConversationIDKey)));
        // The remembered conversation may no longer be in the list; the first one then takes its
        // place. With no id remembered, none becomes active.
        if (m_activeConversationID && indexOf(*m_activeConversationID) < 0)
            setActiveConversationID(m_conversations.first().id);
    }
    // A stored text that names no known order counts as RecentlyUpdated, and setSortOrder() writes
    // that value back to the settings.
    setSortOrder(fromRaw<ConversationSortOrder>(m_store.stringValue(sortOrderKey))
                     .value_or(ConversationSortOrder::RecentlyUpdated));
}

qsizetype ConversationManager::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_conversations.size(); ++i) {
        if (m_conversations[i].id == id)
            return i;
    }
    return -1;
}

void ConversationManager::listChanged()
{
    Q_EMIT conversationsChanged();
    Q_EMIT changed();
    scheduleSave();
}

void ConversationManager::setConversations(QList<Conversation> conversations)
{
    m_conversations = std::move(conversations);
    listChanged();
}

void ConversationManager::setActiveConversationID(const std::optional<QUuid> &id)
{
    // Stored before the comparison below, so the setting is brought into line even when the value
    // in memory already matches and no signal follows.
    if (id)
        m_store.setValue(activeConversationIDKey, uuidText(*id));
    else
        m_store.remove(activeConversationIDKey);
    if (m_activeConversationID == id)
        return;
    m_activeConversationID = id;
    Q_EMIT activeConversationIDChanged();
    Q_EMIT changed();
}

void ConversationManager::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    Q_EMIT changed();
}

void ConversationManager::setSortOrder(ConversationSortOrder order)
{
    m_store.setValue(sortOrderKey, toRaw(order));
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged();
    Q_EMIT changed();
}

Conversation ConversationManager::createConversation()
{
    const LLMSettings settings(m_store);
    Conversation conversation;
    conversation.updatedAt = conversation.createdAt;
    conversation.baseURL = settings.baseURL();
    conversation.modelName = settings.modelName();
    // The key stays in the keyring; the conversation only keeps the field.
    conversation.apiKey = QString();
    conversation.systemPrompt = settings.systemPrompt();
    // At the front, so that the stable sorts place it before others with an equal time.
    m_conversations.prepend(conversation);
    // Listeners called from here already find the new conversation in the list while the previous
    // one is still active. The copy returned at the end does not follow later edits; those go
    // through its id.
    listChanged();
    setActiveConversationID(conversation.id);
    return conversation;
}

void ConversationManager::deleteConversation(const QUuid &id)
{
    m_conversations.removeIf([&](const Conversation &c) { return c.id == id; });
    listChanged();
    // Checked after the removal, so first() is a conversation that remains. Deleting the last one
    // leaves the list empty and nothing active; a replacement is made only by the next load.
    if (m_activeConversationID == id) {
        setActiveConversationID(m_conversations.isEmpty() ? std::nullopt
                                                          : std::optional<QUuid>(m_conversations.first().id));
    }
}

void ConversationManager::setDocumentName(const std::optional<QString> &name, const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // updatedAt stays as it is, so a new document name does not move the conversation in the
    // history.
    m_conversations[i].documentName = name;
    listChanged();
}

void ConversationManager::togglePin(const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    Conversation &conversation = m_conversations[i];
    conversation.isPinned = !conversation.isPinned;
    // Counts as an update: a conversation just pinned goes to the top of the pinned ones, and one
    // just unpinned to the top of the rest when they are sorted by update.
    conversation.updatedAt = QDateTime::currentDateTimeUtc();
    listChanged();
}

void ConversationManager::selectConversation(const QUuid &id)
{
    if (indexOf(id) >= 0)
        setActiveConversationID(id);
}

void ConversationManager::appendMessage(const ChatMessage &message, const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    Conversation &conversation = m_conversations[i];
    conversation.messages.append(message);
    conversation.updatedAt = QDateTime::currentDateTimeUtc();
    // The conversation takes on the model that gave its latest answer; a user message, or an
    // answer without a model name, leaves it alone.
    if (message.role == ChatRole::Assistant && message.modelName)
        conversation.modelName = message.modelName;
    listChanged();
}

void ConversationManager::updateMessage(const QString &content, const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0 || m_conversations[i].messages.isEmpty())
        return;
    m_conversations[i].messages.last().content = content;
    listChanged();
}

bool ConversationManager::editMessage(const QUuid &conversationID, const QUuid &messageID,
                                      const std::function<void(ChatMessage &)> &edit)
{
    const qsizetype i = indexOf(conversationID);
    if (i < 0)
        return false;
    QList<ChatMessage> &messages = m_conversations[i].messages;
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&](const ChatMessage &m) { return m.id == messageID; });
    if (it == messages.end())
        return false;
    // The callback gets a reference into the stored list, so it must not change the store itself:
    // adding or removing entries there could leave the reference dangling. It runs before
    // listChanged(), so listeners see the finished edit.
    edit(*it);
    listChanged();
    return true;
}

QList<ChatMessage> ConversationManager::messages(const QUuid &id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? QList<ChatMessage>() : m_conversations[i].messages;
}

QList<Conversation> ConversationManager::filteredConversations() const
{
    const QString needle = m_searchText.toLower();
    QList<Conversation> kept;
    for (const Conversation &conversation : m_conversations) {
        const bool listed = std::any_of(conversation.messages.begin(), conversation.messages.end(),
                                        [](const ChatMessage &m) { return m.role != ChatRole::System; });
        if (!listed)
            continue;
        // Both sides are lowercased, so "QT" finds "Qt 6". One hit in the title, a message, a tag
        // or the model name is enough, and the text of system messages counts here although they
        // alone do not get a conversation listed.
        if (!needle.isEmpty()) {
            const auto holds = [&](const QString &text) { return text.toLower().contains(needle); };
            const bool matches =
                holds(conversation.displayTitle())
                || std::any_of(conversation.messages.begin(), conversation.messages.end(),
                               [&](const ChatMessage &m) { return holds(m.content); })
                || std::any_of(conversation.tags.begin(), conversation.tags.end(), holds)
                || (conversation.modelName && holds(*conversation.modelName));
            if (!matches)
                continue;
        }
        kept.append(conversation);
    }
    return sortConversations(std::move(kept));
}

QList<Conversation> ConversationManager::sortConversations(QList<Conversation> list) const
{
    const auto byUpdate = [](const Conversation &a, const Conversation &b) { return a.updatedAt > b.updatedAt; };
    // Splits the list in place, pinned part first, and each part is then sorted alone. With A and
    // B pinned and updated at 1 and 3, and C and D unpinned at 2 and 5, RecentlyUpdated gives B,
    // A, D, C.
    const auto firstUnpinned = std::stable_partition(list.begin(), list.end(),
                                                     [](const Conversation &c) { return c.isPinned; });
    std::stable_sort(list.begin(), firstUnpinned, byUpdate);
    switch (m_sortOrder) {
    case ConversationSortOrder::RecentlyUpdated:
        std::stable_sort(firstUnpinned, list.end(), byUpdate);
        break;
    case ConversationSortOrder::RecentlyCreated:
        std::stable_sort(firstUnpinned, list.end(),
                         [](const Conversation &a, const Conversation &b) { return a.createdAt > b.createdAt; });
        break;
    case ConversationSortOrder::Alphabetical: {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Titles are worked out once, not at every comparison.
        QList<std::pair<QString, Conversation>> titled;
        // Moves the unpinned conversations out and leaves emptied slots behind; the loop after the
        // sort fills exactly these again, so the list keeps its size and firstUnpinned stays
        // valid.
        for (auto it = firstUnpinned; it != list.end(); ++it)
            titled.append({it->displayTitle(), std::move(*it)});
        std::stable_sort(titled.begin(), titled.end(), [&](const auto &a, const auto &b) {
            return collator.compare(a.first, b.first) < 0;
        });
        auto out = firstUnpinned;
        for (auto &entry : titled)
            *out++ = std::move(entry.second);
        break;
    }
    }
    return list;
}

void ConversationManager::applyConnectionSettings()
{
    if (m_activeConversationID) {
        const qsizetype i = indexOf(*m_activeConversationID);
        if (i >= 0) {
            const LLMSettings settings(m_store);
            Conversation &conversation = m_conversations[i];
            conversation.baseURL = settings.baseURL();
            conversation.modelName = settings.modelName();
            conversation.systemPrompt = settings.systemPrompt();
            listChanged();
        }
    }
    // Raised even when no conversation is active, so followers of the version learn of new
    // settings in any case.
    ++m_connectionSettingsVersion;
    Q_EMIT connectionSettingsVersionChanged();
    Q_EMIT changed();
}

void ConversationManager::scheduleSave()
{
    m_saveDebouncer->schedule([this] { startSave(); });
}

void ConversationManager::startSave()
{
    if (m_runningSave.isRunning()) {
        // Only a flag, however many changes arrive: the follow-up write takes the whole list as it
        // is by then, so one is enough.
        m_saveQueued = true;
        return;
    }
    m_saveQueued = false;
    // The lists are handed over shared; a change on the main thread meanwhile
    // detaches its own copy and leaves the worker's untouched.
    m_runningSave = QtConcurrent::run(&ConversationFile::save, m_dataFolder, m_conversations, m_keptRecords);
    // Each write carries its number. If write 4 has finished but its report is still on the way
    // when a flush makes write 5, the report finds 4 against 5 and is dropped, so an old error
    // cannot replace the newer result.
    continueOnOwner(this, m_runningSave, [this, write = ++m_writeCount](const QString &error) {
        // A write made since (at a flush) has the newer word.
        if (write == m_writeCount)
            saveFinished(error);
    });
}

void ConversationManager::saveFinished(const QString &error)
{
    // A failure alone starts no new write here, which would repeat without pause on a full disk;
    // only a change queued meanwhile does.
    setSaveProblem(error);
    if (m_saveQueued)
        startSave();
}

void ConversationManager::setSaveProblem(const QString &error)
{
    if (!error.isEmpty())
        printLine(QStringLiteral("Failed to save conversations: ") + error);
    const std::optional<QString> problem =
        error.isEmpty() ? std::nullopt : std::optional(tr("The conversation could not be saved. %1").arg(error));
    // Every failure is logged above, but the signal is sent only when the text differs, so the
    // same error repeated does not notify again.
    if (m_saveProblem == problem)
        return;
    m_saveProblem = problem;
    Q_EMIT saveProblemChanged();
}

void ConversationManager::flushPendingSave()
{
    // Blocks until the worker is done, so that two writes never work on the file at once. Before
    // the first write there is nothing to wait for and no result, which is why resultCount() is
    // checked before result() below.
    m_runningSave.waitForFinished();
    // A failed write whose report has not reached the main thread yet counts
    // as unsaved too.
    const bool lastFailed = m_saveProblem
        || (m_runningSave.isFinished() && m_runningSave.resultCount() > 0 && !m_runningSave.result().isEmpty());
    // Read before the timer and the flag are reset in the next lines, which would otherwise lose
    // the fact that a change is waiting.
    const bool pending = m_saveDebouncer->isPending() || m_saveQueued || lastFailed;
    m_saveDebouncer->cancel();
    m_saveQueued = false;
    if (!pending)
        return;
    // Makes the report of any earlier write outdated before this one's result is set.
    ++m_writeCount;
    setSaveProblem(ConversationFile::save(m_dataFolder, m_conversations, m_keptRecords));
}
