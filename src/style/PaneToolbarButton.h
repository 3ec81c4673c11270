#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// How a pane-bar button is drawn in a given state; plain values so the rule
// can be read (and tested) without a widget.
struct PaneToolbarButtonStyle
{
    bool isActive = false;

    // Background of the 26 × 22 frame: accent at 15 % while active, primary
    // text at 10 % while pressed, else none (transparent).
    QColor backgroundColor(bool isPressed) const;

    static constexpr int width = 26;
    static constexpr int height = 22;
    static constexpr qreal cornerRadius = 4;
};

// The small icon button of pane bars and side panels. The icon is a symbol
// name (see platform/Icons), tinted by state; the whole frame is clickable.
class PaneToolbarButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)

public:
    PaneToolbarButton(const QString &icon, bool isActive, const QColor &activeColor, const QColor &inactiveColor,
                      const QString &help, std::function<void()> action, QWidget *parent = nullptr);

    // Icon colour: activeColor while active; else styleIconBright while
    // hovered; else inactiveColor.
    static QColor iconColor(bool isActive, bool isHovered, const QColor &activeColor, const QColor &inactiveColor);

    QString iconName() const { return m_icon; }
    void setIconName(const QString &icon);
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    bool isHovered() const { return m_isHovered; }
    QColor currentIconColor() const;
    QColor currentBackgroundColor() const;
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void isActiveChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // The whole rectangle counts, transparent parts included.
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_icon;
    bool m_isActive;
    QColor m_activeColor;
    QColor m_inactiveColor;
    std::function<void()> m_action;
    bool m_isHovered = false;
};
