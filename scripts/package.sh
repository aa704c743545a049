#!/usr/bin/env bash
# Builds the packages with CPack from the install rules, into build/packages:
#   deb      the release preset, then quivelta-usb_<version>_amd64.deb
#   windows  the windows-release preset (mingw-w64 cross build), then the NSIS installer
#            QuiveltaUSB-<version>-setup.exe and the portable QuiveltaUSB-<version>-win64.zip
# Usage: scripts/package.sh [deb|windows]...   (no argument: both)
# Installs what is missing first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$root/build/packages
jobs=2

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(deb windows)
for target in "${targets[@]}"; do
    case "$target" in
        deb | windows) ;;
        -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package.sh: unknown package kind $target (deb or windows)" >&2; exit 2 ;;
    esac
done

# Reproducible packages: every date inside is the last commit's (SOURCE_DATE_EPOCH, which CMake
# and CPack honour), so that one commit always gives the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

mkdir -p "$out"
for target in "${targets[@]}"; do
    if [ "$target" = deb ]; then
        bash scripts/deps.sh cmake ninja-build g++ pkg-config qt6-base-dev libudev-dev libgtest-dev \
            libgmock-dev libbenchmark-dev dpkg-dev file
        preset=release
        generators="DEB"
    else
        bash scripts/deps.sh cmake ninja-build g++ g++-mingw-w64-x86-64-posix nsis
        preset=windows-release
        generators="NSIS;ZIP"
    fi
    echo "== $preset build"
    # The shipped programs alone: no tests, no benchmarks.
    cmake --preset "$preset" -DQUIVELTA_BUILD_TESTS=OFF -DQUIVELTA_BENCH=OFF >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $generators package"
    (cd "build/$preset" && cpack -G "$generators" -B "$out/_cpack-$preset" >/dev/null)
    find "$out/_cpack-$preset" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.exe' -o -name '*.zip' \) \
        -exec mv -f {} "$out/" \; -printf "   $out/%f\n"
    rm -rf "$out/_cpack-$preset"
done
