// Draws the live chart's scene with QPainter: the same lines and labels the SVG file and the
// Win32 window show.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>

#include "chart/Scene.h"

class QPainter;

namespace qthost {

void PaintScene(QPainter& painter, const chart::Scene& scene);
// The scene as a picture of its own size, for "Save picture".
QImage RenderScene(const chart::Scene& scene);

// A window's picture of its scenes, kept whole. Most of a picture's cost is the backdrop's
// smoothed frames, grid lines and texts, the same from one picture to the next while the axes
// stay: it is kept in a pixmap and painted again only when it changes. Of the series' lines and
// newest values only what changed since the last scene is painted again, over that part of the
// backdrop, so the window has only those areas to show.
class ChartPicture {
  public:
    // Brings the picture to `scene`; returns the areas that changed, in the scene's pixels.
    QRegion Show(chart::Scene scene, qreal pixelRatio);
    const QPixmap& Picture() const { return m_picture; }

  private:
    chart::Scene m_scene;  // the scene in m_picture
    QPixmap m_backdrop;    // the scene's backdrop alone
    QPixmap m_picture;
};

}  // namespace qthost
