// The link choice on Qt: a combo box that says when its list is about to open, drops its list
// as wide as its widest item, and shows the whole selection in its tooltip.
#pragma once

#include <QComboBox>
#include <functional>

namespace qthost {

class LinkChoiceBox final : public QComboBox {
  public:
    explicit LinkChoiceBox(QWidget* parent);

    // Runs before the list opens (the window brings its entries up to date).
    std::function<void()> beforePopup;

    void showPopup() override;
    // The tooltip follows the selection; called whenever it changes.
    void ShowSelectionInTooltip();
};

}  // namespace qthost
