#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// A button image strip as stored: a 16-colour palette and one hexadecimal palette index per
// pixel, top row first. The strip holds `count` equal images side by side: the first is the normal
// look, the second the disabled look. The colour of the bottom-left pixel is transparent.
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

// The whole strip as ARGB32, with the transparent colour made fully transparent.
QImage DecodeGlyph(const GlyphData& glyph);

// One image of the strip (0: normal, 1: disabled).
QImage GlyphImage(const GlyphData& glyph, int index);

// An icon with the normal and disabled looks, carrying whole-multiple enlargements so that a
// high-dpi screen gets crisp pixels instead of a smoothed image. The normal look's black is drawn
// in `black`, so that a dark button face can have its dark strokes in a colour that shows.
QIcon GlyphIcon(const GlyphData& glyph, const QColor& black = QColor(0, 0, 0));
