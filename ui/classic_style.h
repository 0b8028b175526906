#pragma once

#include <QProxyStyle>

// The classic look of the window's controls. On a dark button face, where the usual black and dark
// grey lines would hardly show, the default frame is drawn in the button text's colour and the
// bevels in colours that stand out from the face and the window.
class TClassicStyle : public QProxyStyle {
public:
    // Takes `classic`, the classic style itself.
    explicit TClassicStyle(QStyle* classic);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A button's icon lands on whole device pixels, as its pixmap is: the classic style would
    // stretch it over a whole number of logical pixels, which at a fractional device pixel ratio
    // resamples it and blurs pixel art.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
