#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

// The About window: frameless and translucent, above other windows, centred,
// moved by dragging its background. It shows the program's name, version
// and authors, and a close control that runs onClose and closes the window.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 560;
    static constexpr int height = 540;

    explicit AboutWindow(std::function<void()> onClose, QWidget *parent = nullptr);

    // Runs onClose and closes the window (the close control).
    void closeAbout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClose;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
