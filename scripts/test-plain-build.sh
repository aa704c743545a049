#!/usr/bin/env bash
# The build a user or a distribution packager makes: plain CMake, no preset, the release
# configuration with the tests on, Debian's compiler and flags (dpkg-buildflags exported, as
# debhelper does), warnings as the compiler gives them (errors only in the presets and CI).
# It builds, runs the tests that keep no real-time deadlines (those labelled "cores" run in
# the sanitizer stage), installs into a temporary prefix and runs what it installed.
# PLAIN_BUILD_DIR (default build/plain) is where it builds; JOBS how many compile at once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=${PLAIN_BUILD_DIR:-build/plain}
jobs=${JOBS:-$(nproc)}
# Debian's flags for a package build: CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS and the rest.
eval "$(dpkg-buildflags --export=sh)"
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR-1}

start=$SECONDS
rm -rf "$build"
# The benchmarks are scripts/bench.sh's, built by the bench preset.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIVELTA_BUILD_TESTS=ON -DQUIVELTA_BENCH=OFF \
    >/dev/null
cmake --build "$build" -j "$jobs"
echo "== plain build: built in $((SECONDS - start)) s"

ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error -LE cores

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in QuiveltaUSB quivelta quivelta-sim; do
    [ -x "$prefix/bin/$program" ] || { echo "not installed: bin/$program"; exit 1; }
done
version=$(sed -n 's/^project(QuiveltaUSB VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$prefix/bin/quivelta" --version)" = "quivelta $version" ]
# The installed command line against the installed simulator.
"$prefix/bin/quivelta-sim" --no-pacing -- "$prefix/bin/quivelta" --port COM1 info >/dev/null
echo "== plain build: built, tested and installed in $((SECONDS - start)) s"
