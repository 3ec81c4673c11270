#pragma once

#include <QWidget>

#include <functional>

// What the window shows in its presentation layer until the presentation
// view itself is part of the program: the whole window darkened, and a card
// saying so with an "Exit" button. Escape leaves as well, before any other
// Escape of the window.
class PresentationPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit PresentationPlaceholder(std::function<void()> onExit, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onExit;
};
