#pragma once

#include <QProxyStyle>

// The Fusion style with the boxes of check boxes and radio buttons drawn to be seen: Fusion outlines them in a
// shade of the window colour, which all but vanishes on a dark window and is faint on a light one. Here the outline
// is the secondary text colour of the palette and a checked box is filled with the highlight (accent) colour. A menu
// item that can't be chosen is dimmed well past the disabled text of the rest of the window.
class ThemeStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
