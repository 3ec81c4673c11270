#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class UserDefaults;
class VaultEmbeddingsService;
class VaultManager;

// A card of its own frame: symbol and title above a rounded, outlined box.
class SectionContainer : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `content`.
    SectionContainer(const QString &title, const QString &icon, QWidget *content, QWidget *parent = nullptr);
};

// The "Vault Context" card: the three switches of how the vault feeds AI
// requests, what the embeddings index is doing, and its actions.
class VaultContextSection : public QWidget
{
    Q_OBJECT

public:
    // Opens the report in a new untitled tab; false when no tab could open.
    using ReportOpener = std::function<bool(const QString &markdown)>;

    static inline const QString useVaultContextKey = QStringLiteral("aiUseVaultContext");
    static inline const QString autoUpdateKey = QStringLiteral("vaultEmbeddingsAutoUpdate");
    static inline const QString sendVaultStructureKey = QStringLiteral("aiSendVaultStructure");

    VaultContextSection(UserDefaults &store, VaultEmbeddingsService &service, VaultManager &vault,
                        ReportOpener openReport, QWidget *parent = nullptr);

    void openVaultMap();

    // Writes the report to a new file, created exclusively and readable by
    // this user only, in a private folder of its own; empty on failure.
    static QString writePrivateReportFile(const QString &markdown);

private:
    void refresh();

    UserDefaults &m_store;
    VaultEmbeddingsService &m_service;
    VaultManager &m_vault;
    ReportOpener m_openReport;
    QWidget *m_privacyNote;
    QLabel *m_statusSymbol;
    QLabel *m_statusText;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_build;
    QPushButton *m_rebuild;
    QPushButton *m_clear;
    QPushButton *m_map;
};
