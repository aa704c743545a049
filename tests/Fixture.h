// A controller window on the headless host, connected to a simulated cleaner in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MemoryFileSystem.h"
#include "SimDevices.h"
#include "TestWindowHost.h"
#include "VirtualClock.h"
#include "platform/Platform.h"
#include "platform/test/TestEnvironment.h"
#include "sim/Cleaner.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

// The default fragments, together, unlock the service layout.
inline constexpr const wchar_t* kServiceArgs = L"obTuFenqQvpYd";

class DialogTest : public ::testing::Test {
  protected:
    testhost::VirtualClock clock;
    testhost::TestWindowHost host{clock};
    sim::Cleaner cleaner;
    testhost::SimSerialPorts serialPorts{clock, cleaner};
    testhost::SimHidBus hidBus{clock, cleaner};
    testhost::MemoryFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    std::unique_ptr<CQuiveltaUSBDlg> dlg;

    // Creates the window as the front end does and runs its initialisation.
    void Start(const std::wstring& arguments = L"") {
        testhost::UseBuiltInServiceUnlock();
        dlg = std::make_unique<CQuiveltaUSBDlg>(platform, arguments);
        host.dispatch = [this](const Message& m) { dlg->Dispatch(m); };
        dlg->OnInitDialog();
    }
    void StartService() { Start(kServiceArgs); }

    // Fires the next `n` poll ticks, however long each takes in virtual time.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(host.FireNext()) << "no timer running";
    }
    // From start-up: the connecting tick and the twelve start-up steps.
    void ConnectAndReadOut() {
        Ticks(1);
        ASSERT_TRUE(dlg->IsLinkOpen());
        Ticks(12);
    }
    const std::wstring& Text(int id) { return host.Control(id).text; }
    void TearDown() override {
        if (dlg) dlg->DestroyWindow();
    }
};
