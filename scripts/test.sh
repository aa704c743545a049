#!/usr/bin/env bash
# Runs every test: installs what is missing, then builds and tests the debug build, the
# address- and UB-sanitizer build and the Windows build under Wine; then builds the bench preset
# and builds and checks the packages. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

current="" stage_start=$SECONDS
stage() {
    [ -z "$current" ] || echo "== $current: took $((SECONDS - stage_start)) s"
    current=$* stage_start=$SECONDS
    [ -z "$current" ] || echo "== $current"
}

scripts/deps.sh
jobs=$(nproc)

# The presets compile the same sources many times over (debug, sanitizers, release, bench, two
# Windows builds); ccache serves the repeats, here and across clones of the repository.
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Every test runs under the sanitizers. The debug build runs first the tests that keep no
# real-time deadlines, a quick check; those that do, mostly waiting on real devices and the
# programs' own time-outs, run once, in the sanitizer build.
for preset in debug asan; do
    stage "$preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    if [ "$preset" = debug ]; then
        ctest --preset "$preset" -j "$jobs" -LE cores
    else
        ctest --preset "$preset" -j "$jobs"
    fi
done

stage "fuzz targets, briefly (FUZZ_SECONDS=600 for a long run)"
scripts/fuzz.sh

stage "Windows build under Wine"
# The end-to-end run reuses the simulator program of the debug build.
QUIVELTA_SIM="$PWD/build/debug/sim/program/quivelta-sim" bash scripts/test-windows.sh

# Shipping: every remaining preset builds with warnings as errors; the packages are built,
# installed, run and removed again (release and windows-release presets).
stage "bench build (scripts/bench.sh runs it)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

stage "packages"
bash scripts/test-package.sh

# Real device stacks: the release programs just packaged, on a guest kernel's hidraw and UART
# and, for the Windows programs, Wine's HID stack.
stage "real kernel and Wine's HID stack under QEMU"
bash scripts/test-real-kernel.sh

# The build a distribution makes: plain CMake with Debian's compiler flags, no preset.
stage "plain CMake build with Debian's flags, its tests and an install"
bash scripts/test-plain-build.sh
stage ""
