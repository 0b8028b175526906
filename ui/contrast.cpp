#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor& colour) {
    // White contrasts more than black with any colour of relative luminance below this one.
    constexpr double EqualContrast = 0.179;
    return Luminance(colour) < EqualContrast;
}

QColor LightenedFrom(const QColor& colour, const QColor& dark, double ratio) {
    QColor lighter = colour.toHsl();
    // One step of 255 at a time, so that the result is the least change that is enough; white,
    // the last step, stands out from any dark colour. Measured as drawn, 8 bits a channel.
    for (;;) {
        const QColor drawn(lighter.rgb());
        if (ContrastRatio(drawn, dark) >= ratio || lighter.lightness() >= 255) {
            return drawn;
        }
        lighter.setHsl(lighter.hslHue(), lighter.hslSaturation(), lighter.lightness() + 1,
                       lighter.alpha());
    }
}

QColor DarkenedFrom(const QColor& colour, const QColor& light, double ratio) {
    // As LightenedFrom, towards black, which stands out from any light colour; by value rather
    // than lightness, which would turn a near-white's faint tint into a strong one on the way.
    QColor darker = colour.toHsv();
    for (;;) {
        const QColor drawn(darker.rgb());
        if (ContrastRatio(drawn, light) >= ratio || darker.value() <= 0) {
            return drawn;
        }
        darker.setHsv(darker.hsvHue(), darker.hsvSaturation(), darker.value() - 1, darker.alpha());
    }
}
