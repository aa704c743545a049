// The program's own artwork, drawn in code so every front end and every resource file is made
// from one source: the application icon and the four key faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resources {

struct PaletteColour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const PaletteColour&) const = default;
};

// A palette image: one palette index per pixel, rows top to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    int colours = 0;  // palette size the image is stored with: 16 or 256
    std::vector<PaletteColour> palette;
    std::vector<std::uint8_t> pixels;
    // Icons: true where the pixel is transparent.
    std::vector<bool> mask;

    PaletteColour At(int x, int y) const { return palette[pixels[y * width + x]]; }
};

// The artwork is designed for 96 pixels per inch.
constexpr int kDesignDpi = 96;

// `length` pixels of the design at `dpi` pixels per inch, rounded to the nearest pixel.
int ScaleToDpi(int length, int dpi);

// Key face 1029 "+", 1030 "-", 1031 ">" or 1032 "<", white on RGB(0, 0, 153), 256 colours:
// 70 x 48 at the design's 96 DPI, drawn larger (every stroke scaled) at a higher DPI.
IndexedImage KeyBitmap(int bitmapId, int dpi = kDesignDpi);

// The application icon, `size` pixels square, in 16 or 256 colours.
IndexedImage AppIconImage(int size, int colours);
// Icon 128: 48, 32, 24 and 16 pixels square, each in 16 and in 256 colours.
std::vector<IndexedImage> AppIconImages();
// The application icon as a scalable SVG document, the 48-pixel drawing in a 48-unit view box.
std::string AppIconSvg();

}  // namespace resources
