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
#include "chart/Pacing.h"
#include "chart/ValuesCsv.h"
#include "cyclelog/SaveFile.h"

namespace qthost {

class ChartCanvas final : public QWidget {
  public:
    explicit ChartCanvas(LiveChartWindow& window) : m_window(window) {
        setMinimumSize(480, 360);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Brings the picture to the window's scene and shows the parts that changed.
    void Refresh() {
        const QRegion changed = m_picture.Show(m_window.CurrentScene(), devicePixelRatioF());
        if (!changed.isEmpty()) update(changed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        const QPixmap& picture = m_picture.Picture();
        if (picture.isNull() || picture.devicePixelRatio() != ratio ||
            picture.deviceIndependentSize() != QSizeF(size())) {
            m_picture.Show(m_window.CurrentScene(), ratio);  // a new size: drawn whole
        }
        QPainter painter(this);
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
    : QWidget(nullptr, Qt::Window), m_host(host), m_feed(feed), m_recorder(feed.clock) {
    setWindowTitle(QStringLiteral("Live chart"));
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

    connect(whole, &QCheckBox::toggled, this, [this](bool on) {
        m_view.wholeSession = on;
        m_canvas->Refresh();
    });
    connect(pause, &QCheckBox::toggled, this, [this](bool on) { TogglePause(on); });
    connect(picture, &QPushButton::clicked, this, [this] { SavePicture(); });
    connect(values, &QPushButton::clicked, this, [this] { SaveValues(); });

    m_lastValues.setObjectName(QStringLiteral("chart picture"));
    m_lastValues.setSingleShot(true);
    connect(&m_lastValues, &QTimer::timeout, this, [this] {
        if (m_stale && Seen()) Redraw();
    });
    m_recorder.onValue = [this] { ValueArrived(); };
    *m_feed.sink = &m_recorder;
    m_attached = true;
}

LiveChartWindow::~LiveChartWindow() {
    Detach();
}

void LiveChartWindow::Detach() {
    // Once detached the slot is left alone: the controller window may be gone by then.
    if (m_attached && *m_feed.sink == &m_recorder) *m_feed.sink = nullptr;
    m_attached = false;
}

void LiveChartWindow::closeEvent(QCloseEvent* event) {
    // Closed, the chart costs the poll cycle nothing: it keeps no values until opened again.
    Detach();
    event->accept();
}

void LiveChartWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimised it drew nothing: restored, it shows what came meanwhile.
    if (event->type() == QEvent::WindowStateChange && m_stale && Seen()) Redraw();
}

void LiveChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale) Redraw();
}

void LiveChartWindow::ValueArrived() {
    if (m_view.pausedAtMs) return;
    m_stale = true;
    if (!Seen()) return;
    // Paced by the poll cycle's own clock.
    const std::uint32_t delay = chart::RedrawDelayMs(m_redrawnAtMs, m_feed.clock.GetTickCount());
    if (delay == 0) {
        // Drawn once the poll tick that brought the value is over: the picture never makes a
        // tick longer.
        m_lastValues.start(0);
    } else if (!m_lastValues.isActive()) {
        m_lastValues.start(static_cast<int>(delay));
    }
}

void LiveChartWindow::Redraw() {
    m_lastValues.stop();
    m_stale = false;
    m_redrawnAtMs = m_feed.clock.GetTickCount();
    m_canvas->Refresh();
}

QWidget& LiveChartWindow::Canvas() const {
    return *m_canvas;
}

chart::Scene LiveChartWindow::CurrentScene() const {
    return m_scenes.Build(m_recorder.Values(), m_view, m_canvas->width(), m_canvas->height());
}

void LiveChartWindow::TogglePause(bool paused) {
    if (paused) {
        m_view.pausedAtMs = m_recorder.Values().NowMs();
    } else {
        m_view.pausedAtMs.reset();
    }
    m_canvas->Refresh();
}

void LiveChartWindow::SavePicture() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    RenderScene(CurrentScene()).save(&buffer, "PNG");
    cyclelog::SaveFileAs(m_host, m_feed.files,
                         {L"png", L"live-chart.png", L"PNG picture (*.png)|*.png||"},
                         png.toStdString(), L"Failed to write file, the picture was not saved");
}

void LiveChartWindow::SaveValues() {
    cyclelog::SaveFileAs(m_host, m_feed.files,
                         {L"csv", L"live-values.csv", L"Comma-separated values (*.csv)|*.csv||"},
                         chart::ValuesCsv(m_recorder.Values()),
                         L"Failed to write file, the values were not saved");
}

}  // namespace qthost
