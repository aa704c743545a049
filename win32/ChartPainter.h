// Draws the live chart's scene with GDI: the same lines and labels the Qt window and the SVG file
// show.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "chart/Scene.h"

namespace win32 {

// The pens and fonts a chart is drawn with, made once and kept: a pen per colour and width, the
// regular and the bold font at the scene's size.
class ChartInk {
  public:
    ChartInk() = default;
    ~ChartInk();
    ChartInk(const ChartInk&) = delete;
    ChartInk& operator=(const ChartInk&) = delete;

    HPEN Pen(chart::Colour colour, int width);
    HFONT Font(double pixels, bool bold);

  private:
    std::map<std::tuple<int, int, int, int>, HPEN> m_pens;
    double m_fontPixels = 0;
    HFONT m_regular = nullptr;
    HFONT m_bold = nullptr;
};

void PaintScene(HDC dc, const chart::Scene& scene, ChartInk& ink);
void PaintScene(HDC dc, const chart::Scene& scene);
// The scene as PNG bytes, encoded by GDI+; empty when that fails.
std::string ScenePng(const chart::Scene& scene);

// A window's picture of its scenes, kept whole in a bitmap. The backdrop (frames, grid, ticks,
// titles), the same from one picture to the next while the axes stay, is kept in a bitmap of its
// own and painted again only when it changes; of the lines and newest values only what changed
// since the last scene is painted again, over that part of the backdrop, so the window has only
// those areas to show.
class ChartPicture {
  public:
    ChartPicture() = default;
    ~ChartPicture();
    ChartPicture(const ChartPicture&) = delete;
    ChartPicture& operator=(const ChartPicture&) = delete;

    // Brings the picture to `scene`; returns the areas that changed, in the scene's pixels.
    std::vector<RECT> Show(chart::Scene scene);
    // Whether it holds a picture of that size.
    bool Holds(int width, int height) const;
    // Lets the picture go: the next is drawn whole (a new scale).
    void Clear() { Release(); }
    // Copies the picture's `part` to `(x, y)` of `dc`.
    void CopyTo(HDC dc, int x, int y, const RECT& part) const;

  private:
    // A bitmap of the picture's size, selected into a memory device context of its own.
    struct Canvas {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
    };
    bool Fit(int width, int height);
    void Release();

    chart::Scene m_scene;  // the scene in the picture
    SIZE m_size{};
    Canvas m_backdrop;  // the scene's backdrop alone
    Canvas m_picture;
    ChartInk m_ink;
};

}  // namespace win32
