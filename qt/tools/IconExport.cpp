// Writes the application icon as PNG files for the desktop (installed with the program).
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "Artwork.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quivelta-icon-export SIZE FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    for (const resources::IndexedImage& image : resources::AppIconImages()) {
        if (image.width == size && image.colours == 256) {
            return qthost::ToImage(image).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
        }
    }
    std::fprintf(stderr, "no icon image of %d pixels\n", size);
    return 1;
}
