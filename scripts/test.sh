#!/usr/bin/env bash
# Runs every test: installs what is missing, then builds and tests the debug build, the
# address- and UB-sanitizer build and, where its script exists, the Windows build under Wine;
# then builds the bench preset and builds and checks the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs=$(nproc)

for preset in debug asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done

echo "== fuzz targets, briefly (FUZZ_SECONDS=600 for a long run)"
scripts/fuzz.sh

if [ -f scripts/test-windows.sh ]; then
    echo "== Windows build under Wine"
    # The end-to-end run reuses the simulator program of the debug build.
    QUIVELTA_SIM="$PWD/build/debug/sim/program/quivelta-sim" bash scripts/test-windows.sh
fi

# --- Shipping: every remaining preset builds with warnings as errors; the packages are built,
# --- installed, run and removed again (release and windows-release presets).
echo "== bench build (scripts/bench.sh runs it)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

echo "== packages"
bash scripts/test-package.sh
