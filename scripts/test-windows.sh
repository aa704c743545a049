#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 and tests it under Wine:
#   1. the core's unit tests and the Win32 tests, built for Windows, run under Wine;
#   2. QuiveltaUSB.exe imports nothing but system DLLs;
#   3. QuiveltaUSB.exe holds no test driver;
#   4. end to end: the simulated cleaner serves a pseudo-terminal, Wine's COM1 is mapped to it,
#      the test build of QuiveltaUSB.exe (the same program with an end-to-end driver) connects
#      over COM1, runs the start-up sequence into the poll cycle and
#      saves the cycle log, which must match the simulator's records byte for byte; meanwhile a
#      screenshot of the window is taken;
#   5. the window at 96, 120, 144 and 192 DPI (scripts/test-windows-dpi.sh);
#   6. the live chart: the simulated cleaner runs a warming cycle, the test build opens "Live
#      chart..." from the system menu of the service layout and lets the poll cycle feed it; a
#      screenshot shows each panel with a line of each of its series' colours.
# Installs what is missing first. Everything runs under its own Xvfb and a new Wine prefix
# inside the build directory; both are removed again at the end.
#
# Environment: QUIVELTA_SIM  a Linux quivelta-sim to use instead of building one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$root/build/windows
jobs=2

bash scripts/deps.sh cmake ninja-build g++ g++-mingw-w64-x86-64-posix googletest wine64 xvfb \
    x11-apps imagemagick fonts-wine fonts-dejavu-core
# --- quivelta.exe, the command line: begin (headers of its command-line and JSON libraries) ---
bash scripts/deps.sh libcli11-dev nlohmann-json3-dev
# --- quivelta.exe: end ---
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

echo "== Windows cross build"
start=$SECONDS
cmake --preset windows >/dev/null
cmake --build "$build" -j "$jobs"

echo "== Simulated cleaner (Linux)"
sim=${QUIVELTA_SIM:-}
if [ -z "$sim" ]; then
    cmake -S "$root" -B "$root/build/windows-sim" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DQUIVELTA_BUILD_QT=OFF -DQUIVELTA_BUILD_TESTS=OFF -DQUIVELTA_WERROR=ON >/dev/null
    cmake --build "$root/build/windows-sim" -j "$jobs" --target quivelta-sim
    sim=$root/build/windows-sim/sim/program/quivelta-sim
fi

# Everything this run starts is ended on the way out, whatever happens.
run_dir=$(mktemp -d "$build/run.XXXXXX")
export WINEPREFIX=$run_dir/prefix
export WINEDEBUG=-all
# No Mono or Gecko: the prefix is made without asking to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid="" sim_pid="" exe_pid=""
cleanup() {
    [ -n "$exe_pid" ] && kill "$exe_pid" 2>/dev/null || true
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$run_dir"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and reports it.
exec 3>"$run_dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$run_dir/display" ] && break; sleep 0.1; done
[ -s "$run_dir/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$run_dir/display")"

echo "== Wine prefix"
timeout 300 "$wine" wineboot -i >/dev/null 2>&1
# Without a window manager, Wine would wait two seconds for every managed window it hides.
timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null
timeout 120 "$wineserver" -w
# The display-scaling runs start from copies of this new prefix (scripts/test-windows-dpi.sh):
# files shared, the registry, which Wine rewrites, copied.
cp -al "$WINEPREFIX" "$run_dir/pristine-prefix"
for reg in "$run_dir"/pristine-prefix/*.reg; do
    rm "$reg"
    cp "$WINEPREFIX/${reg##*/}" "$reg"
done

echo "== Unit tests under Wine"
# A Western European Windows: ANSI code page 1252, as the cleaner's 8-bit texts assume. The
# unlock fragments named in the environment must not reach the tests that rely on the built-in
# ones.
status=0
for exe in "$build/tests/quivelta_tests.exe" "$build/win32/quivelta_win32_tests.exe"; do
    echo "-- $(basename "$exe")"
    LC_ALL=en_US.UTF-8 QUIVELTA_SERVICE_UNLOCK_FRAGMENTS=elsewhere \
        timeout 600 "$wine" "$exe" --gtest_brief=1 || status=1
done
[ "$status" -eq 0 ] || { echo "Windows unit tests failed"; exit 1; }

echo "== Imports of QuiveltaUSB.exe"
exe=$build/win32/QuiveltaUSB.exe
# GDI+ (the chart's PNG) and the shell light-weight API ship with every Windows since XP.
system_dlls="kernel32 user32 gdi32 gdiplus comctl32 comdlg32 shell32 shlwapi advapi32 hid setupapi msvcrt"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
echo "$imports" | sed 's/^/   /'
for dll in $imports; do
    case " $system_dlls " in
        *" ${dll%.dll} "*) ;;
        *) echo "QuiveltaUSB.exe imports $dll, which is not a system DLL"; exit 1 ;;
    esac
done

echo "== No test driver in QuiveltaUSB.exe"
# Its option, its class names (type information), its files and its messages, in the program's
# UTF-16 strings or in 8-bit ones.
driver=$( (x86_64-w64-mingw32-strings -a -el "$exe"; x86_64-w64-mingw32-strings -a "$exe") |
    grep -i -e 'selftest' -e '\.release$' -e '\.done$' -e '\.failed$' \
        -e 'no cleaner log was saved' -e 'cannot write the report' || true)
if [ -n "$driver" ]; then
    echo "QuiveltaUSB.exe carries test driver strings:"
    echo "$driver" | sed 's/^/   /'
    exit 1
fi
echo "   none"

echo "== End to end over COM1"
e2e_exe=$build/win32/e2e/QuiveltaUSB.exe
e2e=$run_dir/e2e
mkdir -p "$e2e"
full_slot=$(printf '%050d' 0 | sed 's/0/0123456789/g')  # 500 characters: fills the slot
records=(
    'Cycle 0001  01/02/26 08:00\r\nSet 40C 5min power 100%\r\nResult OK\r\n'
    'Cycle 0002  01/02/26 09:15\r\nSet 55C 12min power 80%\r\nStart tank 21.5C\r\nEnd tank 54.8C\r\nResult OK after a long run over several chunks\r\n'
    "$full_slot"
    'Stopped early\0this part is not sent'
    'Temp 40\xb0C caf\xe9\r\n'
)
expected_records=(
    'Cycle 0001  01/02/26 08:00\r\nSet 40C 5min power 100%\r\nResult OK\r\n'
    'Cycle 0002  01/02/26 09:15\r\nSet 55C 12min power 80%\r\nStart tank 21.5C\r\nEnd tank 54.8C\r\nResult OK after a long run over several chunks\r\n'
    "$full_slot"
    'Stopped early'
    'Temp 40\xb0C caf\xe9\r\n'
)
sim_args=(--no-usb --records 0 --esn QV12345 --serial-link "$e2e/ttyQV0")
for r in "${records[@]}"; do sim_args+=(--record "$r"); done
{
    printf 'Serial number QV12345\r\n\r\n'
    for r in "${expected_records[@]}"; do printf '%b' "$r"; done
} >"$e2e/expected.txt"

"$sim" "${sim_args[@]}" >"$e2e/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$e2e/sim.out" && break; sleep 0.1; done
grep -q '^ready' "$e2e/sim.out" || { cat "$e2e/sim.out"; echo "simulator did not start"; exit 1; }

# Wine's COM1 is the simulator's pseudo-terminal; wineserver reads the mapping on restart.
timeout 60 "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$e2e/ttyQV0" /f \
    >/dev/null
"$wineserver" -k || true
timeout 60 "$wineserver" -w || true

log_win="Z:${e2e//\//\\}\\cycle-log.txt"
log=$e2e/cycle-log.txt
# A Wine desktop window draws the window frame and caption without a window manager.
timeout 300 "$wine" explorer /desktop=QuiveltaUSB,1024x768 "Z:${e2e_exe//\//\\}" \
    --selftest-e2e COM1 "$log_win" >"$e2e/exe.out" 2>&1 &
exe_pid=$!
for _ in $(seq 1800); do
    [ -e "$log.done" ] || [ -e "$log.failed" ] || ! kill -0 "$exe_pid" 2>/dev/null && break
    sleep 0.1
done
shots=$build/screenshots
mkdir -p "$shots"
xwd -root -silent -display "$DISPLAY" | /usr/bin/convert xwd:- "$shots/quivelta-windows.png"
touch "$log.release"
wait "$exe_pid" || true
exe_pid=""

if [ ! -e "$log.done" ]; then
    echo "the end-to-end run did not save the cycle log:"
    cat "$log.failed" 2>/dev/null || cat "$e2e/exe.out"
    exit 1
fi
sed 's/^/   /' "$log.done"
if ! cmp "$e2e/expected.txt" "$log"; then
    echo "saved cycle log differs from the simulator's records"
    od -c "$log" | head -40
    exit 1
fi
echo "   saved cycle log matches the simulator's records ($(wc -c <"$log") bytes)"
echo "   screenshot: $shots/quivelta-windows.png"

echo "== Display scaling: 96, 120, 144 and 192 DPI"
bash scripts/test-windows-dpi.sh "$e2e_exe" "$run_dir/pristine-prefix"
# --- quivelta.exe, the command line: begin -------------------------------------------------------
# The console program beside QuiveltaUSB.exe imports system DLLs only; under Wine it reads the
# simulated cleaner's identity over the same COM1 and saves its cycle log, byte for byte; its
# commands' tests in virtual time run under Wine too.
echo "== quivelta.exe under Wine"
qexe=$build/cli/quivelta.exe
imports=$(x86_64-w64-mingw32-objdump -p "$qexe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
for dll in $imports; do
    case " $system_dlls " in
        *" ${dll%.dll} "*) ;;
        *) echo "quivelta.exe imports $dll, which is not a system DLL"; exit 1 ;;
    esac
done
echo "   imports: $(echo $imports)"
timeout 600 "$wine" "$build/tests/cli/quivelta_cli_tests.exe" --gtest_brief=1 ||
    { echo "quivelta's tests failed under Wine"; exit 1; }
qwin="Z:${qexe//\//\\}"
timeout 300 "$wine" "$qwin" --port COM1 info >"$e2e/q-info.txt" 2>"$e2e/q-info.err" ||
    { cat "$e2e/q-info.err"; echo "quivelta.exe info failed"; exit 1; }
sed 's/^/   /' "$e2e/q-info.txt"
grep -q '^esn  *QV12345\r\?$' "$e2e/q-info.txt" || { echo "quivelta.exe info: wrong ESN"; exit 1; }
qlog=$e2e/q-cycle-log.txt
timeout 300 "$wine" "$qwin" --port COM1 log save "Z:${qlog//\//\\}" >"$e2e/q-log.out" \
    2>"$e2e/q-log.err" || { cat "$e2e/q-log.err"; echo "quivelta.exe log save failed"; exit 1; }
if ! cmp "$e2e/expected.txt" "$qlog"; then
    echo "quivelta.exe's saved cycle log differs from the simulator's records"
    exit 1
fi
echo "   quivelta.exe's saved cycle log matches the simulator's records ($(wc -c <"$qlog") bytes)"
# --- quivelta.exe: end -------------------------------------------------------------------------
echo "== Live chart over COM1: a simulated warming cycle"
chart_start=$SECONDS
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
# The cleaner on the same pseudo-terminal path, its tank warming over 20 s from its start.
"$sim" --no-usb --esn QV12345 --serial-link "$e2e/ttyQV0" --warming-cycle 20 \
    >"$e2e/sim-chart.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$e2e/sim-chart.out" && break; sleep 0.1; done
grep -q '^ready' "$e2e/sim-chart.out" || { cat "$e2e/sim-chart.out"; echo "simulator did not start"; exit 1; }
chart_report=$e2e/chart
# The arguments unlock the service layout; the chart is fed for 15 s.
timeout 300 "$wine" explorer /desktop=QuiveltaUSB,1024x768 "Z:${e2e_exe//\//\\}" \
    obTuFenqQvpYd --selftest-chart COM1 "Z:${chart_report//\//\\}" 15 >"$e2e/chart.out" 2>&1 &
exe_pid=$!
for _ in $(seq 1200); do
    [ -e "$chart_report.done" ] || [ -e "$chart_report.failed" ] || ! kill -0 "$exe_pid" 2>/dev/null &&
        break
    sleep 0.1
done
chart_shot=$shots/live-chart-windows.png
xwd -root -silent -display "$DISPLAY" | /usr/bin/convert xwd:- "$chart_shot"
touch "$chart_report.release"
wait "$exe_pid" || true
exe_pid=""
if [ ! -e "$chart_report.done" ]; then
    echo "the live chart run made no report:"
    cat "$chart_report.failed" 2>/dev/null || cat "$e2e/chart.out"
    exit 1
fi
tr -d '\r' <"$chart_report.done" >"$shots/live-chart-windows.txt"
echo "   $(grep '^rounds' "$shots/live-chart-windows.txt") of the poll cycle charted"
python3 tests/chart/check_chart_screenshot.py "$chart_shot" "$shots/live-chart-windows.txt" ||
    { echo "the live chart's screenshot lacks a panel or a line: $chart_shot"; exit 1; }
echo "   screenshot: $chart_shot ($((SECONDS - chart_start)) s)"
echo "== Windows part done in $((SECONDS - start)) s"
