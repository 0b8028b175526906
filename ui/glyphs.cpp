#include "ui/glyphs.h"

#include "ui/contrast.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

// The classic 16-colour palette; index 3 is olive and index 5 purple, the usual transparent keys.
constexpr std::array<std::uint32_t, 16> ClassicPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x7F7F7F,
    0xBFBFBF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// One pixel row per line, so that the drawings can be read.
// clang-format off
// A yellow stick with a red tip sweeping black crumbs; purple is transparent.
constexpr std::string_view BitBtn1Rows[] = {
    "555555555555550B5555555555555575",
    "55555555555550BB555555555555575F",
    "5550555555550BBB55575555555575F5",
    "555555555550BBB35555F55555575F55",
    "55550555550B0B335555755555757555",
    "5555555550B0B03055555F5557575757",
    "55005055090B03055577575577757575",
    "5005055099903055577F75F77777575F",
    "5005550999910555577F5F77777775F5",
    "555505099910555555FF75777777FF55",
    "55005050110555555577F757777FF555",
    "5005500500555555577FF77577FF5555",
    "005550055555555577FF577F5FF55555",
    "005500055055555577F5777F57555555",
    "00000000555055557777777755F75555",
    "500005000555555557777F777555F555",
};

// A green check mark with a bright edge; olive is transparent.
constexpr std::string_view OkRows[] = {
    "333333333333333333333333333333333333",
    "333333333333333333333333333333333333",
    "333333333333333333333333333333333333",
    "333333333333333233333333333333333733",
    "333333333333332A333333333333333373F3",
    "33333333333332AA33333333333333373F33",
    "3333333333332AA23333333333333373F733",
    "333333333332AA23333333333333373F73F3",
    "332A3333333AA23333337333333333F73F33",
    "332AA33333AA233333337F3333333373F333",
    "3322AA333AA23333333377333333373F3333",
    "33322AA3AA22333333333773333377F33333",
    "333322AAA22333333333337733377FF33333",
    "3333322A22333333333333377377FF333333",
    "333333222333333333333333777FF3333333",
    "33333332333333333333333337FF33333333",
    "33333333333333333333333333F333333333",
    "333333333333333333333333333333333333",
};

// A door swung open on a lit doorway, a green exit light above it; olive is transparent.
constexpr std::string_view CloseRows[] = {
    "333333333333333333333333333333333333",
    "333333222222333333333333777777333333",
    "3333332AAAA23333333333337FFFF7F33333",
    "333333222222333333333333777777F33333",
    "3333333333333333333333333FFFFFF33333",
    "333300000000000333333377777777777333",
    "31330FFFFFFFFF033337337FFFFFFFFF7F33",
    "31130FFFFFFFFF033337737F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31B10FFFFFFFFF033337F77F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31110FFFFFFFFF033337777F333333337F33",
    "31130FFFFFFFFF0333377F7F333333337F33",
    "31330FFFFFFFFF033337FF7F333333337F33",
    "33330000000000033333F377777777777F33",
};

// A white cross on a red disc with a dark red rim; olive is transparent.
constexpr std::string_view StopRows[] = {
    "33333333333333333333333333333333",
    "33333333333111111111133333333333",
    "33333333311199999999111333333333",
    "33333331119999999999991113333333",
    "33333311999999999999999911333333",
    "33333119999999999999999991133333",
    "33331199999999999999999999113333",
    "33311999999999999999999999911333",
    "333199999FF9999999999FF999991333",
    "33119999FFFF99999999FFFF99991133",
    "33199999FFFFF999999FFFFF99999133",
    "311999999FFFFF9999FFFFF999999113",
    "3199999999FFFFF99FFFFF9999999913",
    "31999999999FFFFFFFFFF99999999913",
    "319999999999FFFFFFFF999999999913",
    "3199999999999FFFFFF9999999999913",
    "3199999999999FFFFFF9999999999913",
    "319999999999FFFFFFFF999999999913",
    "31999999999FFFFFFFFFF99999999913",
    "3199999999FFFFF99FFFFF9999999913",
    "311999999FFFFF9999FFFFF999999113",
    "33199999FFFFF999999FFFFF99999133",
    "33119999FFFF99999999FFFF99991133",
    "333199999FF9999999999FF999991333",
    "33311999999999999999999999911333",
    "33331199999999999999999999113333",
    "33333119999999999999999991133333",
    "33333311999999999999999911333333",
    "33333331119999999999991113333333",
    "33333333311199999999111333333333",
    "33333333333111111111133333333333",
    "33333333333333333333333333333333",
};

// clang-format on

// What a glyph's colours must reach against a dark face for their shapes to read.
constexpr double ReadableContrast = 3.0;

int HexDigit(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

} // namespace

const GlyphData BitBtn1Glyph{ClassicPalette, BitBtn1Rows, 2};
const GlyphData OkGlyph{ClassicPalette, OkRows, 2};
const GlyphData CloseGlyph{ClassicPalette, CloseRows, 2};
const GlyphData StopGlyph{ClassicPalette, StopRows, 1};

QImage DecodeGlyph(const GlyphData& glyph) {
    const int height = static_cast<int>(glyph.rows.size());
    const int width = static_cast<int>(glyph.rows.front().size());
    const QRgb transparent = glyph.palette[HexDigit(glyph.rows.back().front())];
    QImage image(width, height, QImage::Format_ARGB32);
    // Written a line at a time: setPixel checks and detaches at every pixel, a start-up's worth.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb colour = glyph.palette[HexDigit(glyph.rows[y][x])];
            line[x] = colour == transparent ? qRgba(0, 0, 0, 0)
                                            : qRgb(qRed(colour), qGreen(colour), qBlue(colour));
        }
    }
    return image;
}

QImage GlyphImage(const GlyphData& glyph, int index) {
    const QImage strip = DecodeGlyph(glyph);
    const int width = strip.width() / glyph.count;
    return strip.copy(index * width, 0, width, strip.height());
}

QImage NormalLook(const GlyphData& glyph, const QColor& face, const QColor& text) {
    QImage image = GlyphImage(glyph, 0);
    if (!IsDark(face)) {
        return image;
    }
    // Each of the 16 colours is mapped once; a glyph uses only a few of them.
    QHash<QRgb, QRgb> readable;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb stored = image.pixel(x, y);
            if (qAlpha(stored) == 0) {
                continue;
            }
            auto found = readable.constFind(stored);
            if (found == readable.cend()) {
                QColor drawn;
                if (stored == qRgb(0, 0, 0)) {
                    drawn = text;
                } else if (stored == qRgb(255, 255, 255)) {
                    drawn = face;
                } else {
                    drawn = LightenedFrom(QColor(stored), face, ReadableContrast);
                }
                found = readable.insert(stored, drawn.rgb());
            }
            image.setPixel(x, y, *found);
        }
    }
    return image;
}

QImage ScaledGlyph(const QImage& image, const QSize& size) {
    if (size == image.size()) {
        return image;
    }
    QImage scaled(size, QImage::Format_ARGB32);
    const auto source = [](int to, int toLength, int fromLength) {
        // The centre of device pixel `to`, (to + 0.5) / toLength of the way, in whole arithmetic.
        return std::min(fromLength - 1, ((2 * to + 1) * fromLength) / (2 * toLength));
    };
    for (int y = 0; y < size.height(); ++y) {
        const int fromY = source(y, size.height(), image.height());
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(fromY));
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            to[x] = from[source(x, size.width(), image.width())];
        }
    }
    return scaled;
}

namespace {

// Draws the two looks at whatever size and device pixel ratio Qt asks for, scaling when asked
// rather than keeping enlargements that Qt would pick from and smooth at fractional ratios.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QImage normal, QImage disabled)
        : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State /*state*/) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, Drawn(mode, rect.size() * ratio, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        return Drawn(mode, size, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/,
                         qreal scale) override {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Since Qt 6.8 QIcon passes the size in device-independent pixels.
        const QSize device = size * scale;
#else
        const QSize device = size;
#endif
        return Drawn(mode, device, scale);
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {normal_.size()};
    }

    QString key() const override {
        return QStringLiteral("kippu-glyph");
    }

    QIconEngine* clone() const override {
        return new GlyphIconEngine(normal_, disabled_);
    }

private:
    QPixmap Drawn(QIcon::Mode mode, const QSize& device, qreal ratio) const {
        if (device.isEmpty()) {
            return {};
        }
        // Active and selected buttons show the normal look, as Qt's own icons do for a button.
        QPixmap pixmap =
            QPixmap::fromImage(ScaledGlyph(mode == QIcon::Disabled ? disabled_ : normal_, device));
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    QImage normal_;
    QImage disabled_;
};

} // namespace

QIcon GlyphIcon(const GlyphData& glyph, const QColor& face, const QColor& text) {
    // A strip of one image has no disabled look of its own.
    return QIcon(new GlyphIconEngine(NormalLook(glyph, face, text),
                                     GlyphImage(glyph, glyph.count > 1 ? 1 : 0)));
}
