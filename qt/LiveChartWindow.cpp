/*
 * Hosts the chart controller in a Qt window and passes check boxes, buttons, the timer and show,
 * minimise and close events on to it. The controller calls back through chart::Surface: a refresh
 * makes the canvas fetch the current scene from the controller, update its stored picture and ask
 * Qt to repaint the changed areas. Painting then copies from that picture, and redraws it first
 * only when its size or pixel ratio no longer fits.
 */
#include "LiveChartWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ChartPainter.h"

namespace qthost {

// Keeps the scene as a finished pixmap, so a repaint after being uncovered costs a copy and no
// drawing. The window reference must outlive it, which holds because the canvas is the window's
// child.
class ChartCanvas final : public QWidget {
  public:
    explicit ChartCanvas(LiveChartWindow& window) : m_window(window) {
        setMinimumSize(480, 360);
        // Qt does not clear the background before a paint, which avoids flicker; paintEvent must
        // therefore cover the whole region it is given.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Brings the picture to the window's scene and shows the parts that changed.
    void Show() {
        const QRegion changed = m_picture.Show(m_window.CurrentScene(), devicePixelRatioF());
        if (!changed.isEmpty()) update(changed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        const QPixmap& picture = m_picture.Picture();
        if (picture.isNull() || picture.devicePixelRatio() != ratio ||
            picture.deviceIndependentSize() != QSizeF(size())) {
            // The returned areas are not needed, as the loop below copies the region of this
            // event.
            m_picture.Show(m_window.CurrentScene(), ratio);  // a new size: drawn whole
        }
        QPainter painter(this);
        // Targets are in widget pixels, sources in the pixmap's device pixels: at ratio 2 a 30 x
        // 40 rectangle at (10, 20) is read as 60 x 80 at (20, 40).
        for (const QRect& rect : event->region()) {
            painter.drawPixmap(rect.topLeft(), picture,
                               QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                                      rect.height() * ratio));
        }
    }

  private:
    LiveChartWindow& m_window;
    ChartPicture m_picture;
};

LiveChartWindow::LiveChartWindow(platform::IWindowHost& host, const platform::LiveChartFeed& feed)
    : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Live chart"));
    // Closing only hides the window; its controller stays and the window can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* whole = new QCheckBox(QStringLiteral("Whole session"));
    auto* pause = new QCheckBox(QStringLiteral("Pause"));
    auto* picture = new QPushButton(QStringLiteral("Save picture..."));
    auto* values = new QPushButton(QStringLiteral("Save values..."));
    m_canvas = new ChartCanvas(*this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(whole);
    bar->addWidget(pause);
    bar->addStretch(1);
    bar->addWidget(picture);
    bar->addWidget(values);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_canvas, 1);
    resize(960, 720);

    m_timer.setObjectName(QStringLiteral("chart picture"));
    // Each StartTimer gives one TimerDue at most; the controller has to start it again for
    // another.
    m_timer.setSingleShot(true);
    // Surface is a private base, so this conversion is possible only inside the class. The signals
    // are connected afterwards, as their handlers use the controller.
    m_controller.emplace(feed, host, static_cast<chart::Surface&>(*this));
    connect(whole, &QCheckBox::toggled, this,
            [this](bool on) { m_controller->SetWholeSession(on); });
    connect(pause, &QCheckBox::toggled, this, [this](bool on) { m_controller->SetPaused(on); });
    connect(picture, &QPushButton::clicked, this, [this] { m_controller->SavePicture(); });
    connect(values, &QPushButton::clicked, this, [this] { m_controller->SaveValues(); });
    connect(&m_timer, &QTimer::timeout, this, [this] { m_controller->TimerDue(); });
}

// The controller, the last member, is destroyed first; the canvas goes later, with the QWidget
// base.
LiveChartWindow::~LiveChartWindow() = default;

void LiveChartWindow::closeEvent(QCloseEvent* event) {
    // The window is still visible here, so Seen() cannot yet tell the controller about the close.
    m_controller->Closed();
    event->accept();
}

void LiveChartWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimising and restoring change what Seen() returns, so the controller is told here too.
    if (event->type() == QEvent::WindowStateChange) m_controller->Shown();
}

void LiveChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_controller->Shown();
}

chart::ChartSize LiveChartWindow::Size() const {
    return {static_cast<double>(m_canvas->width()), static_cast<double>(m_canvas->height()), 1};
}

void LiveChartWindow::Refresh() {
    m_canvas->Show();
}

std::string LiveChartWindow::Png(const chart::Scene& scene) const {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture has the scene's own size, whatever the screen's pixel ratio. A failed encoding
    // gives an empty string.
    if (!RenderScene(scene).save(&buffer, "PNG")) return {};
    return png.toStdString();
}

QWidget& LiveChartWindow::Canvas() const {
    return *m_canvas;
}

chart::Scene LiveChartWindow::CurrentScene() const {
    return m_controller->CurrentScene();
}

}  // namespace qthost
