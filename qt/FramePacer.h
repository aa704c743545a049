// Paints a window no more often than its screen shows frames, or than a longer least interval
// set for a while. Widgets ask for a paint on every change; while the program changes a box many
// times a frame (a download's "Fetching N" per record), the paints between two frames would
// never be seen. The texts stay current: only the paint waits, for the rest of the interval.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace qthost {

class FramePacer final : public QObject {
  public:
    // Paces the paints of `window`, a top-level widget.
    explicit FramePacer(QWidget& window);

    // Runs before each paint the pacer lets through: what a frame must show and is cheaper done
    // once a frame than at every change.
    std::function<void()> beforePaint;

    // The least time between two paints, when it is longer than the screen's frame; 0 for the
    // screen's frame alone.
    void SetLeastIntervalMs(qint64 ms) { m_leastIntervalMs = ms; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    qint64 FrameIntervalMs() const;
    void PaintHeld();

    QWidget& m_window;
    QElapsedTimer m_sincePaint;
    QTimer m_held;  // runs while a paint request waits for the next frame
    qint64 m_leastIntervalMs = 0;
};

}  // namespace qthost
