/*
 * Turns the palette images from resources/ into GDI bitmaps and icons. Both public functions fetch
 * an image for the wanted size and pass it through ColourBitmap; the icon also needs a one-bit
 * mask built beside it. A null handle reports failure.
 */
#include "win32/ArtworkHandles.h"

#include <cstdint>
#include <vector>

#include "resources/Artwork.h"
#include "resources/ResourceIds.h"

namespace win32 {

namespace {

// A top-down 32-bit DIB section with the image's colours, opaque, and zero (fully
// transparent) where the image's mask says so.
HBITMAP ColourBitmap(const resources::IndexedImage& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    // The negative height puts row 0 first, and 32-bit rows need no padding, so y * width + x
    // indexes the pixels and the mask alike.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * image.width + x);
            // An empty mask means that the whole image is opaque.
            const bool transparent = !image.mask.empty() && image.mask[at];
            const resources::PaletteColour c = image.At(x, y);
            // Packed as alpha, red, green, blue: r 0x12, g 0x34, b 0x56 gives 0xFF123456.
            pixels[at] = transparent ? 0u
                                     : 0xFF000000u | (std::uint32_t{c.r} << 16) |
                                           (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    return bitmap;
}

}  // namespace

HBITMAP CreateKeyFace(int bitmapId, UINT dpi) {
    // The range test relies on the key ids being consecutive.
    if (bitmapId < resources::kIdbPlus || bitmapId > resources::kIdbLeft) return nullptr;
    return ColourBitmap(resources::KeyBitmap(bitmapId, static_cast<int>(dpi)));
}

HICON CreateAppIcon(int size) {
    const resources::IndexedImage image = resources::AppIconImage(size, 256);
    HBITMAP colour = ColourBitmap(image);
    // The AND mask: set bits are transparent; rows are padded to 16 bits.
    const int rowBytes = ((size + 15) / 16) * 2;
    // A size of 20 gives (35 / 16) * 2 = 4 bytes a row.
    std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(rowBytes * size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (image.mask[static_cast<std::size_t>(y * size + x)]) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
                maskBits[static_cast<std::size_t>(y * rowBytes + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = colour != nullptr && mask != nullptr ? ::CreateIconIndirect(&info) : nullptr;
    // The icon holds copies of both bitmaps.
    if (colour != nullptr) ::DeleteObject(colour);
    if (mask != nullptr) ::DeleteObject(mask);
    return icon;
}

}  // namespace win32
