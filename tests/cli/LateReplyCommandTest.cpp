// info, settings export and settings import with replies that come late or twice, on a local
// COM port, on USB and on a COM port behind a serial device server: each prints, saves or
// writes the cleaner's own values, or fails with exit status 1. Never a wrong value with 0.
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using sim::Code;
using sim::Fault;

enum class Path { kSerial, kUsb, kRemote };

std::string PathName(Path path) {
    return path == Path::kSerial ? "Serial" : path == Path::kUsb ? "Usb" : "Remote";
}

// The simulated cleaner's factory settings and identity (sim/Cleaner.h).
constexpr const char* kInfo =
    "interface version  2.3\n"
    "firmware           QV 2.13 Dec 2025\n"
    "esn                QV10042\n"
    "model              3\n"
    "records            3\n";
constexpr const char* kExport =
    "{\n  \"format\": \"quivelta-settings-1\",\n  \"esn\": \"QV10042\",\n"
    "  \"model\": 3,\n  \"empty_freq\": 48000,\n  \"upper_freq\": 53000,\n"
    "  \"power_cal\": 100,\n  \"temp_cal\": 100,\n  \"hs_limit\": 85,\n"
    "  \"run_time\": 121,\n  \"first_date\": 260101,\n"
    "  \"firmware\": \"QV 2.13 Dec 2025\",\n  \"interface_version\": \"2.3\"\n}\n";

struct FaultCase {
    const char* name;
    Fault fault;
    std::optional<Code> code;  // every command when empty
    int count;
    bool late;  // delayed past the link's longest read wait (else doubled, right behind)
};

// Late reads of the identity and of settings, several late replies in a row, and doubled
// replies.
const std::vector<FaultCase> kFaults = {
    {"LateFirmware", Fault::kLateReply, Code::kGetFirmware, 1, true},
    {"LateEsnTwice", Fault::kLateReply, Code::kGetEsn, 2, true},
    {"LateHsLimit", Fault::kLateReply, Code::kGetHsLimit, 1, true},
    {"ThreeLateInARow", Fault::kLateReply, std::nullopt, 3, true},
    {"DoubledInterfaceVersion", Fault::kDoubleReply, Code::kGetInterfaceVersion, 1, false},
    {"DoubledModel", Fault::kDoubleReply, Code::kGetModel, 1, false},
};

struct Param {
    Path path;
    const FaultCase* fault;
};

void PrintTo(const Param& p, std::ostream* out) {
    *out << PathName(p.path) << " " << p.fault->name;
}

std::vector<Param> Params() {
    std::vector<Param> params;
    for (Path path : {Path::kSerial, Path::kUsb, Path::kRemote})
        for (const FaultCase& f : kFaults) params.push_back({path, &f});
    return params;
}

class LateReplyCommandTest : public CliTest, public ::testing::WithParamInterface<Param> {
  protected:
    void SetUp() override {
        if (GetParam().path == Path::kRemote) serialPorts.roundTripMs = 400;
    }
    std::string Port() const { return GetParam().path == Path::kUsb ? "USB" : "COM1"; }
    void InjectFault() {
        const FaultCase& f = *GetParam().fault;
        // Past the longest read wait: a whole serial frame's 347 ms, USB's 500 ms, and the
        // remote port's 400 ms round trip on top of the serial wait.
        const std::uint32_t late = GetParam().path == Path::kUsb      ? 700
                                   : GetParam().path == Path::kSerial ? 400
                                                                      : 800;
        const std::uint32_t delay = f.late ? late : 0;
        if (f.code) {
            cleaner.InjectFaultFor(f.fault, *f.code, f.count, delay);
        } else {
            cleaner.InjectFault(f.fault, f.count, delay);
        }
    }
    // Lets whatever a fault left on the way arrive before the next run.
    void Settle() {
        cleaner.ClearFaults();
        clock.Advance(5000);
    }
};

INSTANTIATE_TEST_SUITE_P(Faults, LateReplyCommandTest, ::testing::ValuesIn(Params()),
                         [](const auto& p) {
                             return PathName(p.param.path) + p.param.fault->name;
                         });

TEST_P(LateReplyCommandTest, InfoExportAndImportAreRightOrFail) {
    InjectFault();
    int status = Run({"--port", Port(), "info"});
    if (status == 0) {
        EXPECT_EQ(console.out, kInfo);
    }
    EXPECT_TRUE(status == 0 || status == 1) << status << console.err;
    // The rule lets these runs succeed: each fault costs a retry, not the command.
    EXPECT_EQ(status, 0) << console.err;
    Settle();

    InjectFault();
    status = Run({"--port", Port(), "settings", "export", "s.json"});
    if (status == 0) {
        EXPECT_EQ(files.Contents(L"s.json"), kExport);
    }
    EXPECT_EQ(status, 0) << console.err;
    Settle();

    // One change in the file: only that one is listed, and the cleaner's flash ends up with
    // the file's values.
    std::string changed = kExport;
    changed.replace(changed.find("\"hs_limit\": 85"), 14, "\"hs_limit\": 90");
    PutFile(L"t.json", changed);
    sim::Settings wanted = cleaner.settings;
    wanted.hsLimit = 90;
    InjectFault();
    status = Run({"--port", Port(), "settings", "import", "t.json", "--yes"});
    EXPECT_TRUE(status == 0 || status == 1) << status << console.err;
    if (status == 0) {
        EXPECT_EQ(console.out, "hs_limit: 85 -> 90\nwritten, saved to flash and read back\n");
        EXPECT_EQ(cleaner.flash, wanted);
    }
    EXPECT_EQ(status, 0) << console.err;
}

}  // namespace
