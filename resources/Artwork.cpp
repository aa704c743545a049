#include "resources/Artwork.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "resources/ResourceIds.h"

namespace resources {

namespace {

constexpr PaletteColour kKeyBlue{0, 0, 153};
constexpr PaletteColour kWhite{255, 255, 255};

IndexedImage Blank(int width, int height, int colours, std::vector<PaletteColour> used) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.colours = colours;
    image.palette = std::move(used);
    image.palette.resize(static_cast<std::size_t>(colours), PaletteColour{});
    image.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return image;
}

void Fill(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t index) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
                image.pixels[static_cast<std::size_t>(y * image.width + x)] = index;
            }
        }
    }
}

// A chevron of horizontal stroke `t` pointing right (dir = 1) or left (dir = -1), centred; the
// left one is the right one's mirror image, pixel for pixel.
void Chevron(IndexedImage& image, int dir, int half, int t, std::uint8_t index) {
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    for (int y = -half; y <= half; ++y) {
        const int reach = (half - std::abs(y)) * 3 / 4;
        for (int s = 0; s < t; ++s) {
            const int right = cx + reach - s - half * 3 / 8;
            const int x = dir > 0 ? right : image.width - 1 - right;
            Fill(image, x, cy + y, x + 1, cy + y + 1, index);
        }
    }
}

}  // namespace

int ScaleToDpi(int length, int dpi) {
    return (length * dpi + kDesignDpi / 2) / kDesignDpi;
}

IndexedImage KeyBitmap(int bitmapId, int dpi) {
    // Every length is the 96-DPI design's, scaled and rounded to whole pixels, so the symbol is
    // drawn sharp at any size rather than stretched.
    const auto s = [dpi](int length) { return ScaleToDpi(length, dpi); };
    IndexedImage image = Blank(s(70), s(48), 256, {kKeyBlue, kWhite});
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    switch (bitmapId) {
        case kIdbPlus:
            Fill(image, cx - s(12), cy - s(2), cx + s(12), cy + s(2), 1);
            Fill(image, cx - s(2), cy - s(12), cx + s(2), cy + s(12), 1);
            break;
        case kIdbMinus:
            Fill(image, cx - s(12), cy - s(2), cx + s(12), cy + s(2), 1);
            break;
        case kIdbRight:
            Chevron(image, 1, s(14), s(5), 1);
            break;
        case kIdbLeft:
            Chevron(image, -1, s(14), s(5), 1);
            break;
        default:
            break;
    }
    return image;
}

namespace {

// The application icon's drawing, shared by its pixel images and its scalable form: a blue
// rounded tank with white ripple lines, the cleaner's bath seen from the front.
double TankRadius(int size) {
    return size / 2.0 - 0.5;
}
int RippleStroke(int size) {
    return size >= 32 ? 2 : 1;
}
// The ripple lines run from x = size / 6 to size - size / 6 (exclusive).
int RippleStart(int size) {
    return size / 6;
}
// The top of ripple line `wave` (1 to 3) at column x, before rounding to a pixel.
double RippleTop(int size, int wave, double x) {
    return size * wave / 4 + std::sin(x * 6.2832 / (size / 2.0)) * (size / 16.0);
}

std::string SvgNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

IndexedImage AppIconImage(int size, int colours) {
    IndexedImage image = Blank(size, size, colours, {{0, 0, 0}, kKeyBlue, kWhite, {32, 0, 255}});
    image.mask.assign(static_cast<std::size_t>(size * size), true);
    const double r = TankRadius(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - r;
            const double dy = y - r;
            const std::size_t at = static_cast<std::size_t>(y * size + x);
            if (dx * dx + dy * dy <= r * r) {
                image.mask[at] = false;
                image.pixels[at] = 1;
            }
        }
    }
    const int stroke = RippleStroke(size);
    for (int wave = 1; wave <= 3; ++wave) {
        for (int x = RippleStart(size); x < size - RippleStart(size); ++x) {
            const int y = static_cast<int>(std::lround(RippleTop(size, wave, x)));
            for (int s = 0; s < stroke; ++s) {
                const int yy = y + s;
                if (yy < 0 || yy >= size) continue;
                const std::size_t at = static_cast<std::size_t>(yy * size + x);
                if (!image.mask[at]) image.pixels[at] = 2;
            }
        }
    }
    return image;
}

std::vector<IndexedImage> AppIconImages() {
    std::vector<IndexedImage> images;
    for (int size : {48, 32, 24, 16}) {
        for (int colours : {16, 256}) images.push_back(AppIconImage(size, colours));
    }
    return images;
}

std::string AppIconSvg() {
    // The 48-pixel drawing in pixel units: a pixel's centre lies half a unit into it.
    constexpr int kSize = 48;
    const std::string centre = SvgNumber(TankRadius(kSize) + 0.5);
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
        "viewBox=\"0 0 48 48\">\n";
    svg += "  <circle cx=\"" + centre + "\" cy=\"" + centre + "\" r=\"" + centre +
           "\" fill=\"#000099\"/>\n";
    const double halfStroke = RippleStroke(kSize) / 2.0;
    for (int wave = 1; wave <= 3; ++wave) {
        svg += "  <polyline fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" +
               SvgNumber(RippleStroke(kSize)) + "\" points=\"";
        for (int x = RippleStart(kSize); x < kSize - RippleStart(kSize); ++x) {
            if (x > RippleStart(kSize)) svg += ' ';
            svg += SvgNumber(x + 0.5) + "," + SvgNumber(RippleTop(kSize, wave, x) + halfStroke);
        }
        svg += "\"/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace resources
