// Draws the live chart's scene with QPainter: the same lines and labels the SVG file and the
// Win32 window show.
#pragma once

#include <QImage>
#include <QPixmap>

#include "chart/Scene.h"

class QPainter;

namespace qthost {

void PaintScene(QPainter& painter, const chart::Scene& scene);
// The scene as a picture of its own size, for "Save picture".
QImage RenderScene(const chart::Scene& scene);

// Paints a window's scenes one after another. Most of a picture's cost is the backdrop's
// smoothed frames, grid lines and texts, the same from one picture to the next while the axes
// stay: it is kept in a pixmap, painted again only when it changes, and only the series' lines
// and newest values are painted over it each time.
class LayeredScenePainter {
  public:
    void Paint(QPainter& painter, const chart::Scene& scene, qreal pixelRatio);

  private:
    chart::Scene m_backdrop;  // the backdrop in m_pixmap
    QPixmap m_pixmap;
};

}  // namespace qthost
