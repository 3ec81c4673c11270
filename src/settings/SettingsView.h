#pragma once

#include "settings/SettingsTab.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class UserDefaults;

// The program's one settings window: a column of tab buttons and the current
// tab's page beside it. The selected tab is the "settingsSelectedTab" setting,
// so any part of the program picks the tab by writing it, open or not.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget *()>;

    static constexpr int windowWidth = 820;
    static constexpr int windowHeight = 560;

    explicit SettingsView(UserDefaults &defaults, QWidget *parent = nullptr);

    // The pages that live above this library (themes, AI) come from the
    // application; until one is given its tab shows a one-line note.
    void setThemesPageFactory(PageFactory factory);
    void setAIPageFactory(PageFactory factory);

    // Writes the tab's raw value; the only place this window writes the key.
    void selectTab(SettingsTab tab);
    SettingsTab currentTab() const { return m_currentTab; }

    QWidget *currentPage() const { return m_page; }
    QAbstractButton *tabButton(SettingsTab tab) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followStoredTab();
    void showPage();
    QWidget *makePage(SettingsTab tab);

    UserDefaults &m_defaults;
    SettingsTab m_currentTab = SettingsTab::general;
    PageFactory m_themesPage;
    PageFactory m_aiPage;
    QScrollArea *m_content = nullptr;
    QWidget *m_page = nullptr;
    QList<QAbstractButton *> m_tabButtons;
};
