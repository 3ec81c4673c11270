#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QFocusEvent;
class QFocusFrame;
class QWidget;

// Shows which control holds the keys once the user moved there by keyboard
// (Tab or Shift+Tab): a ring around it, above its neighbours, drawn by the
// program's style (ProgramStyle) for every kind of control alike, the
// custom-drawn ones included. A click, or the program handing a control the
// keys (also as by Tab, from a clicked control that disables itself), shows
// none, and a click anywhere takes a ring shown away, also one that leaves
// the keys where they were. The ring goes while the window is left or a menu is open
// and comes back with the keys. It only draws: the keys stay where they are.
class FocusMark : public QObject
{
    Q_OBJECT

public:
    explicit FocusMark(QObject *parent = nullptr);
    ~FocusMark() override;

    // How far the ring stands out around the control, and how thick it is.
    static constexpr int margin = 3;
    static constexpr int thickness = 2;
    // The least contrast of the ring with what lies around the control.
    static constexpr double leastContrast = 3.0;

    // The ring's colour over `background`: the accent where it stands out
    // enough, else the dark accent, else black or white.
    static QColor colourAgainst(const QColor &background);
    // The colour drawn behind `widget`: that of the nearest parent that
    // fills its own background.
    static QColor backgroundBehind(const QWidget &widget);

private:
    void clicked();
    void follow(QWidget &widget, const QFocusEvent &event);

    QPointer<QFocusFrame> m_frame;
    // The control the user last reached by keyboard, while it keeps the keys
    // or has them taken only by its window being left or by a menu.
    QPointer<QWidget> m_reached;
    // The user's last press was the mouse's, not a key's.
    bool m_clickedLast = false;
};
