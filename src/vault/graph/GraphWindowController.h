#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class GraphIconButton;
class NeonGraphView;

// The floating graph window: 700 × 500, above the document windows, dark,
// with the vault graph turning slowly and three small buttons (tour, reset,
// close) over it. Its layout pauses while it is hidden or minimised.
class GraphWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GraphWindow(QWidget *parent = nullptr);

    NeonGraphView *graphView() const { return m_graphView; }
    GraphIconButton *tourButton() const { return m_tour; }
    GraphIconButton *resetButton() const { return m_reset; }
    GraphIconButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closing();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    NeonGraphView *m_graphView;
    GraphIconButton *m_tour;
    GraphIconButton *m_reset;
    GraphIconButton *m_close;
};

// Owns the one floating graph window of the program.
class GraphWindowController : public QObject
{
    Q_OBJECT

public:
    static GraphWindowController &shared();

    // Shows `simulation` in a new window; while the window is open it is only
    // brought to the front (the new simulation is dropped).
    void showGraph(const GraphSimulation &simulation, std::function<void(const VaultFile &)> onNodeClicked);

    GraphWindow *window() const { return m_window; }
    NeonGraphView *graphView() const;

    void toggleTour();
    void resetGraphView();
    void closeGraphWindow();

private:
    explicit GraphWindowController(QObject *parent = nullptr);
    void releaseWindow();
    void windowWillClose();

    QPointer<GraphWindow> m_window;
};
