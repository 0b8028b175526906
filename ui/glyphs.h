#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSize>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// A button image strip as stored: a 16-colour palette and one hexadecimal palette index per
// pixel, top row first. The strip holds `count` equal images side by side: the first is the normal
// look, the second, where there is one, the disabled look. The colour of the bottom-left pixel is
// transparent.
struct GlyphData {
    std::array<std::uint32_t, 16> palette; // 0xRRGGBB
    std::span<const std::string_view> rows;
    int count;
};

// The Clear button's image, stored with the window: 2 images of 16 x 16.
extern const GlyphData BitBtn1Glyph;
// The OK kind's green check mark: 2 images of 18 x 18.
extern const GlyphData OkGlyph;
// The Close kind's open door under a green exit light: 2 images of 18 x 18.
extern const GlyphData CloseGlyph;

// The error box's stop sign, a white cross on a red disc: 1 image of 32 x 32.
extern const GlyphData StopGlyph;

// The whole strip as ARGB32, with the transparent colour made fully transparent.
QImage DecodeGlyph(const GlyphData& glyph);

// One image of the strip (0: normal, 1: disabled).
QImage GlyphImage(const GlyphData& glyph, int index);

// The normal look as drawn on a button whose face is `face` and caption `text`. On a light face it
// is the stored image. On a dark face the black outlines take the caption's colour, the white
// they enclose takes the face's (so that a light outline still frames something darker), and
// every other colour that would hardly show on the face is lightened until it stands out by 3:1.
QImage NormalLook(const GlyphData& glyph, const QColor& face, const QColor& text);

// `image` at `size` device pixels by nearest neighbour, each device pixel taking the source pixel
// under its centre: no colour is made up, a whole multiple gives each source pixel an exact
// square block, and no one-pixel line is dropped when enlarging.
QImage ScaledGlyph(const QImage& image, const QSize& size);

// An icon with the normal look of NormalLook and the stored disabled look, scaled on demand to the
// device pixels of the screen it is drawn on by ScaledGlyph, so that the pixel art stays crisp at
// any device pixel ratio.
QIcon GlyphIcon(const GlyphData& glyph, const QColor& face, const QColor& text);
