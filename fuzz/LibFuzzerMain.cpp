// The libFuzzer entry point of one target; the build names the target in QUIVELTA_FUZZ_TARGET.
#include <cstddef>
#include <cstdint>

#include "Targets.h"

namespace {
constexpr fuzz::TargetFunction kRun = fuzz::FindTarget(QUIVELTA_FUZZ_TARGET);
static_assert(kRun != nullptr, "QUIVELTA_FUZZ_TARGET names no fuzz target");
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kRun(data, size);
    return 0;
}
