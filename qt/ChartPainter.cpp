#include "ChartPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace qthost {

namespace {

QColor ToQColor(chart::Colour c) {
    return QColor(c.r, c.g, c.b);
}

// The scene's strokes, then its texts, over what the painter holds.
void PaintOver(QPainter& painter, const chart::Scene& scene) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const chart::Stroke& stroke : scene.strokes) {
        QPolygonF line;
        for (const chart::Point& p : stroke.points) line << QPointF(p.x, p.y);
        QPen pen(ToQColor(stroke.colour), stroke.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawPolyline(line);
    }
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(scene.fontPx));
    for (const chart::Label& label : scene.labels) {
        font.setBold(label.bold);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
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
    painter.restore();
}

}  // namespace

void PaintScene(QPainter& painter, const chart::Scene& scene) {
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), Qt::white);
    PaintOver(painter, scene);
}

void LayeredScenePainter::Paint(QPainter& painter, const chart::Scene& scene, qreal pixelRatio) {
    chart::Scene backdrop = chart::SceneLayer(scene, chart::Layer::kBackdrop);
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != pixelRatio || backdrop != m_backdrop) {
        QPixmap pixmap(static_cast<int>(std::ceil(scene.width * pixelRatio)),
                       static_cast<int>(std::ceil(scene.height * pixelRatio)));
        pixmap.setDevicePixelRatio(pixelRatio);
        QPainter pixmapPainter(&pixmap);
        PaintScene(pixmapPainter, backdrop);
        pixmapPainter.end();
        m_pixmap = std::move(pixmap);
        m_backdrop = std::move(backdrop);
    }
    painter.drawPixmap(0, 0, m_pixmap);
    PaintOver(painter, chart::SceneLayer(scene, chart::Layer::kValues));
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
