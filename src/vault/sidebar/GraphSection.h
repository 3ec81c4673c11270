#pragma once

#include "vault/VaultFile.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class GraphIconButton;
class SidebarSectionHeader;
class UserDefaults;
class VaultGraphView;
class VaultManager;
class QVBoxLayout;

// The sidebar's collapsible "Graph" section: the header with the tour and
// open-in-window buttons, and while expanded the vault's graph, 200 high.
// Expansion is kept under "vaultGraphExpanded" (expanded when nothing is
// stored). Collapsing drops the graph; expanding builds a new one.
class GraphSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int graphHeight = 200;
    static bool storedExpansion(const UserDefaults &defaults);

    explicit GraphSection(VaultManager &manager, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    int tourTrigger() const { return m_tourTrigger; }

    void setActiveFileName(const std::optional<QString> &name);
    void setResetTrigger(int trigger);
    void setOnOpenFile(std::function<void(const VaultFile &)> onOpenFile);

    // The floating window with a fresh, slowly turning graph of the vault.
    void openGraphWindow();

    SidebarSectionHeader *header() const { return m_header; }
    GraphIconButton *tourButton() const { return m_tourButton; }
    GraphIconButton *openWindowButton() const { return m_openButton; }
    // The graph while expanded, else none.
    VaultGraphView *graphView() const;

private:
    void updateExpansion();

    VaultManager &m_manager;
    std::optional<QString> m_activeFileName;
    int m_resetTrigger = 0;
    int m_tourTrigger = 0;
    std::function<void(const VaultFile &)> m_onOpenFile;
    bool m_expanded;
    SidebarSectionHeader *m_header;
    GraphIconButton *m_tourButton;
    GraphIconButton *m_openButton;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QPointer<VaultGraphView> m_graph;
};
