/*
 * Paints chart scenes with GDI, straight into a device context, into a PNG, or into a picture kept
 * between updates. All three ways end in PaintOver, which draws strokes and then labels with pens
 * and fonts cached in ChartInk. ChartPicture holds two bitmaps: Show copies the backdrop over each
 * changed area, draws the scene again inside it and returns the areas, and CopyTo then brings them
 * to the window. The stored scene and the bitmaps belong together, since the next Show finds its
 * changes by comparing with that scene.
 */
#include "win32/ChartPainter.h"

#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "chart/Areas.h"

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

// GDI does not delete a pen that is still selected into a device context, so this relies on
// PaintOver putting the old pen and font back.
ChartInk::~ChartInk() {
    for (const auto& [key, pen] : m_pens) ::DeleteObject(pen);
    for (HFONT font : {m_regular, m_bold}) {
        if (font != nullptr) ::DeleteObject(font);
    }
}

HPEN ChartInk::Pen(chart::Colour colour, int width) {
    // A new key starts as a null handle, so the pen is created on first use, and a failed creation
    // is tried again at the next call.
    HPEN& pen = m_pens[{colour.r, colour.g, colour.b, width}];
    if (pen == nullptr) pen = ::CreatePen(PS_SOLID, width, Ref(colour));
    return pen;
}

HFONT ChartInk::Font(double pixels, bool bold) {
    // Both weights share one size, so a new size drops both fonts; handles returned earlier must
    // not be used after that.
    if (pixels != m_fontPixels) {
        for (HFONT* font : {&m_regular, &m_bold}) {
            if (*font != nullptr) ::DeleteObject(*font);
            *font = nullptr;
        }
        m_fontPixels = pixels;
    }
    HFONT& font = bold ? m_bold : m_regular;
    if (font == nullptr) {
        // A negative height asks for the character height without internal leading. The size is
        // cut to whole pixels, so 12.9 gives 12.
        font = ::CreateFontW(-static_cast<int>(pixels), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    }
    return font;
}

namespace {

// The scene's strokes, then its texts, over what `dc` holds.
void PaintOver(HDC dc, const chart::Scene& scene, ChartInk& ink) {
    const HGDIOBJ oldPen = ::GetCurrentObject(dc, OBJ_PEN);
    std::vector<POINT> points;
    // Widths are rounded but kept at 1 or more: 0.3 draws as 1 pixel and 2.6 as 3.
    for (const chart::Stroke& stroke : scene.strokes) {
        points.clear();
        for (const chart::Point& p : stroke.points) {
            points.push_back({std::lround(p.x), std::lround(p.y)});
        }
        ::SelectObject(
            dc, ink.Pen(stroke.colour, std::max(1, static_cast<int>(std::lround(stroke.width)))));
        ::Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    ::SelectObject(dc, oldPen);
    if (scene.labels.empty()) return;
    const HGDIOBJ oldFont = ::GetCurrentObject(dc, OBJ_FONT);
    ::SetBkMode(dc, TRANSPARENT);
    for (const chart::Label& label : scene.labels) {
        ::SelectObject(dc, ink.Font(scene.fontPx, label.bold));
        const std::wstring text = platform::FromUtf8(label.text);
        // Measured after the font is selected, because the extent depends on it. With a text 40
        // wide and 16 high at (100, 50), the left edge is 100 by default, 80 for kMiddle and 60
        // for kEnd; the top is 42, as y marks the vertical middle.
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        double x = label.at.x;
        if (label.align == chart::Align::kMiddle) x -= size.cx / 2.0;
        if (label.align == chart::Align::kEnd) x -= size.cx;
        ::SetTextColor(dc, Ref(label.colour));
        ::TextOutW(dc, static_cast<int>(std::lround(x)),
                   static_cast<int>(std::lround(label.at.y - size.cy / 2.0)), text.c_str(),
                   static_cast<int>(text.size()));
    }
    ::SelectObject(dc, oldFont);
}

}  // namespace

void PaintScene(HDC dc, const chart::Scene& scene, ChartInk& ink) {
    const RECT all{0, 0, static_cast<LONG>(scene.width), static_cast<LONG>(scene.height)};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    PaintOver(dc, scene, ink);
}

// For single drawings: the pens and fonts live only for this call.
void PaintScene(HDC dc, const chart::Scene& scene) {
    ChartInk ink;
    PaintScene(dc, scene, ink);
}

// Draws into a screen-compatible bitmap, lets GDI+ encode that into a memory stream and copies the
// stream into the string.
std::string ScenePng(const chart::Scene& scene) {
    const int width = static_cast<int>(scene.width);
    const int height = static_cast<int>(scene.height);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    // The bitmap has to be deselected again before GDI+ takes it below, since it must not be
    // selected into a device context then.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    PaintScene(dc, scene);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    std::string png;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            // The inner block destroys the picture before GdiplusShutdown, after which no GDI+
            // object may be left.
            Gdiplus::Bitmap picture(bitmap, nullptr);
            // The PNG encoder's class id.
            const CLSID pngEncoder = {
                0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
            if (IStream* stream = ::SHCreateMemStream(nullptr, 0)) {
                ULARGE_INTEGER size{};
                // Saving leaves the stream position behind the data, so it is reset before the
                // bytes are read back.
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

ChartPicture::~ChartPicture() {
    Release();
}

void ChartPicture::Release() {
    // The old bitmap is selected back first, as a selected one cannot be deleted. Clearing the
    // canvases and the size makes a second call harmless and lets Holds answer false.
    for (Canvas* canvas : {&m_backdrop, &m_picture}) {
        if (canvas->dc != nullptr) {
            ::SelectObject(canvas->dc, canvas->old);
            ::DeleteDC(canvas->dc);
        }
        if (canvas->bitmap != nullptr) ::DeleteObject(canvas->bitmap);
        *canvas = {};
    }
    m_size = {};
}

bool ChartPicture::Holds(int width, int height) const {
    return m_picture.dc != nullptr && m_size.cx == width && m_size.cy == height;
}

// The bitmaps are made again only for a new size: a picture is megabytes of memory.
bool ChartPicture::Fit(int width, int height) {
    if (Holds(width, height)) return true;
    Release();
    HDC screen = ::GetDC(nullptr);
    for (Canvas* canvas : {&m_backdrop, &m_picture}) {
        canvas->dc = ::CreateCompatibleDC(screen);
        canvas->bitmap = ::CreateCompatibleBitmap(screen, width, height);
        if (canvas->dc != nullptr && canvas->bitmap != nullptr) {
            canvas->old = ::SelectObject(canvas->dc, canvas->bitmap);
        }
    }
    ::ReleaseDC(nullptr, screen);
    // A non-null old handle shows that the context, the bitmap and the selection all succeeded.
    // Otherwise both canvases go, so the next Show starts afresh.
    if (m_backdrop.old == nullptr || m_picture.old == nullptr) {
        Release();
        return false;
    }
    m_size = {width, height};
    return true;
}

std::vector<RECT> ChartPicture::Show(chart::Scene scene) {
    const int width = static_cast<int>(scene.width), height = static_cast<int>(scene.height);
    if (width <= 0 || height <= 0) return {};
    // The stored scene is compared only while a picture of the same size is held. After Clear or a
    // failed Fit, everything is therefore painted anew.
    const bool whole =
        !Holds(width, height) || !chart::SameLayer(scene, m_scene, chart::Layer::kBackdrop);
    if (whole) {
        if (!Fit(width, height)) return {};
        PaintScene(m_backdrop.dc, chart::SceneLayer(scene, chart::Layer::kBackdrop), m_ink);
    }
    const std::vector<chart::Rect> areas =
        whole ? std::vector<chart::Rect>{{0, 0, scene.width, scene.height}}
              : chart::ChangedAreas(m_scene, scene);
    std::vector<RECT> changed;
    for (const chart::Rect& area : areas) {
        // Copying the backdrop erases the old lines and texts in the area, which PaintOver alone
        // would leave standing.
        const RECT rect{static_cast<LONG>(area.x), static_cast<LONG>(area.y),
                        static_cast<LONG>(area.Right()), static_cast<LONG>(area.Bottom())};
        ::BitBlt(m_picture.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 m_backdrop.dc, rect.left, rect.top, SRCCOPY);
        // The clip keeps strokes that run past the area from being drawn twice outside it. It must
        // be undone for each area, because the next one would otherwise be intersected with it.
        const int saved = ::SaveDC(m_picture.dc);
        ::IntersectClipRect(m_picture.dc, rect.left, rect.top, rect.right, rect.bottom);
        PaintOver(m_picture.dc, chart::Within(scene, area), m_ink);
        ::RestoreDC(m_picture.dc, saved);
        changed.push_back(rect);
    }
    // Replaced only now, because ChangedAreas needs the previous scene.
    m_scene = std::move(scene);
    return changed;
}

// Copies nothing while no picture is held; `part` is in picture pixels, independent of the target
// position.
void ChartPicture::CopyTo(HDC dc, int x, int y, const RECT& part) const {
    if (m_picture.dc == nullptr) return;
    ::BitBlt(dc, x, y, part.right - part.left, part.bottom - part.top, m_picture.dc, part.left,
             part.top, SRCCOPY);
}

}  // namespace win32
