// The application's start-up order.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "app/QuiveltaUSBApp.h"

namespace {

// Logs the start-up calls in one list, so their order can be compared across methods. RunModal
// plays the dialog's whole life itself and returns at once, with no message loop.
class RecordingShell : public IApplicationShell {
  public:
    std::vector<std::wstring> calls;
    void SetRegistryKey(const std::wstring& name) override { calls.push_back(L"key " + name); }
    void LoadRichEdit() override { calls.push_back(L"richedit"); }
    int RunModal(CQuiveltaUSBDlg& dialog) override {
        calls.push_back(L"modal");
        dialog.OnInitDialog();
        // Read after OnInitDialog and before DestroyWindow, so the entry tells which layout the
        // initialised window had.
        calls.push_back(dialog.m_bServiceLayout ? L"service" : L"compact");
        dialog.DestroyWindow();
        return platform::kIdCancel;
    }
};

TEST_F(DialogTest, InitInstanceRunsTheWindowModallyAndEndsTheApplication) {
    RecordingShell shell;
    testhost::UseBuiltInServiceUnlock();
    CQuiveltaUSBApp app(shell, platform, kServiceArgs);
    EXPECT_FALSE(app.InitInstance());
    // Comparing the whole list fails on a missing, extra or reordered call; the last entry also
    // shows that kServiceArgs led to the service layout.
    EXPECT_EQ(shell.calls, (std::vector<std::wstring>{L"key Local AppWizard-Generated Applications",
                                                      L"richedit", L"modal", L"service"}));
}

}  // namespace
