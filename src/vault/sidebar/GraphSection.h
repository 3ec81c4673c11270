#pragma once

#include "vault/VaultFile.h"
#include "vault/sidebar/SidebarSection.h"

#include <QPointer>

#include <functional>
#include <optional>

class GraphIconButton;
class VaultGraphView;
class VaultManager;

// The sidebar's collapsible "Graph" section: the header with the tour and
// open-in-window buttons, and while expanded the vault's graph, 200 high
// (down to 100 where the sidebar is short of room).
// Expansion is kept under "vaultGraphExpanded" (expanded when nothing is
// stored). Collapsing drops the graph; expanding builds a new one.
class GraphSection : public SidebarSection
{
    Q_OBJECT

public:
    static constexpr int graphHeight = 200;
    static constexpr int graphMinimumHeight = 100;
    static const QString expandedKey;

    explicit GraphSection(VaultManager &manager, QWidget *parent = nullptr);

    int tourTrigger() const { return m_tourTrigger; }

    void setActiveFileName(const std::optional<QString> &name);
    void setResetTrigger(int trigger);
    void setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile);

    // The floating window with a fresh, slowly turning graph of the vault.
    void openGraphWindow();

    GraphIconButton *tourButton() const { return m_tourButton; }
    GraphIconButton *openWindowButton() const { return m_openButton; }
    // The graph while expanded, else none.
    VaultGraphView *graphView() const;

    int naturalBodyHeight() const override;
    int minimumBodyHeight() const override;

private:
    void updateExpansion();

    VaultManager &m_manager;
    std::optional<QString> m_activeFileName;
    int m_resetTrigger = 0;
    int m_tourTrigger = 0;
    std::function<void(const VaultFile &)> m_onOpenFile;
    GraphIconButton *m_tourButton;
    GraphIconButton *m_openButton;
    QPointer<VaultGraphView> m_graph;
};
