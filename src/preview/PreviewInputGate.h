#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

// Whether the user just acted on the preview. What a page asks for that
// leaves the program (opening an address in the browser, the open panel, a
// recent document) is done only right after a real mouse click or key press
// delivered to the preview's view: the host sees those input events, and no
// script in the page can make one.
class PreviewInputGate : public QObject
{
    Q_OBJECT

public:
    // How long after the last input a page's request still counts as its.
    static constexpr qint64 GestureWindowMs = 1000;
    // Milliseconds on a steady clock; replaceable in tests.
    using Clock = std::function<qint64()>;

    // Watches `view` and every widget it gains (the engine draws and takes
    // input in a child widget made when a page first loads).
    explicit PreviewInputGate(QWidget *view, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // True within GestureWindowMs after the last input.
    bool allowsRequest() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    Clock m_clock;
    // None yet: no request is allowed before the first input.
    qint64 m_lastInput = -1;
};
