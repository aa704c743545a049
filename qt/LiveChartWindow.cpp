#include "LiveChartWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ChartPainter.h"
#include "chart/ValuesCsv.h"
#include "cyclelog/SaveFile.h"

namespace qthost {

class ChartCanvas final : public QWidget {
  public:
    explicit ChartCanvas(LiveChartWindow& window) : m_window(window) {
        setMinimumSize(480, 360);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PaintScene(painter, m_window.CurrentScene());
    }

  private:
    LiveChartWindow& m_window;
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
        m_canvas->update();
    });
    connect(pause, &QCheckBox::toggled, this, [this](bool on) { TogglePause(on); });
    connect(picture, &QPushButton::clicked, this, [this] { SavePicture(); });
    connect(values, &QPushButton::clicked, this, [this] { SaveValues(); });

    // A repaint is only queued per value; Qt draws once for all that came since.
    m_recorder.onValue = [this] {
        if (!m_view.pausedAtMs) m_canvas->update();
    };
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

QWidget& LiveChartWindow::Canvas() const {
    return *m_canvas;
}

chart::Scene LiveChartWindow::CurrentScene() const {
    return chart::BuildScene(m_recorder.Values(), m_view, m_canvas->width(), m_canvas->height());
}

void LiveChartWindow::TogglePause(bool paused) {
    if (paused) {
        m_view.pausedAtMs = m_recorder.Values().NowMs();
    } else {
        m_view.pausedAtMs.reset();
    }
    m_canvas->update();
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
