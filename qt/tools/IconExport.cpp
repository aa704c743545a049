// Writes the application icon for the desktop (installed with the program): as a PNG file of
// SIZE pixels in 256 colours, or as scalable SVG.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <string>

#include "Artwork.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quivelta-icon-export SIZE FILE.png | svg FILE.svg\n");
        return 2;
    }
    if (std::string(argv[1]) == "svg") {
        std::ofstream out(argv[2], std::ios::binary);
        out << resources::AppIconSvg();
        out.close();
        return out ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    if (size < 16 || size > 256) {
        std::fprintf(stderr, "no icon image of %d pixels\n", size);
        return 1;
    }
    const QImage image = qthost::ToImage(resources::AppIconImage(size, 256));
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
