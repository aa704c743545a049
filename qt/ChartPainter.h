// Draws the live chart's scene with QPainter: the same lines and labels the SVG file and the
// Win32 window show.
#pragma once

#include <QImage>

#include "chart/Scene.h"

class QPainter;

namespace qthost {

void PaintScene(QPainter& painter, const chart::Scene& scene);
// The scene as a picture of its own size, for "Save picture".
QImage RenderScene(const chart::Scene& scene);

}  // namespace qthost
