#include "ChartPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "chart/Areas.h"

namespace qthost {

namespace {

QColor ToQColor(chart::Colour c) {
    return QColor(c.r, c.g, c.b);
}

void PaintLabels(QPainter& painter, const chart::Scene& scene) {
    QFont regular = painter.font();
    regular.setPixelSize(static_cast<int>(scene.fontPx));
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetricsF regularMetrics(regular), boldMetrics(bold);
    for (const chart::Label& label : scene.labels) {
        painter.setFont(label.bold ? bold : regular);
        const QFontMetricsF& metrics = label.bold ? boldMetrics : regularMetrics;
        const QString text = QString::fromStdString(label.text);
        const double width = metrics.horizontalAdvance(text);
        double x = label.at.x;
        if (label.align == chart::Align::kMiddle) x -= width / 2;
        if (label.align == chart::Align::kEnd) x -= width;
        // Centred on the label's line: the baseline half the cap height below it.
        const double baseline = label.at.y + (metrics.ascent() - metrics.descent()) / 2;
        painter.setPen(ToQColor(label.colour));
        painter.drawText(QPointF(x, baseline), text);
    }
}

// The scene's strokes, then its texts, over what the painter holds.
void PaintOver(QPainter& painter, const chart::Scene& scene) {
    painter.save();
    for (const chart::Stroke& stroke : scene.strokes) {
        // The lines of values are smoothed; frames and grid lines run along the pixel rows and
        // columns and are drawn crisp, as on Windows, at a fraction of the cost.
        painter.setRenderHint(QPainter::Antialiasing, !stroke.key.empty());
        QPolygonF line;
        for (const chart::Point& p : stroke.points) line << QPointF(p.x, p.y);
        QPen pen(ToQColor(stroke.colour), stroke.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawPolyline(line);
    }
    if (!scene.labels.empty()) PaintLabels(painter, scene);
    painter.restore();
}

}  // namespace

void PaintScene(QPainter& painter, const chart::Scene& scene) {
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), Qt::white);
    PaintOver(painter, scene);
}

namespace {

// Makes `pixmap` hold the scene's picture at the ratio; one of that size is kept, as a new one
// costs megabytes of fresh memory at every change of the axes.
void Fit(QPixmap& pixmap, const chart::Scene& scene, qreal pixelRatio) {
    const QSize size(static_cast<int>(std::ceil(scene.width * pixelRatio)),
                     static_cast<int>(std::ceil(scene.height * pixelRatio)));
    if (pixmap.size() == size && pixmap.devicePixelRatio() == pixelRatio) return;
    pixmap = QPixmap(size);
    pixmap.setDevicePixelRatio(pixelRatio);
}

}  // namespace

QRegion ChartPicture::Show(chart::Scene scene, qreal pixelRatio) {
    const bool whole = m_picture.isNull() || m_picture.devicePixelRatio() != pixelRatio ||
                       !chart::SameLayer(scene, m_scene, chart::Layer::kBackdrop);
    if (whole) {
        Fit(m_backdrop, scene, pixelRatio);
        QPainter backdropPainter(&m_backdrop);
        PaintScene(backdropPainter, chart::SceneLayer(scene, chart::Layer::kBackdrop));
        backdropPainter.end();
        Fit(m_picture, scene, pixelRatio);
    }
    const std::vector<chart::Rect> areas =
        whole ? std::vector<chart::Rect>{{0, 0, scene.width, scene.height}}
              : chart::ChangedAreas(m_scene, scene);
    QRegion changed;
    QPainter painter(&m_picture);
    for (const chart::Rect& area : areas) {
        const QRect rect(static_cast<int>(area.x), static_cast<int>(area.y),
                         static_cast<int>(area.width), static_cast<int>(area.height));
        painter.setClipRect(rect);
        painter.drawPixmap(rect, m_backdrop,
                           QRectF(area.x * pixelRatio, area.y * pixelRatio, area.width * pixelRatio,
                                  area.height * pixelRatio));
        PaintOver(painter, chart::Within(scene, area));
        changed += rect;
    }
    m_scene = std::move(scene);
    return changed;
}

QImage RenderScene(const chart::Scene& scene) {
    QImage image(static_cast<int>(scene.width), static_cast<int>(scene.height),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintScene(painter, scene);
    return image;
}

}  // namespace qthost
