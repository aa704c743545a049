/*
 * Builds a window over scripted devices, connects it on either link and checks that window and
 * device agree on whether a link is open.
 */
#include "WindowRig.h"

#include "Check.h"

namespace fuzz {

namespace {
// The command-line fragments that unlock the service layout, all together.
constexpr const wchar_t* kServiceArguments = L"obTuFenqQvpYd";
}  // namespace

WindowRig::WindowRig(bool serviceLayout)
    : dlg(std::make_unique<CQuiveltaUSBDlg>(platform, serviceLayout ? kServiceArguments : L"")) {
    // Set before OnInitDialog, so messages the host dispatches from then on reach the window.
    host.dispatch = [this](const Message& m) { dlg->Dispatch(m); };
    dlg->OnInitDialog();
}

WindowRig::~WindowRig() {
    dlg->DestroyWindow();
}

bool WindowRig::Connect(bool usb, platform::HidCaps caps) {
    hidBus.caps = caps;
    dlg->m_strPort = usb ? L"USB" : L"COM1";
    dlg->ConnectLink();
    CheckLinkState();
    return dlg->IsLinkOpen();
}

void WindowRig::CheckLinkState() const {
    FUZZ_CHECK(script.openHandles <= 1);
    // A handle left open after the window dropped its link fails here.
    FUZZ_CHECK(script.openHandles == (dlg->IsLinkOpen() ? 1 : 0));
    if (dlg->IsLinkOpen()) FUZZ_CHECK(dlg->m_pInBuf && dlg->m_pOutBuf);
    FUZZ_CHECK(dlg->m_nTimeouts >= 0);
}

}  // namespace fuzz
