// The program's artwork (drawn in resources/) as Qt images.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include "resources/Artwork.h"

namespace qthost {

QImage ToImage(const resources::IndexedImage& image);
// Icon 128 with all its sizes.
QIcon AppIcon();
// Key face `bitmapId`, cut to `size` around its centre as a bitmap button shows a larger
// bitmap; null for an id that is no key face.
QPixmap KeyFace(int bitmapId, QSize size);

}  // namespace qthost
