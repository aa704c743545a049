/*
 * Turns a scene into one SVG string in a single pass: header, white background, strokes, then
 * labels. SVG paints in document order, so this sequence also decides what covers what: labels lie
 * on top of lines, and lines on top of the background. The helpers format coordinates, colours and
 * text for the attributes and elements.
 */
#include "chart/Svg.h"

#include <cstdio>

namespace chart {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Two digits per channel give seven characters and the terminating null, which fill the buffer
// exactly: {214, 39, 40} becomes "#d62728".
std::string Hex(Colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Works byte by byte. The cast to unsigned below matters where char is signed: without it, the
// bytes of multi-byte UTF-8 characters would be negative and dropped as control characters.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML 1.0.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

const char* Anchor(Align align) {
    switch (align) {
        case Align::kMiddle:
            return "middle";
        case Align::kEnd:
            return "end";
        default:
            return "start";
    }
}

}  // namespace

std::string ToSvg(const Scene& scene) {
    const std::string w = Number(scene.width);
    const std::string h = Number(scene.height);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
        "\" font-family=\"sans-serif\" font-size=\"" + Number(scene.fontPx) + "\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    for (const Stroke& stroke : scene.strokes) {
        svg += "<polyline";
        // Only strokes with a key get a class, which lets a reader of the file tell the series
        // from other lines.
        if (!stroke.key.empty()) svg += " class=\"series " + stroke.key + "\"";
        // SVG fills shapes in black by default, so an open line needs fill "none".
        svg += " fill=\"none\" stroke=\"" + Hex(stroke.colour) + "\" stroke-width=\"" +
               Number(stroke.width) + "\" points=\"";
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            if (i > 0) svg += ' ';
            svg += Number(stroke.points[i].x) + "," + Number(stroke.points[i].y);
        }
        svg += "\"/>\n";
    }
    // The central baseline makes `at.y` the middle of the text's height, and the anchor says which
    // part of the text sits at `at.x`.
    for (const Label& label : scene.labels) {
        svg += "<text x=\"" + Number(label.at.x) + "\" y=\"" + Number(label.at.y) +
               "\" dominant-baseline=\"central\" text-anchor=\"" + Anchor(label.align) +
               "\" fill=\"" + Hex(label.colour) + "\"" +
               (label.bold ? " font-weight=\"bold\"" : "") + ">" + Escaped(label.text) +
               "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace chart
