#pragma once

#include <QProxyStyle>

// Fusion with the icon set's symbols in place of Qt's own standard icons
// (the red tab-close square, the glossy message-box icons), drawn in the
// palette's colours so they sit in the dark look; and the ring around the
// control the user reached by keyboard (FocusMark), the same for every kind
// of control, in a colour that stands out from what lies around it.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    // The symbol name and colour that stand for a standard icon; an empty
    // name where Fusion's own icon is kept.
    struct Symbol
    {
        QString name;
        QColor colour;
    };
    static Symbol symbolFor(StandardPixmap standardIcon);
};
