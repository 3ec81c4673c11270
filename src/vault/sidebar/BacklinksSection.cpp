/*
 * Looks up the files that link to one note name and lists them, hiding the section when there are
 * none. A new name and a change of the vault's files both end in refresh(), which alone fills the
 * list.
 */
#include "vault/sidebar/BacklinksSection.h"

#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultListModel.h"

#include <QVBoxLayout>

BacklinksSection::BacklinksSection(VaultManager &manager, QWidget *parent)
    : SidebarSection(QStringLiteral("link"), SidebarStyle::color(StyleKit::styleAccent(), 0.7), tr("Backlinks"),
                     expandedKey, parent)
    , m_manager(manager)
    , m_list(new VaultFileListView(bodyWidget()))
{
    m_list->setEmbedded(true);
    body()->addWidget(m_list);
    connect(m_list, &VaultFileListView::openFileRequested, this, &BacklinksSection::openFileRequested);
    connect(m_list, &VaultFileListView::openExternallyRequested, this, &BacklinksSection::openExternallyRequested);
    connect(&m_manager, &VaultManager::filesChanged, this, &BacklinksSection::refresh);
    connect(&m_manager, &VaultManager::editedFileURLsChanged, this,
            [this] { m_list->listModel()->setEditedFileURLs(m_manager.editedFileURLs()); });
    // The signal reports only later changes, so the present set is fetched once by hand.
    m_list->listModel()->setEditedFileURLs(m_manager.editedFileURLs());
    setVisible(false);
}

void BacklinksSection::setFileName(const QString &name)
{
    // An empty name passes even when repeated; refresh() then finds no files and hides the
    // section.
    if (m_fileName == name && !name.isEmpty())
        return;
    m_fileName = name;
    refresh();
}

void BacklinksSection::refresh()
{
    // The index keys are lower-cased link targets.
    const QList<VaultFile> files =
        m_fileName.isEmpty() ? QList<VaultFile>() : m_manager.backlinks().value(m_fileName.toLower());
    header()->setCount(files.size());
    setVisible(!files.isEmpty());
    // Files change often without touching these links; an equal result leaves the list as it
    // stands.
    if (files == m_files)
        return;
    m_files = files;
    m_list->showFiles(files, true);
}
