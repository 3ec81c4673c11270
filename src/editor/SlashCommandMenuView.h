#pragma once

#include "editor/SlashCommand.h"

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class SlashCommandPaletteModel;
class SlashCommandRow;

// The floating, keyboard-driven command palette: a search field, the matching
// commands in sections, and a footer with the count. It runs nothing itself:
// the chosen command goes to onExecute, a cancel to onDismiss. A new palette is
// made for every opening, so each starts with an empty query.
class SlashCommandMenuView : public QFrame
{
    Q_OBJECT

public:
    SlashCommandMenuView(QList<SlashCommand> commands, std::function<void(const SlashCommand &)> onExecute,
                         std::function<void()> onDismiss, const QString &externalFilter = {},
                         bool hasOwnSearchField = true, QWidget *parent = nullptr);
    ~SlashCommandMenuView() override;

    SlashCommandPaletteModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_searchField; }
    void setExternalFilter(const QString &filter);

    static constexpr int paletteWidth = 380;
    static constexpr int listMaximumHeight = 320;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handleKey(int key);
    void rebuildRows();
    void updateRowStates();
    void scrollToSelection(int index);

    SlashCommandPaletteModel *m_model;
    std::function<void(const SlashCommand &)> m_onExecute;
    std::function<void()> m_onDismiss;
    QLineEdit *m_searchField = nullptr;
    QScrollArea *m_scrollArea;
    QWidget *m_listContent;
    QVBoxLayout *m_listLayout;
    QLabel *m_countLabel;
    QList<SlashCommandRow *> m_rows;
    QPropertyAnimation *m_scrollAnimation = nullptr;
};
