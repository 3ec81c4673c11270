#pragma once

#include "style/PaneBarFitter.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

namespace PaneBarFitting {
class GiveWayOrder;
}

class FindReplace;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class PaneToolbarButton;
class SearchResultsModel;
class WindowState;

// What the find-bar slot above the editor shows: the find row, the replace
// row while state.showReplaceMode, and the list of matches while it is asked
// for and there are matches. It only draws FindReplace's state and calls its
// operations.
class FindPanel : public QWidget
{
    Q_OBJECT

public:
    FindPanel(FindReplace &find, WindowState &state, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_searchField; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QListView *resultsList() const { return m_results; }

    // The list never grows beyond this height.
    static constexpr int maxResultsListHeight = 120;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Fit the find and the replace row to the bar's width: a field keeps its
    // whole placeholder while there is room, then the least needed controls
    // give way (the close button, the replace field and its buttons always
    // stay).
    void fitFindRow();
    void fitReplaceRow();
    // Hides what the state does not show (`wanted`: each control of `row`
    // with whether it shows), then the steps `giveWay` adds, in order, while
    // the row is wider than the bar.
    void fitRow(QWidget &row, const QList<std::pair<QWidget *, bool>> &wanted,
                const std::function<void(PaneBarFitting::GiveWayOrder &)> &giveWay);
    QWidget *buildFindRow();
    QWidget *buildReplaceRow();
    void refresh();
    void focusField(QLineEdit *field);

    FindReplace &m_find;
    WindowState &m_state;
    QWidget *m_findRow = nullptr;
    QLabel *m_findSymbol = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    PaneToolbarButton *m_listToggle = nullptr;
    QLabel *m_noResults = nullptr;
    QToolButton *m_replaceToggle = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_replaceRow = nullptr;
    QToolButton *m_collapse = nullptr;
    QLabel *m_replaceSymbol = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QToolButton *m_replaceButton = nullptr;
    QToolButton *m_replaceAllButton = nullptr;
    QLabel *m_confirmation = nullptr;
    QListView *m_results = nullptr;
    SearchResultsModel *m_model = nullptr;
    PaneBarFitter m_fitter{*this, [this] {
        fitFindRow();
        fitReplaceRow();
    }};
};
