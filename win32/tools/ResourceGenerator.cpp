// Build-machine tool: writes the Windows program's resource script with its icon and key
// bitmaps, all drawn by resources/Artwork, so the executable and the other front ends share one
// source of artwork and texts.
//
// Usage: quivelta-resgen <output dir> <version, e.g. 2.212> <manifest file>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/Artwork.h"
#include "resources/ResourceIds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

int BitsPerPixel(const resources::IndexedImage& image) {
    return image.colours <= 16 ? 4 : 8;
}

int RowBytes(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// BITMAPINFOHEADER, palette and the bottom-up pixel rows of a palette image. An icon image
// counts its height twice and is followed by its 1-bit transparency mask.
Bytes DeviceIndependentBitmap(const resources::IndexedImage& image, bool withMask) {
    const int bpp = BitsPerPixel(image);
    const int paletteSize = 1 << bpp;
    const int colourRow = RowBytes(image.width, bpp);
    const int maskRow = RowBytes(image.width, 1);
    const std::uint32_t colourBytes = static_cast<std::uint32_t>(colourRow * image.height);
    const std::uint32_t maskBytes =
        withMask ? static_cast<std::uint32_t>(maskRow * image.height) : 0;

    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, static_cast<std::uint32_t>(withMask ? image.height * 2 : image.height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bpp));
    Put32(out, 0);  // BI_RGB
    Put32(out, colourBytes + maskBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int i = 0; i < paletteSize; ++i) {
        const resources::PaletteColour colour = i < static_cast<int>(image.palette.size())
                                                    ? image.palette[static_cast<std::size_t>(i)]
                                                    : resources::PaletteColour{};
        out.push_back(colour.b);
        out.push_back(colour.g);
        out.push_back(colour.r);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(colourRow), 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            if (bpp == 8) {
                row[static_cast<std::size_t>(x)] = index;
            } else {
                const auto at = static_cast<std::size_t>(x / 2);
                row[at] = static_cast<std::uint8_t>(row[at] | ((index & 0x0F) << (x % 2 ? 0 : 4)));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (withMask) {
        for (int y = image.height - 1; y >= 0; --y) {
            Bytes row(static_cast<std::size_t>(maskRow), 0);
            for (int x = 0; x < image.width; ++x) {
                const auto at = static_cast<std::size_t>(y * image.width + x);
                if (at < image.mask.size() && image.mask[at]) {
                    row[static_cast<std::size_t>(x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

Bytes IconFile(const std::vector<resources::IndexedImage>& images) {
    std::vector<Bytes> bodies;
    for (const resources::IndexedImage& image : images) {
        bodies.push_back(DeviceIndependentBitmap(image, true));
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const resources::IndexedImage& image = images[i];
        out.push_back(static_cast<std::uint8_t>(image.width >= 256 ? 0 : image.width));
        out.push_back(static_cast<std::uint8_t>(image.height >= 256 ? 0 : image.height));
        out.push_back(static_cast<std::uint8_t>(BitsPerPixel(image) == 4 ? 16 : 0));
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(BitsPerPixel(image)));
        Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes BitmapFile(const resources::IndexedImage& image) {
    const Bytes body = DeviceIndependentBitmap(image, false);
    const std::uint32_t paletteBytes = (1u << BitsPerPixel(image)) * 4;
    Bytes out{'B', 'M'};
    Put32(out, static_cast<std::uint32_t>(14 + body.size()));
    Put32(out, 0);
    Put32(out, 14 + 40 + paletteBytes);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A wide string literal for the resource compiler.
std::string RcString(std::wstring_view text) {
    std::string out = "L\"";
    for (wchar_t c : text) {
        if (c == L'"') {
            out += "\"\"";
        } else if (c == L'\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(c) & 0xFFFF);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quivelta-resgen <output dir> <version> <manifest>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string version = argv[2];
    const std::string manifest = argv[3];

    unsigned major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%u.%u", &major, &minor) != 2) {
        std::cerr << "quivelta-resgen: bad version " << version << "\n";
        return 2;
    }

    bool ok = WriteFile(dir + "/QuiveltaUSB.ico", IconFile(resources::AppIconImages()));
    std::ostringstream rc;
    rc << "// Generated by quivelta-resgen from resources/; do not edit.\n";
    rc << resources::kIdrMainFrame << " ICON " << Quoted(dir + "/QuiveltaUSB.ico") << "\n";
    for (int id :
         {resources::kIdbPlus, resources::kIdbMinus, resources::kIdbRight, resources::kIdbLeft}) {
        const std::string file = dir + "/key" + std::to_string(id) + ".bmp";
        ok = WriteFile(file, BitmapFile(resources::KeyBitmap(id))) && ok;
        rc << id << " BITMAP " << Quoted(file) << "\n";
    }
    rc << "STRINGTABLE\nBEGIN\n  " << resources::kIdsAboutBox << " "
       << RcString(resources::StringResource(resources::kIdsAboutBox)) << "\nEND\n";
    // 24 = RT_MANIFEST; 1 = the process manifest.
    rc << "1 24 " << Quoted(manifest) << "\n";

    const std::string dotted = std::to_string(major) + "." + std::to_string(minor) + ".0.0";
    const std::string commas = std::to_string(major) + "," + std::to_string(minor) + ",0,0";
    // 0x40004 = VOS_NT_WINDOWS32, 1 = VFT_APP; block 040904B0 = US English, Unicode.
    rc << "1 VERSIONINFO\nFILEVERSION " << commas << "\nPRODUCTVERSION " << commas
       << "\nFILEFLAGSMASK 0x3F\nFILEFLAGS 0\nFILEOS 0x40004\nFILETYPE 1\nFILESUBTYPE 0\n"
       << "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n"
       << "      VALUE \"FileDescription\", \"Quivelta USB controller\"\n"
       << "      VALUE \"FileVersion\", \"" << dotted << "\"\n"
       << "      VALUE \"InternalName\", \"QuiveltaUSB\"\n"
       << "      VALUE \"OriginalFilename\", \"QuiveltaUSB.exe\"\n"
       << "      VALUE \"ProductName\", \"QuiveltaUSB\"\n"
       << "      VALUE \"ProductVersion\", \"" << dotted << "\"\n"
       << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n"
       << "    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n";
    ok = WriteFile(dir + "/QuiveltaUSB.rc", rc.str()) && ok;
    if (!ok) {
        std::cerr << "quivelta-resgen: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
