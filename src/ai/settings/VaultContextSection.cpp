/*
 * Creates the card's widgets once in the constructor and afterwards updates them through refresh,
 * which reads the store, the service and the vault again. The switches write to the store, and the
 * build, cancel and clear buttons call the service, whose change signals are connected to refresh,
 * so those handlers set no button state themselves. The vault map goes another way: the loaded
 * index is rendered as Markdown and offered to the report opener, and a private temporary file is
 * the fallback.
 */
#include "ai/settings/VaultContextSection.h"

#include "ai/settings/VaultContextRules.h"
#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsContainers.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/EmbeddingModel.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "vault/embeddings/VaultMapReport.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Muted leaves the switch and shares the final return, so a tone without a case also gets the
// secondary text colour.
QColor toneColour(VaultContextRules::Tone tone)
{
    switch (tone) {
    case VaultContextRules::Tone::success: return StyleKit::styleSuccess();
    case VaultContextRules::Tone::error: return StyleKit::styleError();
    case VaultContextRules::Tone::accent: return StyleKit::styleAccent();
    case VaultContextRules::Tone::warning: return StyleKit::styleWarning();
    case VaultContextRules::Tone::muted: break;
    }
    return StyleKit::styleTextSecondary();
}

// The row is returned without a parent and belongs to the caller until it is added to a layout.
// The toggle becomes a child of the row.
QWidget *switchRow(const QString &title, const QString &help, QCheckBox *toggle)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsLabel(title, 13, QFont::Medium, StyleKit::styleTextPrimary()));
    auto *helpLabel = settingsLabel(help, 11, QFont::Normal, StyleKit::styleTextSecondary());
    helpLabel->setWordWrap(true);
    texts->addWidget(helpLabel);
    // Joining the nested layout to the row's layout makes the row the parent of both labels. The
    // stretch of 1 gives the texts the spare width.
    layout->addLayout(texts, 1);
    // Aligned to the top so that the switch stays beside the title when the help text wraps to
    // several lines.
    layout->addWidget(toggle, 0, Qt::AlignTop);
    return row;
}

} // namespace

// Ownership runs down the nesting: the content becomes a child of the box and the box a child of
// this container, so deleting the container deletes them all.
SectionContainer::SectionContainer(const QString &title, const QString &icon, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(settingsSymbol(icon, 14, StyleKit::styleTextSecondary(), this));
    header->addWidget(settingsLabel(title, 13, QFont::DemiBold, StyleKit::styleTextPrimary()));
    header->addStretch(1);
    column->addLayout(header);
    auto *box = new SettingsBox(StyleKit::withAlpha(StyleKit::styleSurfaceHigh(), 0.4),
                                StyleKit::withAlpha(StyleKit::styleBorder(), 0.3));
    auto *padding = new QVBoxLayout(box);
    padding->setContentsMargins(12, 12, 12, 12);
    padding->addWidget(content);
    column->addWidget(box);
}

// The store, the service and the vault are kept as references and must outlive the card. The
// widget pointers have no default value and refresh uses them unchecked, so each must be created
// before the first call to refresh.
VaultContextSection::VaultContextSection(UserDefaults &store, VaultEmbeddingsService &service, VaultManager &vault,
                                         ReportOpener openReport, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_service(service)
    , m_vault(vault)
    , m_openReport(std::move(openReport))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *settingsBlock = new QVBoxLayout;
    settingsBlock->setSpacing(10);
    struct SwitchSpec
    {
        QString title;
        QString help;
        QString key;
        // Used while the store holds no value for the key.
        bool fallback;
    };
    const SwitchSpec switches[] = {
        {tr("Use vault embeddings as AI context"), tr("Adds the most semantically relevant chunks to each AI query."),
         useVaultContextKey, false},
        {tr("Auto-update when files change"),
         tr("Re-embeds modified or new files in the background. No effect until an index exists."), autoUpdateKey,
         true},
        {tr("Send vault structure with each request"),
         tr("Adds a compact list of filenames so the AI knows what files exist. ~30–60 chars per file."),
         sendVaultStructureKey, false},
    };
    for (const SwitchSpec &spec : switches) {
        QCheckBox *toggle = settingsSwitch(spec.title);
        // Set before the signal is connected. Otherwise loading a stored true would write it
        // straight back and call refresh while the labels and buttons below do not exist yet.
        toggle->setChecked(m_store.boolValue(spec.key, spec.fallback));
        // Copied for the lambda, because spec refers to a local array that is gone when the user
        // clicks the switch.
        const QString key = spec.key;
        connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) {
            m_store.setValue(key, on);
            // Of the three keys, refresh reads only sendVaultStructureKey, for the privacy note.
            // The handler is the same for each switch.
            refresh();
        });
        settingsBlock->addWidget(switchRow(spec.title, spec.help, toggle));
    }
    auto *note = settingsLabel(
        tr("Privacy: this sends vault filenames to whichever AI provider is selected. The on-device model stays "
           "fully on this computer."),
        10, QFont::Normal, StyleKit::styleWarning());
    note->setWordWrap(true);
    note->setContentsMargins(4, 0, 0, 0);
    m_privacyNote = note;
    settingsBlock->addWidget(note);
    column->addLayout(settingsBlock);
    column->addWidget(settingsDivider());

    auto *statusBlock = new QVBoxLayout;
    statusBlock->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    m_statusSymbol = new QLabel;
    m_statusSymbol->setFixedSize(12, 12);
    m_statusText = settingsLabel(QString(), 12, QFont::Normal, StyleKit::styleTextPrimary());
    m_statusText->setWordWrap(true);
    line->addWidget(m_statusSymbol);
    line->addWidget(m_statusText, 1);
    statusBlock->addLayout(line);
    m_progress = new QProgressBar;
    // A fixed range, because QProgressBar shows a busy animation when minimum and maximum are both
    // 0, which a file count of 0 would cause.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    statusBlock->addWidget(m_progress);
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setFlat(true);
    m_cancel->setFont(StyleKit::pixelFont(11));
    connect(m_cancel, &QPushButton::clicked, &m_service, &VaultEmbeddingsService::cancelIndexing);
    statusBlock->addWidget(m_cancel, 0, Qt::AlignLeft);
    column->addLayout(statusBlock);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    const auto button = [](const QString &text) {
        auto *b = new QPushButton(text);
        b->setFont(StyleKit::pixelFont(12));
        return b;
    };
    m_build = button(tr("Build Index"));
    m_rebuild = button(tr("Rebuild"));
    m_clear = button(tr("Clear"));
    m_map = button(tr("View Vault Map"));
    // Build and Rebuild make the same call and differ only in when they are enabled. The file list
    // is read at the click, not when the card is created.
    connect(m_build, &QPushButton::clicked, this, [this] { m_service.rebuildIndex(m_vault.vaultFiles()); });
    connect(m_rebuild, &QPushButton::clicked, this, [this] { m_service.rebuildIndex(m_vault.vaultFiles()); });
    connect(m_clear, &QPushButton::clicked, &m_service, &VaultEmbeddingsService::deleteIndex);
    connect(m_map, &QPushButton::clicked, this, &VaultContextSection::openVaultMap);
    actions->addWidget(m_build);
    actions->addWidget(m_rebuild);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    actions->addWidget(m_map);
    column->addLayout(actions);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SectionContainer(tr("Vault Context"), QStringLiteral("rectangle.stack.badge.person.crop"),
                                          content));

    // One handler serves all four signals. It recomputes everything, so the order in which they
    // arrive does not matter.
    connect(&m_service, &VaultEmbeddingsService::statusChanged, this, &VaultContextSection::refresh);
    connect(&m_service, &VaultEmbeddingsService::indexChanged, this, &VaultContextSection::refresh);
    connect(&m_vault, &VaultManager::vaultURLChanged, this, &VaultContextSection::refresh);
    connect(&m_vault, &VaultManager::filesChanged, this, &VaultContextSection::refresh);
    // Gives the widgets their first state, since no signal may have arrived yet.
    refresh();
}

// Takes no arguments and compares nothing with the previous state, so it can be called after any
// change, even twice in a row.
void VaultContextSection::refresh()
{
    // The fallback has to match the one in the switch's spec, or the note and the switch would
    // disagree while the key is unset.
    m_privacyNote->setVisible(m_store.boolValue(sendVaultStructureKey, false));

    const VaultEmbeddingsService::Status &status = m_service.status();
    // The values follow the member order of Facts. The last three are all bool, so swapping two
    // would still compile. The vault test uses the service's folder, the file test the vault
    // manager's list.
    const VaultContextRules::Facts facts{status, !m_service.vaultFolder().isEmpty(), !m_vault.vaultFiles().isEmpty(),
                                         bool(m_service.index())};
    const VaultContextRules::Line line =
        VaultContextRules::statusLine(status, QLocale(), QDateTime::currentDateTimeUtc());
    // Drawn for the widget's current pixel ratio, so that the 12 pixel symbol stays sharp on a
    // scaled display.
    m_statusSymbol->setPixmap(Icons::pixmap(line.symbol, 12, toneColour(line.tone), devicePixelRatioF()));
    m_statusText->setText(line.text);
    const bool indexing = status.kind == VaultEmbeddingsService::Status::Kind::Indexing;
    m_progress->setVisible(indexing);
    // Scales the fraction to the bar's 1000 steps and drops the remainder: 3 of 8 files gives 375,
    // 1 of 3 gives 333.
    m_progress->setValue(int(VaultContextRules::buildFraction(status.processed, status.total) * 1000));
    m_cancel->setVisible(indexing);

    m_build->setEnabled(VaultContextRules::canBuild(facts));
    m_rebuild->setEnabled(VaultContextRules::canRebuild(facts));
    m_clear->setEnabled(VaultContextRules::canUseIndex(facts));
    // The map needs the vault folder as well as the index, matching the check at the start of
    // openVaultMap.
    m_map->setEnabled(VaultContextRules::canUseIndex(facts) && facts.hasVault);
}

// Can be called without the button, so it checks the index and the folder itself and does nothing
// when either is absent.
void VaultContextSection::openVaultMap()
{
    // Holding a shared pointer keeps this index alive while its fields are read, even if the
    // service lets go of its own.
    const std::shared_ptr<const VaultEmbeddingIndex> index = m_service.index();
    if (!index || m_service.vaultFolder().isEmpty())
        return;
    VaultMapReport::Input input;
    input.modelIdentifier = index->modelIdentifier;
    input.dimension = index->dimension;
    input.chunks = index->chunks;
    input.vaultFolder = m_service.vaultFolder();
    input.skippedFiles = m_service.skippedFiles();
    input.buildDurationSeconds = m_service.lastBuildDuration();
    input.generatedAt = QDateTime::currentDateTime();
    const QString report = VaultMapReport::vaultMapMarkdown(input);
    // An empty opener counts as a refusal. When the opener returns true the report has its tab and
    // no file is written.
    if (m_openReport && m_openReport(report))
        return;
    const QString path = writePrivateReportFile(report);
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString VaultContextSection::writePrivateReportFile(const QString &markdown)
{
    // A folder of our own (mode 0700) and a new file in it: nothing another
    // user placed in the shared temporary folder can be written through.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallowpress-XXXXXX"));
    if (!folder.isValid())
        return {};
    // Without this the folder and the report would be deleted when this function returns, before
    // another program could open the file.
    folder.setAutoRemove(false);
    const QString path = folder.filePath(QStringLiteral("vault-map-%1.md")
                                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    QFile file(path);
    // The permissions are passed to open itself, so the file has them from its creation. NewOnly
    // makes the call fail if the name already exists.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    const QByteArray bytes = markdown.toUtf8();
    // Both sides count bytes, not characters: “·” is one QChar but two bytes in UTF-8. After a
    // short write the file is removed, so that a partial report is not opened.
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return {};
    }
    file.close();
    return path;
}
