#!/usr/bin/env python3
"""Draws kippu's application icon, a fare ticket with a yen sign, as a 32 x 32 16-colour PNG, as
an SVG of the same pixels (crisp at any size) and as a C++ header of its ARGB pixels, which the
program shows without decoding a PNG.

usage: make_icon.py OUT.png OUT.svg OUT.h
"""
import struct
import sys
import zlib

# The classic 16-colour palette; index 5 is the transparent colour, as in the window's glyphs.
PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x7F7F7F,
           0xBFBFBF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
BLACK, MAROON, NAVY, CLEAR, GREY, SILVER, RED, YELLOW, WHITE = 0, 1, 4, 5, 7, 8, 9, 11, 15
SIZE = 32

YEN = ["x.......x",
       ".x.....x.",
       "..x...x..",
       "...x.x...",
       "xxxxxxxxx",
       "....x....",
       "xxxxxxxxx",
       "....x....",
       "....x....",
       "....x...."]


def draw():
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    left, top, right, bottom = 1, 6, 29, 25
    rect(left + 2, top + 2, right + 2, bottom + 2, GREY)        # shadow
    rect(left, top, right, bottom, BLACK)                       # outline
    rect(left + 1, top + 1, right - 1, bottom - 1, WHITE)       # card
    rect(left + 1, top + 1, right - 1, top + 3, RED)            # coloured band
    rect(left + 1, top + 4, right - 1, top + 4, MAROON)
    for y in range(top + 6, bottom - 1, 2):                     # perforation
        px[y][22] = SILVER
    for y in (18, 21):                                          # printed lines on the stub
        rect(24, y, 27, y, GREY)
    for dy, row in enumerate(YEN):                              # the yen sign
        for dx, cell in enumerate(row):
            if cell == "x":
                px[13 + dy][7 + dx] = NAVY
    mid = (top + bottom) // 2                                   # notches in both edges
    for edge, inner in ((left, left + 2), (right, right - 2)):
        step = 1 if inner > edge else -1
        far = edge if step > 0 else SIZE - 1  # the shadow has the notch too
        rect(min(far, inner - step), mid - 1, max(far, inner - step), mid + 1, CLEAR)
        rect(inner, mid - 1, inner, mid + 1, BLACK)
        px[mid - 2][edge + step] = BLACK
        px[mid + 2][edge + step] = BLACK
    return px


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(px):
    raw = b"".join(b"\0" + bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
                   for row in px)
    palette = b"".join(struct.pack(">I", c)[1:] for c in PALETTE)
    alpha = bytes(0 if i == CLEAR else 255 for i in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", palette) + chunk(b"tRNS", alpha)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg(px):
    rects = []
    for y, row in enumerate(px):
        x = 0
        while x < SIZE:
            colour, run = row[x], 1
            while x + run < SIZE and row[x + run] == colour:
                run += 1
            if colour != CLEAR:
                rects.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" '
                             f'fill="#{PALETTE[colour]:06x}"/>')
            x += run
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32" '
            'shape-rendering="crispEdges">\n' + "\n".join(rects) + "\n</svg>\n")


def header(px):
    # As Qt reads the PNG: each palette colour, with the transparent one's alpha 0.
    argb = [(0 if c == CLEAR else 0xFF000000) | PALETTE[c] for row in px for c in row]
    rows = ",\n".join("    " + ", ".join(f"0x{v:08X}" for v in argb[i:i + 6])
                      for i in range(0, len(argb), 6))
    return ("// Drawn by data/make_icon.py.\n#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
            f"inline constexpr int IconSize = {SIZE};\n"
            "// Row by row, each pixel 0xAARRGGBB.\n"
            f"inline constexpr std::array<std::uint32_t, {SIZE * SIZE}> IconPixels = {{\n"
            + rows + ",\n};\n")


def main():
    px = draw()
    with open(sys.argv[1], "wb") as out:
        out.write(png(px))
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write(svg(px))
    with open(sys.argv[3], "w", encoding="ascii") as out:
        out.write(header(px))


if __name__ == "__main__":
    main()
