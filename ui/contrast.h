#pragma once

#include <QColor>

// The contrast ratio of two colours as the accessibility guidelines measure it: 1 for equal
// colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// True for a colour on which white shows better than black.
bool IsDark(const QColor& colour);

// `colour` made lighter, its hue and saturation kept, until it stands out from `dark` by at least
// `ratio`; unchanged when it already does.
QColor LightenedFrom(const QColor& colour, const QColor& dark, double ratio);

// `colour` made darker, its hue and saturation (as HSV measures them) kept, until it stands out
// from `light` by at least `ratio`; unchanged when it already does.
QColor DarkenedFrom(const QColor& colour, const QColor& light, double ratio);
