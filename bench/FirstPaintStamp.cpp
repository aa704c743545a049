// Linked into the benchmark's builds of the programs whose start-up is compared (the Qt program
// and the minimal window): with QUIVELTA_FIRST_PAINT_STAMP set, the first paint of any widget
// prints "first-paint <microseconds on the monotonic clock>" on standard error, the end point
// quivelta-bench-probe measures to. The shipped program holds none of this.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintStamp final : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_stamped) {
            m_stamped = true;
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(now.count()));
            std::fflush(stderr);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_stamped = false;
};

void InstallFirstPaintStamp() {
    if (std::getenv("QUIVELTA_FIRST_PAINT_STAMP") == nullptr) return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintStamp);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintStamp)
