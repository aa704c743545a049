// Draws the live chart's scene with GDI: the same lines and labels the Qt window and the SVG file
// show.
#pragma once

#include <windows.h>

#include <string>

#include "chart/Scene.h"

namespace win32 {

void PaintScene(HDC dc, const chart::Scene& scene);
// The scene as PNG bytes, encoded by GDI+; empty when that fails.
std::string ScenePng(const chart::Scene& scene);

}  // namespace win32
