#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// The accessibility guidelines' own formulas, with libm's pow: what the program's own maths is
// held to.

// A colour's relative luminance: 0 for black, 1 for white.
inline double ReferenceLuminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast ratio of two colours: 1 for equal colours, 21 for black on white.
inline double ReferenceContrast(const QColor& a, const QColor& b) {
    const double la = ReferenceLuminance(a);
    const double lb = ReferenceLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
