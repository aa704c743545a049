#include "win32/ChartPainter.h"

#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <vector>

// GDI+ uses min and max unqualified, which NOMINMAX takes away.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "platform/Utf8.h"

namespace win32 {

namespace {

COLORREF Ref(chart::Colour c) {
    return RGB(c.r, c.g, c.b);
}

}  // namespace

void PaintScene(HDC dc, const chart::Scene& scene) {
    const RECT all{0, 0, static_cast<LONG>(scene.width), static_cast<LONG>(scene.height)};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (const chart::Stroke& stroke : scene.strokes) {
        std::vector<POINT> points;
        for (const chart::Point& p : stroke.points) {
            points.push_back({std::lround(p.x), std::lround(p.y)});
        }
        HPEN pen = ::CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(stroke.width))),
                               Ref(stroke.colour));
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::Polyline(dc, points.data(), static_cast<int>(points.size()));
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
    ::SetBkMode(dc, TRANSPARENT);
    for (const chart::Label& label : scene.labels) {
        HFONT font = ::CreateFontW(-static_cast<int>(scene.fontPx), 0, 0, 0,
                                   label.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
        HGDIOBJ old = ::SelectObject(dc, font);
        const std::wstring text = platform::FromUtf8(label.text);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        double x = label.at.x;
        if (label.align == chart::Align::kMiddle) x -= size.cx / 2.0;
        if (label.align == chart::Align::kEnd) x -= size.cx;
        ::SetTextColor(dc, Ref(label.colour));
        ::TextOutW(dc, static_cast<int>(std::lround(x)),
                   static_cast<int>(std::lround(label.at.y - size.cy / 2.0)), text.c_str(),
                   static_cast<int>(text.size()));
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    }
}

std::string ScenePng(const chart::Scene& scene) {
    const int width = static_cast<int>(scene.width);
    const int height = static_cast<int>(scene.height);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    PaintScene(dc, scene);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    std::string png;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            Gdiplus::Bitmap picture(bitmap, nullptr);
            // The PNG encoder's class id.
            const CLSID pngEncoder = {
                0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
            if (IStream* stream = ::SHCreateMemStream(nullptr, 0)) {
                ULARGE_INTEGER size{};
                if (picture.Save(stream, &pngEncoder, nullptr) == Gdiplus::Ok &&
                    SUCCEEDED(::IStream_Size(stream, &size)) &&
                    SUCCEEDED(::IStream_Reset(stream))) {
                    png.resize(static_cast<std::size_t>(size.QuadPart));
                    if (FAILED(
                            ::IStream_Read(stream, png.data(), static_cast<ULONG>(png.size())))) {
                        png.clear();
                    }
                }
                stream->Release();
            }
        }
        Gdiplus::GdiplusShutdown(token);
    }
    ::DeleteObject(bitmap);
    return png;
}

}  // namespace win32
