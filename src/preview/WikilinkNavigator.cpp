#include "preview/WikilinkNavigator.h"

#include "platform/PathSafety.h"
#include "preview/WikilinkNote.h"
#include "vault/VaultManager.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QtConcurrent>

namespace {

// The note's text, or none when it cannot be read or is not UTF-8.
// Only a regular file is read: a FIFO or a device named like a note would
// block the worker (and quitting, which waits for the pool) for ever.
std::optional<QString> readNote(const QString &path)
{
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

WikilinkNavigator::WikilinkNavigator(VaultManager *vault, QObject *parent)
    : QObject(parent)
    , m_vault(vault)
{
}

QString WikilinkNavigator::vaultFolder() const
{
    if (!m_vault || !m_vault->isVaultOpen() || !m_vault->vaultURL().isLocalFile())
        return {};
    return m_vault->vaultURL().toLocalFile();
}

std::optional<QUrl> WikilinkNavigator::resolve(const QString &filename) const
{
    if (!m_vault)
        return std::nullopt;
    return m_vault->resolveWikilink(WikilinkNote::noteName(filename));
}

void WikilinkNavigator::handleWikilinkClick(const QString &filename)
{
    const std::optional<QUrl> note = resolve(filename);
    QPointer<WikilinkNavigator> self(this);
    if (note) {
        QTimer::singleShot(0, this, [self, file = *note] {
            if (self)
                Q_EMIT self->openFileRequested(file);
        });
        return;
    }
    const QString folder = vaultFolder();
    if (folder.isEmpty())
        return;
    // A name that cannot become a note in the vault is not offered for
    // creation; the user learns why instead.
    const QString name = WikilinkNote::newNoteName(filename);
    const bool creatable = !WikilinkNote::newNotePath(folder, name).isEmpty();
    QTimer::singleShot(0, this, [self, name, folder, creatable] {
        if (!self)
            return;
        if (creatable)
            Q_EMIT self->createNoteRequested(name, folder);
        else
            Q_EMIT self->noteCreationFailed(WikilinkNote::refusedNameMessage(name));
    });
}

bool WikilinkNavigator::createNote(const QString &name)
{
    const QString folder = vaultFolder();
    if (folder.isEmpty()) {
        Q_EMIT noteCreationFailed(tr("No vault is open."));
        return false;
    }
    const WikilinkNote::Creation created = WikilinkNote::create(folder, name);
    if (created.path.isEmpty()) {
        Q_EMIT noteCreationFailed(created.error);
        return false;
    }
    Q_EMIT openFileRequested(QUrl::fromLocalFile(created.path));
    return true;
}

void WikilinkNavigator::handleWikilinkHover(const QString &filename, double x, double y)
{
    const quint64 generation = ++m_hoverGeneration;
    const std::optional<QUrl> note = resolve(filename);
    if (!note || !note->isLocalFile()) {
        Q_EMIT hoverPreviewReady(HoverPreview::fileNotFoundHTML(), x, y);
        return;
    }
    const QString path = note->toLocalFile();
    const HoverPreviewCache::Stamp stamp = HoverPreviewCache::stampOf(path);
    if (const std::optional<QString> cached = m_cache.find(path, stamp)) {
        Q_EMIT hoverPreviewReady(*cached, x, y);
        return;
    }

    // Reading and rendering a long note takes longer than a frame: it runs on
    // a worker, and only the latest hover's result reaches the page.
    const QString folder = vaultFolder();
    const std::optional<QUrl> base = folder.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(folder));
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, path, stamp, x, y] {
        watcher->deleteLater();
        const std::optional<QString> html = watcher->result();
        if (html)
            m_cache.insert(path, stamp, *html);
        if (generation == m_hoverGeneration)
            Q_EMIT hoverPreviewReady(html.value_or(HoverPreview::fileNotFoundHTML()), x, y);
    });
    watcher->setFuture(QtConcurrent::run([path, base]() -> std::optional<QString> {
        const std::optional<QString> text = readNote(path);
        if (!text)
            return std::nullopt;
        return HoverPreview::renderHoverPreview(*text, base);
    }));
}
