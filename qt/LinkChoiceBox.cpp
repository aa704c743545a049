/*
 * A combo box that lets its owner refresh the entries, then measures them to size the list before
 * it opens, and copies each new selection into the tooltip.
 */
#include "LinkChoiceBox.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace qthost {

LinkChoiceBox::LinkChoiceBox(QWidget* parent) : QComboBox(parent) {
    QObject::connect(this, &QComboBox::currentIndexChanged,
                     [this](int) { ShowSelectionInTooltip(); });
}

void LinkChoiceBox::showPopup() {
    // Must come before the measuring, as it may change the entries.
    if (beforePopup) beforePopup();
    // The list shows each entry whole; the closed box keeps the template's width.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    const int frame = 2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int margins = 4 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    // A minimum only: short entries still get a list as wide as the box.
    view()->setMinimumWidth(std::max(width(), widest + frame + margins));
    QComboBox::showPopup();
}

void LinkChoiceBox::ShowSelectionInTooltip() {
    // Index -1 means no selection, and an empty tooltip shows nothing.
    setToolTip(currentIndex() < 0 ? QString() : currentText());
}

}  // namespace qthost
