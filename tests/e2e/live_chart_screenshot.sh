#!/usr/bin/env bash
# The Qt live chart on a real X server: under an Xvfb of its own, on the xcb platform, the e2e
# test LiveChartOnScreen.WarmingCycle opens the chart beside quivelta-sim running a warming
# cycle and reports where each panel is; a screenshot of the screen is then taken here with
# ImageMagick and checked: each panel holds line pixels of each of its series' colours.
#
# Usage: live_chart_screenshot.sh <quivelta_e2e_tests> <screenshot directory>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
xvfb_pid="" test_pid=""
cleanup() {
    [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and reports it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

report=$work/report
# In a sanitizer build: the leak D-Bus leaves behind is not the program's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/xcb.lsan"
QT_QPA_PLATFORM=xcb QUIVELTA_CHART_REPORT=$report \
    "$tests" --gtest_filter='LiveChartOnScreen.*' \
    >"$work/test.out" 2>&1 &
test_pid=$!
for _ in $(seq 1200); do
    [ -e "$report" ] || ! kill -0 "$test_pid" 2>/dev/null && break
    sleep 0.1
done
shot=$shots/live-chart-qt.png
[ -e "$report" ] && import -display "$DISPLAY" -window root "$shot"
touch "$report.release"
status=0
wait "$test_pid" || status=$?
test_pid=""
if [ "$status" -ne 0 ] || [ ! -e "$report" ]; then
    cat "$work/test.out"
    echo "the chart's test run failed"
    exit 1
fi
cp "$report" "$shots/live-chart-qt.txt"
echo "$(grep '^rounds' "$report") of the poll cycle charted; screenshot: $shot"
python3 "$here/../chart/check_chart_screenshot.py" "$shot" "$report"
