#!/usr/bin/env bash
# The main job: installs what is missing, builds QuiveltaUSB and the simulated cleaner, starts
# the simulator and opens the window connected to it over "USB".
#
#   scripts/run.sh [--service] [--screenshot FILE] [-- QuiveltaUSB arguments]
#
#   --service          open the service layout (all settings and live values)
#   --screenshot FILE  run under a virtual display (Xvfb) and save a picture of the window
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
screenshot=""
program_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --screenshot) screenshot="${2:?--screenshot needs a file name}"; shift 2 ;;
    --service) program_args+=("obTuFenqQvpYd"); shift ;;
    --) shift; program_args+=("$@"); break ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libudev-dev fonts-dejavu-core)
[[ -n "$screenshot" ]] && packages+=(xvfb xauth scrot)
"$root/scripts/deps.sh" "${packages[@]}"

build="$root/build/run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIVELTA_BUILD_TESTS=OFF >/dev/null
if ! cmake --build "$build" --target QuiveltaUSB quivelta-sim -- -j2 >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi
sim="$build/sim/program/quivelta-sim"
window="$build/qt/QuiveltaUSB"

if [[ -n "$screenshot" ]]; then
  out="$(realpath -m "$screenshot")"
  delay="${QUIVELTA_SCREENSHOT_DELAY:-8}"
  echo "Starting the window under Xvfb; the picture is taken after ${delay} s ..."
  xvfb-run -a -s "-screen 0 1024x900x24" bash -c '
    "$1" -- "$2" "${@:5}" >/dev/null &
    running=$!
    sleep "$3"
    scrot -o "$4"
    kill "$running"
    wait "$running" 2>/dev/null || true' _ "$sim" "$window" "$delay" "$out" "${program_args[@]}"
  echo "Saved $out"
  exit 0
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat <<TEXT
There is no display to show the window on. Either
  - save a picture of it taken on a virtual display:  scripts/run.sh --screenshot window.png
  - or run it without a screen (nothing to see):      QT_QPA_PLATFORM=offscreen $sim -- $window
TEXT
  exit 1
fi

echo "Simulated cleaner on USB and COM1; close the window to stop."
exec "$sim" -- "$window" "${program_args[@]}"
