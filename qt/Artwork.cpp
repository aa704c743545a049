/*
 * Turns palette images into Qt images; AppIcon and KeyFace choose the pictures and leave the pixel
 * work to ToImage.
 */
#include "Artwork.h"

#include <QRect>

#include "resources/ResourceIds.h"

namespace qthost {

QImage ToImage(const resources::IndexedImage& image) {
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * image.width + x);
            // An empty mask means a wholly opaque image; otherwise a set entry hides the pixel
            // whatever its colour.
            const bool transparent = !image.mask.empty() && image.mask[at];
            const resources::PaletteColour c = image.At(x, y);
            result.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : qRgb(c.r, c.g, c.b));
        }
    }
    return result;
}

QIcon AppIcon() {
    QIcon icon;
    // The 256-colour image of each size; the 16-colour ones stand for old displays.
    for (const resources::IndexedImage& image : resources::AppIconImages()) {
        if (image.colours == 256) icon.addPixmap(QPixmap::fromImage(ToImage(image)));
    }
    return icon;
}

QPixmap KeyFace(int bitmapId, QSize size) {
    // The key face ids are taken as one unbroken range, so a new one must lie between these two.
    if (bitmapId < resources::kIdbPlus || bitmapId > resources::kIdbLeft) return {};
    const QImage full = ToImage(resources::KeyBitmap(bitmapId));
    // A size larger than the bitmap is reduced to it: the face is cut, never enlarged.
    const QSize cut = size.boundedTo(full.size());
    // A 48 by 48 face cut to 40 by 30 starts at (4, 9).
    const QRect centre((full.width() - cut.width()) / 2, (full.height() - cut.height()) / 2,
                       cut.width(), cut.height());
    return QPixmap::fromImage(full.copy(centre));
}

}  // namespace qthost
