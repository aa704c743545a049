// The smallest Qt Widgets program that does what the controller window does at rest: one
// dialog whose 100 ms timer sets the text of a two-line box, as the display mirror does.
// The Qt program's idle CPU, memory and start-up are measured beside this one's; both are
// built with the same first-paint stamp (FirstPaintStamp.cpp).
#include <QApplication>
#include <QDialog>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class MinimalDialog final : public QDialog {
  public:
    MinimalDialog() {
        setWindowTitle(QStringLiteral("Minimal window"));
        auto* layout = new QVBoxLayout(this);
        m_box = new QTextEdit(this);
        m_box->setReadOnly(true);
        m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_box->setFixedSize(220, 48);
        layout->addWidget(m_box);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_box->setPlainText(QStringLiteral("Ready\n 40 kHz   45\u00b0C")); });
        m_timer.start(100);
    }

  private:
    QTextEdit* m_box = nullptr;
    QTimer m_timer;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    MinimalDialog dialog;
    dialog.show();
    return application.exec();
}
