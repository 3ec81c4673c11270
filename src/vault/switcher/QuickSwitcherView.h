#pragma once

#include "vault/VaultFile.h"

#include <QWidget>

class QLabel;
class QListView;
class QuickSwitcherModel;
class QuickSwitcherRow;
class QuickSwitcherTextField;
class VaultManager;

// The quick switcher: a keyboard-first palette over the window's content that
// opens a note of the vault by typing part of its name. It fills the area it
// is given with a dimmed backdrop and places its panel (search field, divider,
// ranked notes) near the top. Return or a click on a row chooses a note
// (fileChosen, then closeRequested); Escape or a click on the backdrop only
// closes. The host removes the view on closeRequested and makes a new one for
// the next showing, so each starts with an empty query and the first row.
class QuickSwitcherView : public QWidget
{
    Q_OBJECT

public:
    explicit QuickSwitcherView(VaultManager &vault, QWidget *parent = nullptr);

    QuickSwitcherModel *model() const { return m_model; }
    QuickSwitcherTextField *searchField() const { return m_field; }
    QListView *list() const { return m_list; }
    QWidget *panel() const { return m_panel; }
    QLabel *emptyLabel() const { return m_empty; }

    static constexpr int panelWidth = 480;
    static constexpr int panelTop = 80;
    static constexpr int listMaximumHeight = 350;
    static constexpr int listPadding = 4;

Q_SIGNALS:
    void fileChosen(const VaultFile &file);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    void submit();
    void chooseRow(int row);
    void refreshList();
    void scrollToSelection();
    void placePanel();
    int listHeight() const;

    QuickSwitcherModel *m_model;
    QuickSwitcherRow *m_rowDelegate;
    QWidget *m_shadow;
    QWidget *m_panel;
    QuickSwitcherTextField *m_field = nullptr;
    QListView *m_list;
    QLabel *m_empty;
};
