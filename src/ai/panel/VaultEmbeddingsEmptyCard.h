#pragma once

#include "ai/panel/VaultEmbeddingsCardRules.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class VaultEmbeddingsService;
class VaultManager;

// "ASK YOUR VAULT": the invitation to build the open vault's semantic index,
// with the build button, the indexing progress or the last error. It follows
// the shared index and vault manager and hides itself while no vault is open
// or the index is ready.
class VaultEmbeddingsEmptyCard : public QWidget
{
    Q_OBJECT

public:
    VaultEmbeddingsEmptyCard(VaultEmbeddingsService &service, VaultManager &vault, QWidget *parent = nullptr);

    const VaultEmbeddingsCardRules::CardState &state() const { return m_state; }
    QPushButton *buildButton() const { return m_build; }
    QWidget *progressBlock() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QLabel *errorLabel() const { return m_error; }

Q_SIGNALS:
    // The card appeared or went (the guide keeps its spacing with it).
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    VaultEmbeddingsService &m_service;
    VaultManager &m_vault;
    VaultEmbeddingsCardRules::CardState m_state;
    QWidget *m_progress;
    QLabel *m_progressLabel;
    QProgressBar *m_progressBar;
    QLabel *m_error;
    QPushButton *m_build;
};
