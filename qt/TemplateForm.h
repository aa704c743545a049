// Builds the controls of a dialog template as Qt widgets on a window: each at its rectangle in
// dialog units scaled by the dialog font's base units, with its caption and styles, in the
// template's tab order.
#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>
#include <string>
#include <vector>

#include "DialogUnits.h"
#include "resources/DialogTemplate.h"

namespace qthost {

struct FormControl {
    const resources::ControlTemplate* control;
    QWidget* widget;
};

class TemplateForm {
  public:
    TemplateForm(QWidget& window, const resources::DialogTemplate& dialog);

    const resources::DialogTemplate& Dialog() const { return m_dialog; }
    const QFont& Font() const { return m_font; }
    BaseUnits Units() const { return m_units; }
    // The window's client size for the template's whole extent.
    QSize ClientSize() const;
    // Every control in template order, labels and frames included.
    const std::vector<FormControl>& Controls() const { return m_controls; }
    // The widget with this id; null when there is none.
    QWidget* Widget(int id) const;

  private:
    QWidget* Create(const resources::ControlTemplate& control, QWidget& window);

    const resources::DialogTemplate& m_dialog;
    QFont m_font;
    BaseUnits m_units;
    std::vector<FormControl> m_controls;
};

// A caption broken into lines that fit `width` pixels, as a multi-line button shows it.
QString WrapCaption(const QString& caption, const QFontMetrics& metrics, int width);

}  // namespace qthost
