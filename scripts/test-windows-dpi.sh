#!/usr/bin/env bash
# The Windows program at every display scaling, under Wine: for 96, 120, 144 and 192 DPI, each
# in a fresh Wine prefix whose HKCU\Control Panel\Desktop\LogPixels is that DPI, the test build
# of QuiveltaUSB.exe opens in the compact and in the service layout (and, at 96 DPI, once more
# after a WM_DPICHANGED to 192, as a move to a 200 % monitor sends), shows two full display
# lines and reports where its display and keys are and every template text that its control
# cuts; in the service layout it also opens the live chart. A screenshot of each window is checked
# here:
#   - the display holds two separate lines of text, neither touching its bottom or right edge;
#   - each key face covers its button (inside the button's edge only the face's colours);
#   - the program found no text cut; the manifest asks for per-monitor awareness;
#   - the live chart's font and plots are at the DPI's size, and each plot's frame is where the
#     chart says.
# Screenshots are kept in build/windows/screenshots/dpi/.
#
# Usage: scripts/test-windows-dpi.sh <QuiveltaUSB.exe with its test drivers> <pristine prefix>
#   <pristine prefix>: a Wine prefix just made by wineboot, copied for each DPI (copies share
#   its unchanged files), so every DPI starts from a new prefix without paying for wineboot.
# Runs inside the caller's environment: WINEDEBUG, WINEDLLOVERRIDES; starts its own Xvfb.
# QUIVELTA_DPIS="144 192" runs some of the DPIs only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
pristine=$2
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
shots=$root/build/windows/screenshots/dpi
mkdir -p "$shots"
work=$(mktemp -d "$root/build/windows/dpi.XXXXXX")
xvfb_pid="" exe_pid=""
cleanup() {
    [ -n "$exe_pid" ] && kill "$exe_pid" 2>/dev/null || true
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A screen large enough for the service layout at 192 DPI.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

failures=0
fail() {
    echo "   FAIL: $*"
    failures=$((failures + 1))
}

# The pixels of a rectangle of a screenshot, one "x y #RRGGBB" line each.
pixels() {  # png x y w h
    /usr/bin/convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        awk 'NR > 1 { split($1, p, /[,:]/); print p[1], p[2], $3 }'
}

# Two runs of rows holding text (anything but the background), a free bottom row and a free
# right column.
check_display() {  # png x y w h name
    local verdict
    verdict=$(pixels "$1" "$2" "$3" "$4" "$5" | awk -v w="$4" -v h="$5" '
        $3 != "#2000FF" { row[$2] = 1; if ($1 > right) right = $1 }
        END {
            runs = 0; last = -1; spans = ""
            for (y = 0; y < h; y++) {
                if (row[y] && !row[y - 1]) { runs++; spans = spans " " y }
                if (row[y] && !row[y + 1]) spans = spans "-" y
                if (row[y]) last = y
            }
            printf "%d lines of text (rows%s of 0-%d), rightmost text column %d of %d",
                runs, spans, h - 1, right, w - 1
            if (runs != 2 || last >= h - 1 || right >= w - 1) printf " BAD"
        }')
    echo "   $6 display: $verdict"
    case "$verdict" in *BAD) fail "$6: the display does not show two whole lines" ;; esac
}

# Inside the button's 3-pixel edge, only the key face's blue and white, and blue down the left
# and right sides, corners included (the symbol keeps clear of them, while a face smaller than
# its button leaves the button's own colour there).
check_key() {  # png x y w h name id
    local w=$(($4 - 6)) h=$(($5 - 6)) other
    other=$(pixels "$1" $(($2 + 3)) $(($3 + 3)) "$w" "$h" | awk -v w="$w" '
        $3 != "#000099" && ($3 != "#FFFFFF" || $1 == 0 || $1 == w - 1) { n++ }
        END { print n + 0 }')
    [ "$other" -eq 0 ] || fail "$6: key $7 shows $other pixels that are not its face"
}

# Starts the window with the layout self test and `args`, takes the screenshot once it has
# reported and lets it end; sets `shot` and `report` (empty when it made no report).
launch() {  # name args...
    local name=$1
    shift
    local done_file=$work/$name
    local report_win="Z:${done_file//\//\\}"
    "$wine" explorer /desktop=QuiveltaUSB,2000x1500 "Z:${exe//\//\\}" \
        --selftest-layout "$report_win" "$@" >"$work/$name.out" 2>&1 &
    exe_pid=$!
    for _ in $(seq 600); do
        [ -e "$done_file.done" ] || ! kill -0 "$exe_pid" 2>/dev/null && break
        sleep 0.1
    done
    shot=$shots/$name.png
    xwd -root -silent -display "$DISPLAY" | /usr/bin/convert xwd:- "$shot"
    touch "$done_file.release"
    wait "$exe_pid" || true
    exe_pid=""
    report=""
    if [ ! -e "$done_file.done" ]; then
        fail "$name: the window made no report"
        cat "$work/$name.out"
        return
    fi
    report=$shots/$name.txt
    tr -d '\r' <"$done_file.done" >"$report"
    if grep -q '^cut ' "$report"; then
        sed -n "s/^cut /   FAIL: $name: text cut: /p" "$report"
        failures=$((failures + 1))
    fi
}

run_window() {  # name args...
    local name=$1
    launch "$@"
    [ -n "$report" ] || return 0
    echo "   $name: $(grep -E '^(dpi|face|dialogfont|logfont)' "$report" | paste -sd';')"
    # shellcheck disable=SC2046
    check_display "$shot" $(sed -n 's/^display //p' "$report") "$name"
    while read -r _ id x y w h; do
        check_key "$shot" "$x" "$y" "$w" "$h" "$name" "$id"
    done < <(grep '^key ' "$report")
}

# The live chart at the DPI: its buttons' texts whole (the self test's "cut" lines), its font
# 12 px at 96 DPI grown with the DPI, its plots 64 px of labels at 96 DPI in from its left edge,
# and each plot's frame on the screen where the chart says: its top edge in the frame's grey.
run_chart() {  # name dpi args...
    local name=$1 dpi=$2
    shift 2
    launch "$name" "$@" --chart
    [ -n "$report" ] || return 0
    local font client_x want_font want_left plots=0
    font=$(sed -n 's/^chartfont //p' "$report")
    client_x=$(sed -n 's/^chartclient //p' "$report" | cut -d' ' -f1)
    want_font=$(awk -v d="$dpi" 'BEGIN { print 12 * d / 96 }')
    want_left=$(awk -v d="$dpi" 'BEGIN { printf "%d", 64 * d / 96 + 0.5 }')
    echo "   $name: chart font ${font} px, plots $(grep -c '^chartplot ' "$report")"
    [ "$font" = "$want_font" ] || fail "$name: the chart's font is $font px, not $want_font"
    while read -r _ x y w h; do
        plots=$((plots + 1))
        [ $((x - client_x)) -eq "$want_left" ] ||
            fail "$name: plot $plots starts $((x - client_x)) px in, not $want_left"
        local grey
        grey=$(pixels "$shot" "$x" "$y" "$w" 1 | awk '$3 == "#808080" { n++ } END { print n + 0 }')
        [ $((grey * 10)) -ge $((w * 9)) ] ||
            fail "$name: plot $plots shows its frame in $grey of $w pixels"
    done < <(grep '^chartplot ' "$report")
    [ "$plots" -eq 5 ] || fail "$name: the chart has $plots plots, not 5"
}

# Per-monitor aware (version 2) with the system-aware fallback, in the manifest. (Wine reports
# every process per-monitor aware, so the program's own report of it proves nothing here.)
manifest=$(x86_64-w64-mingw32-strings -a "$exe" | grep -i 'dpiAware' || true)
echo "$manifest" | grep -q '<dpiAwareness[^>]*>PerMonitorV2, System</dpiAwareness>' ||
    fail "the manifest does not ask for per-monitor DPI awareness (version 2)"
echo "$manifest" | grep -q '<dpiAware[^>]*>true</dpiAware>' ||
    fail "the manifest has no system-aware fallback"

start=$SECONDS
for dpi in ${QUIVELTA_DPIS:-96 120 144 192}; do
    dpi_start=$SECONDS
    export WINEPREFIX=$work/prefix-$dpi
    # A new prefix: the pristine one's files shared, its registry (which Wine rewrites) copied.
    cp -al "$pristine" "$WINEPREFIX"
    for reg in "$WINEPREFIX"/*.reg; do
        rm "$reg"
        cp "$pristine/$(basename "$reg")" "$reg"
    done
    # Wine's own Tahoma, the face Windows draws "MS Shell Dlg" in, and its bitmap faces:
    # Wine finds them only in the prefix, else it draws dialogs in a far wider stand-in.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    # One server for the DPI's runs; every new process reads the DPI from the registry.
    "$wineserver" -p
    timeout 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" \
        /f >/dev/null
    echo "-- $dpi DPI (prefix ready in $((SECONDS - dpi_start)) s)"
    run_window "compact-$dpi"
    run_window "service-$dpi" --unlock obTuFenqQvpYd
    run_chart "chart-$dpi" "$dpi" --unlock obTuFenqQvpYd
    if [ "$dpi" -eq 96 ]; then run_window "compact-96-to-192" --dpi-change 192; fi
    "$wineserver" -k 2>/dev/null || true
    timeout 60 "$wineserver" -w || true
    rm -rf "$WINEPREFIX"
    echo "   $dpi DPI done in $((SECONDS - dpi_start)) s"
done
echo "   screenshots: $shots ($((SECONDS - start)) s)"
[ "$failures" -eq 0 ] || { echo "the window is not right at every DPI ($failures failures)"; exit 1; }
