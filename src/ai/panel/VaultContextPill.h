#pragma once

#include <QAbstractButton>

class AIChatViewModel;
class UserDefaults;
class VaultEmbeddingsService;

// The input bar's toggle for sending vault passages with this window's
// messages. It shows the effective choice (the window's override, else the
// "aiUseVaultContext" setting) and flips the override on a click; without a
// loaded index it is disabled. It never writes the setting.
class VaultContextPill : public QAbstractButton
{
    Q_OBJECT

public:
    VaultContextPill(AIChatViewModel &chat, VaultEmbeddingsService &service, UserDefaults &store,
                     QWidget *parent = nullptr);

    QString caption() const { return text(); }
    bool isActive() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    void refresh();

    AIChatViewModel &m_chat;
    VaultEmbeddingsService &m_service;
    UserDefaults &m_store;
};
