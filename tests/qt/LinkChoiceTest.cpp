// The link choice on Qt with several cleaners: the entries the core builds, held ones greyed,
// the list as wide as its longest entry, the whole selection in the tooltip, and the list
// brought up to date as it opens.
#include <QAbstractItemView>
#include <QComboBox>
#include <QStandardItemModel>

#include "WindowFixture.h"

namespace {

class LinkChoiceTest : public WindowFixture {
  protected:
    sim::Cleaner second;
    QComboBox* Choice() const { return qobject_cast<QComboBox*>(Widget(ids::kPort)); }
    testhost::SimHidInterface Second(int number) {
        testhost::SimHidInterface hid = testhost::SimHidBus::CleanerInterface(number);
        hid.cleaner = &second;
        return hid;
    }
};

TEST_F(LinkChoiceTest, SeveralCleanersAreListedWhole) {
    second.settings.esn = "QV20077";
    testhost::SimHidInterface held = Second(3);
    held.heldElsewhere = true;
    hidBus.interfaces = {testhost::SimHidBus::CleanerInterface(1)};
    Start();
    QComboBox* choice = Choice();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->count(), 16);
    const int closedWidth = choice->width();

    // Plugged in, without word of it: opening the list finds them.
    hidBus.interfaces.push_back(Second(2));
    hidBus.interfaces.push_back(held);
    choice->showPopup();
    ASSERT_EQ(choice->count(), 19);
    EXPECT_EQ(choice->itemText(1), QStringLiteral("USB QV10042"));
    EXPECT_EQ(choice->itemText(2), QStringLiteral("USB QV20077"));
    const QString heldEntry =
        QString::fromStdWString(L"USB " + testhost::SimHidBus::CleanerPath(3) + L" (in use)");
    EXPECT_EQ(choice->itemText(3), heldEntry);
    auto* model = qobject_cast<QStandardItemModel*>(choice->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->item(2)->isEnabled());
    EXPECT_FALSE(model->item(3)->isEnabled());
    EXPECT_EQ(choice->currentText(), QStringLiteral("USB"));

    // The list shows the longest entry whole; the closed box keeps the template's width.
    EXPECT_GE(choice->view()->width(), choice->view()->fontMetrics().horizontalAdvance(heldEntry));
    EXPECT_EQ(choice->width(), closedWidth);
    choice->hidePopup();

    // Chosen, it stays selected while the list changes; the tooltip follows the selection.
    host->SelectComboItem(ids::kPort, L"USB QV20077");
    dlg->Dispatch(Message{MessageKind::kSelChange, ids::kPort});
    EXPECT_EQ(choice->toolTip(), QStringLiteral("USB QV20077"));
    hidBus.interfaces.erase(hidBus.interfaces.begin());
    host->DeviceChanged(false);
    ASSERT_EQ(choice->count(), 18);
    EXPECT_EQ(choice->currentText(), QStringLiteral("USB QV20077"));
    EXPECT_EQ(choice->toolTip(), QStringLiteral("USB QV20077"));
}

}  // namespace
