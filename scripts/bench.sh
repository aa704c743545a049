#!/usr/bin/env bash
# Benchmarks: builds the release benchmarks in build/bench and prints one table, each row a
# measured figure beside the bound or peer measured or computed in the same run, and their
# ratio. It prints figures only: a missed goal is shown, never a failure.
#
# Environment (all optional):
#   BENCH_SECONDS    measuring time of the Qt programs' CPU share (default 60)
#   BENCH_WARMUP     seconds a program runs before its CPU is measured (default 5)
#   BENCH_RECORDS    cycle-log records of 500 bytes in the simulated cleaner (default 100)
#   BENCH_DOWNLOADS  downloads per link, the median is shown (default 3)
#   BENCH_KEYS       key presses per link, the median is shown (default 20)
#   BENCH_PRESSES    key presses through the Qt program per link and layout, at random
#                    moments of the poll cycle (default 30)
#   BENCH_STARTS     start-ups per program, the median is shown (default 5)
#   BENCH_RUNS       runs of the service layout for rows 5, 8 and 9, the median is shown
#                    (default 3)
#   BENCH_PHASES     pairs of phases, the live chart closed and open, in one running window for
#                    the chart's lines of rows 5 and 9 (default 12)
#   BENCH_PHASE_SECONDS  the length of one such phase (default 10)
#   BENCH_DISPLAY    xvfb (default where Xvfb is installed) or offscreen (Qt's offscreen platform)
#   BENCH_REMOTE_RECORDS  cycle-log records for row 11's log save (default 10)
#   BENCH_DISTANCES  round trips in ms at which row 11 reaches the device server (default
#                    "0 50 150 300 500")
#   BENCH_ROWS       the rows to run, e.g. "2 7" (default: all)
#   BENCH_HARDENING  off: builds and measures the programs without the hardening flags, in
#                    build/bench-nohard, to see what the flags cost (default: on, as shipped)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${BENCH_SECONDS:-60}
warmup=${BENCH_WARMUP:-5}
records=${BENCH_RECORDS:-100}
downloads=${BENCH_DOWNLOADS:-3}
keys=${BENCH_KEYS:-20}
presses=${BENCH_PRESSES:-30}
starts=${BENCH_STARTS:-5}
runs=${BENCH_RUNS:-3}
phases=${BENCH_PHASES:-12}
phase_seconds=${BENCH_PHASE_SECONDS:-10}
display=${BENCH_DISPLAY:-xvfb}
remote_records=${BENCH_REMOTE_RECORDS:-10}
distances=${BENCH_DISTANCES:-0 50 150 300 500}
rows_wanted=${BENCH_ROWS:-1 2 3 4 5 6 7 8 9 10 11}
# Whether any of the given rows is to run.
want() {
    local row
    for row in "$@"; do
        [[ " $rows_wanted " == *" $row "* ]] && return 0
    done
    return 1
}

scripts/deps.sh g++ cmake ninja-build pkg-config qt6-base-dev libudev-dev libbenchmark-dev fonts-dejavu-core \
    xvfb xauth ser2net python3

build=$root/build/bench
configure=(--preset bench)
if [ "${BENCH_HARDENING:-on}" = off ]; then
    build=$root/build/bench-nohard
    configure+=(-B "$build" -DQUIVELTA_HARDENING=OFF)
fi
echo "== release build in $build"
cmake "${configure[@]}" >/dev/null
cmake --build "$build" -j 2 --target quivelta-bench-tick quivelta-bench-chart quivelta-bench-link \
    quivelta-bench-probe quivelta-bench-startup quivelta-bench-minimal quivelta-bench-window quivelta-bench-client \
    quivelta-sim QuiveltaUSB quivelta >/dev/null

sim=$build/sim/program/quivelta-sim
probe=$build/bench/quivelta-bench-probe
work=$(mktemp -d /tmp/quivelta-bench.XXXXXX)
sim_pid=""
xvfb_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The link measurements run at a real-time priority where the machine allows it, so that other
# work on the machine does not stretch the exchanges; the simulator a step above the program.
if chrt -f 10 true 2>/dev/null; then
    priority="real-time (SCHED_FIFO)"
    run_sim_prio=(chrt -f 20)
    run_link_prio=(chrt -f 10)
elif nice -n -10 true 2>/dev/null; then
    priority="nice -10"
    run_sim_prio=(nice -n -10)
    run_link_prio=(nice -n -10)
else
    priority="normal"
    run_sim_prio=()
    run_link_prio=()
fi

# Starts quivelta-sim with the given options and exports where its devices are.
sim_count=0
start_sim() {
    sim_count=$((sim_count + 1))
    local dir=$work/sim$sim_count
    "$@" --state-dir "$dir" --serial-link "$dir.com1" --trace "$dir.trace" >"$dir.out" 2>&1 &
    sim_pid=$!
    sim_trace=$dir.trace
    for _ in $(seq 100); do
        grep -q '^ready$' "$dir.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^ready$' "$dir.out" || { cat "$dir.out" >&2; echo "quivelta-sim did not start" >&2; exit 1; }
    while IFS='=' read -r name value; do
        export "$name=$value"
    done < <(grep '^QUIVELTA_' "$dir.out")
}
stop_sim() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
    unset QUIVELTA_COM1 QUIVELTA_SYSFS_ROOT QUIVELTA_DEV_ROOT
}
# One field (key=value) of a result line.
field() { sed -n "s/.*\\b$2=\\([^ ]*\\).*/\\1/p" <<<"$1"; }
# The median of the numbers given (the lower middle of an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# The numbers given, in microseconds or as shares, as milliseconds or percentages.
ms_list() { for v in $1; do awk "BEGIN{printf \"%g \", $v/1000}"; done; }
pct_list() { for v in $1; do awk "BEGIN{printf \"%.3f \", $v*100}"; done; }

# The live chart's cost to the window: one running window on the service layout, the chart
# closed and open in turn. The machine's own load moves a 15-second share of the window's CPU
# by half and back within one run, in steps; short phases next to each other mostly see the
# same load, and the median of the pairs' ratios passes over the pairs a step falls in. Sets
# phases_out and phases_line. Options after the link and "keys" or "quiet" go to the simulator.
run_chart_phases() {
    local link=$1 keys=$2 only=--no-usb port=(--port COM1)
    shift 2
    if [ "$link" = usb ]; then
        only=--no-serial
        port=()
    fi
    echo "== the live chart closed and open in turn, $link: $phases pairs of $phase_seconds s"
    start_sim "$sim" "$only" --records "$records" "$@"
    local command=("$build/bench/quivelta-bench-window" "${port[@]}" --chart-phases "$phases"
        --phase-seconds "$phase_seconds")
    [ "$keys" = keys ] && command+=(--phase-keys)
    phases_out=$(timeout 3600 "${command[@]}" bench)
    stop_sim
    echo "$phases_out"
    phases_line=$(grep '^chart_phases' <<<"$phases_out")
}

rows=$work/rows
# row GROUP TEXT MEASURED BOUND UNIT BOUND-TEXT GOAL-RATIO NOTE
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$rows"; }

echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"

# Rows 1 to 3: download and key latency over the real Linux devices.
if want 1 2 3; then
    for link in serial usb; do
        echo "== $link link: $records records, $downloads downloads, $keys key presses"
        only=--no-usb
        [ "$link" = usb ] && only=--no-serial
        start_sim "${run_sim_prio[@]}" "$sim" "$only" --records "$records" --reply-delay 0
        out=$("${run_link_prio[@]}" "$build/bench/quivelta-bench-link" --link "$link" --keys "$keys" \
            --downloads "$downloads" --log-file "$work/log-$link.txt")
        stop_sim
        echo "$out"
        download=$(grep '^download' <<<"$out")
        key=$(grep '^key' <<<"$out")
        wall=$(field "$download" wall_us)
        bound=$(field "$download" bound_us)
        deadline=$(field "$download" deadline_us)
        tries=$(field "$download" failed_tries)
        exchanges=$(field "$download" exchanges)
        if [ "$link" = serial ]; then
            row 1 "download, serial ($records records, $exchanges exchanges)" \
                "$(awk "BEGIN{print $wall/1000}")" "$(awk "BEGIN{print $bound/1000}")" ms \
                "wire time, 10 bits a byte" 1.05 \
                "reads waited $(awk "BEGIN{printf \"%.1f\", $deadline/1000}") ms past their bytes; $tries failed tries"
            row 3 "key press to display, serial (median of $keys)" \
                "$(awk "BEGIN{print $(field "$key" median_us)/1000}")" \
                "$(awk "BEGIN{print $(field "$key" bound_us)/1000}")" ms \
                "key frame + display reply" 1.05 "max $(awk "BEGIN{print $(field "$key" max_us)/1000}") ms"
        else
            row 2 "download, USB ($records records, $exchanges exchanges)" \
                "$(awk "BEGIN{print $wall/1000}")" "$(awk "BEGIN{print $bound/1000}")" ms \
                "2 ms per exchange" 1.10 "$tries failed tries"
            row 3 "key press to display, USB (median of $keys)" \
                "$(awk "BEGIN{print $(field "$key" median_us)/1000}")" \
                "$(awk "BEGIN{print $(field "$key" bound_us)/1000}")" ms \
                "one frame each way" 1.10 "max $(awk "BEGIN{print $(field "$key" max_us)/1000}") ms"
        fi
    done
fi

# Row 4: one connected poll tick against the in-memory simulated cleaner.
if want 4; then
    echo "== poll tick (Google Benchmark)"
    "$build/bench/quivelta-bench-tick" --benchmark_format=csv 2>/dev/null >"$work/tick.csv"
    while IFS=, read -r name _ _ cpu unit _; do
        case "$name" in
        *ConnectedPollTick/serial:*) ;;
        *) continue ;;
        esac
        link=usb
        [[ "$name" == *serial:1* ]] && link=serial
        layout=compact
        [[ "$name" == *service:1* ]] && layout=service
        [ "$unit" = us ] || { echo "unexpected unit $unit" >&2; exit 1; }
        row 4 "poll tick CPU, $link $layout" "$cpu" 20 us "goal" 1 "includes the simulated cleaner"
    done <"$work/tick.csv"
    cat "$work/tick.csv" | cut -d, -f1,2,4,5

    # The live chart's geometry of one picture (drawn once a second, after the second's values),
    # its last 10 minutes after a session of three days beside the same after ten minutes.
    "$build/bench/quivelta-bench-chart" --benchmark_format=csv 2>/dev/null >"$work/chart.csv"
    declare -A chart_us
    while IFS=, read -r name _ _ cpu unit _; do
        [[ "$name" == *ChartPicture/* || "$name" == *ChartWholeRedraw/* ]] || continue
        [ "$unit" = us ] || { echo "unexpected unit $unit" >&2; exit 1; }
        chart_us[${name//\"/}]=$cpu
    done <"$work/chart.csv"
    row 4 "chart picture, last 10 min of a 3-day session" \
        "${chart_us[ChartPicture/minutes:4320/whole:0/iterations:600]}" \
        "${chart_us[ChartPicture/minutes:10/whole:0/iterations:600]}" \
        us "the same of a 10-minute session" 1.2 "geometry only (chart::SceneBuilder), a picture a second for 10 minutes"
    row 4 "chart picture, whole 8-hour session" "${chart_us[ChartPicture/minutes:480/whole:1/iterations:600]}" \
        10000 us "1 % of a core at one picture a second" 1 "geometry only (chart::SceneBuilder), a picture a second for 10 minutes"
    row 4 "chart picture afresh, whole 3-day session" "${chart_us[ChartWholeRedraw/minutes:4320]}" \
        "${chart_us[ChartWholeRedraw/minutes:60]}" us "the same of a 1-hour session" 1.2 \
        "geometry only, built afresh as when the time axis moves on"
    row 4 "chart picture afresh, whole 3-hour session" "${chart_us[ChartWholeRedraw/minutes:180]}" \
        10000 us "1 % of a core at one picture a second" 1 \
        "geometry only, built afresh; the dearest length, drawn from every sample"
    cut -d, -f1,2,4,5 "$work/chart.csv"
fi

# Rows 5 and 6 run the Qt programs on a display.
number=""
if [ "$display" = xvfb ] && command -v Xvfb >/dev/null; then
    for n in $(seq 90 99); do
        [ -e "/tmp/.X$n-lock" ] || { number=$n; break; }
    done
fi
if [ -n "$number" ]; then
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -S "/tmp/.X11-unix/X$number" ] && break
        sleep 0.1
    done
    export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
    shown="Xvfb :$number"
else
    export QT_QPA_PLATFORM=offscreen
    shown="QT_QPA_PLATFORM=offscreen"
fi
echo "== Qt programs on $shown, ${seconds} s each after ${warmup} s"

window=$build/qt/QuiveltaUSB
window_on_com1=("$build/bench/quivelta-bench-window" --port COM1)
minimal=$build/bench/quivelta-bench-minimal
export QUIVELTA_SERVICE_UNLOCK_FRAGMENTS=bench

# Rows 7 to 9: through the Qt program a user runs (quivelta-bench-window: the program's own
# sources and a driver that clicks its buttons), each with its reference from the same run.
client=$build/bench/quivelta-bench-client
serial_byte_us=$(awk 'BEGIN{print 10*1000000/115200}')
if want 7; then
    # Records of two shapes: the simulator's own (about 500 bytes, up to eight chunks each), and
    # short ones of 64 bytes that fill one chunk (two chunks each, the second empty), where the
    # window's work per record weighs most.
    short_records=(--records 0)
    for ((i = 0; i < records; i++)); do
        short_records+=(--record "$(printf '%064d' "$i")")
    done
    for shape in long short; do
        for link in serial usb; do
            echo "== Save log through the window, $link: $records $shape records, $downloads downloads"
            only=--no-usb
            port=(--port COM1)
            if [ "$link" = usb ]; then
                only=--no-serial
                port=()
            fi
            content=(--records "$records")
            [ "$shape" = short ] && content=("${short_records[@]}")
            start_sim "$sim" "$only" "${content[@]}" --reply-delay 0
            ref=$(timeout 600 "$client" --link "$link" --downloads "$downloads" \
                --log-file "$work/client-$link.txt")
            out=$(timeout 900 "$build/bench/quivelta-bench-window" "${port[@]}" \
                --save-log "$work/window-$link.txt" --downloads "$downloads")
            stop_sim
            echo "minimal client: $ref"
            echo "window: $out"
            same="same file as the minimal client"
            cmp -s "$work/client-$link.txt" "$work/window-$link.txt" || same="FILES DIFFER from the minimal client's"
            wall=$(field "$(grep '^savelog' <<<"$out")" wall_us)
            ref_wall=$(field "$ref" wall_us)
            wire=$(field "$ref" wire_us)
            what="$records records"
            [ "$shape" = short ] && what="$records records of 64 bytes"
            row 7 "Save log in the window, $link ($what)" "$(awk "BEGIN{print $wall/1000}")" \
                "$(awk "BEGIN{print $ref_wall/1000}")" ms "minimal client, no window" 1.03 "$same"
            if [ "$link" = serial ] && [ "$shape" = long ]; then
                row 7 "Save log in the window, serial ($what)" \
                    "$(awk "BEGIN{print $wall/1000}")" "$(awk "BEGIN{print $wire/1000}")" ms \
                    "wire time, 10 bits a byte" 1.05 "$(field "$ref" exchanges) exchanges"
            fi
        done
    done
fi

# The longest exchange of the poll cycle is the display read: 3 bytes out, its count byte and
# 34 characters back on the serial link; one report each way on USB. A key's frame is 3 bytes.
# A click that lands in a poll tick waits for it: at most that exchange and 5 ms.
if want 8 9; then
    # One run of the window on a link and layout; sets run_keys and run_ticks (its result lines).
    run_key_presses() {
        local link=$1 layout=$2 only=--no-usb port=(--port COM1)
        if [ "$link" = usb ]; then
            only=--no-serial
            port=()
        fi
        echo "== key presses through the window, $link $layout: $presses presses"
        start_sim "$sim" "$only" --records "$records" --reply-delay 0 --trace-times
        local command=("$build/bench/quivelta-bench-window" "${port[@]}" --keys "$presses" \
            --sim-trace "$sim_trace")
        [ "$layout" != compact ] && command+=(bench)
        local out
        out=$(timeout 900 "${command[@]}")
        stop_sim
        echo "$out"
        run_keys=$(grep '^keys' <<<"$out")
        run_ticks=$(grep '^ticks' <<<"$out")
    }
    tick_note() {
        echo "$(field "$1" count) timer events, p90 $(awk "BEGIN{print $(field "$1" p90_us)/1000}") ms, longest in a $(field "$1" slowest), $(awk "BEGIN{print $(field "$1" max_cpu_us)/1000}") ms of it on the CPU"
    }
    for link in serial usb; do
        exchange_us=$(awk "BEGIN{print 38*$serial_byte_us}")
        key_us=$(awk "BEGIN{print 41*$serial_byte_us}")
        if [ "$link" = usb ]; then
            exchange_us=2000
            key_us=3000
        fi
        run_key_presses "$link" compact
        compact_keys=$run_keys
        compact_ticks=$run_ticks
        # The service layout, `runs` times: one run's longest tick is one event of about a
        # thousand; the medians of the runs are shown.
        service_p90=() service_longest=()
        for ((run = 0; run < runs; run++)); do
            run_key_presses "$link" service
            [ "$run" -eq 0 ] && { service_keys=$run_keys; service_ticks=$run_ticks; }
            service_p90+=("$(field "$run_keys" p90_us)")
            service_longest+=("$(field "$run_ticks" max_us)")
        done
        for layout in compact service; do
            if [ "$layout" = compact ]; then
                keys_line=$compact_keys ticks_line=$compact_ticks
                p90=$(field "$keys_line" p90_us)
                longest=$(field "$ticks_line" max_us)
                of_runs=""
            else
                keys_line=$service_keys ticks_line=$service_ticks
                p90=$(median "${service_p90[@]}")
                longest=$(median "${service_longest[@]}")
                of_runs=", median of $runs runs"
            fi
            note="median $(awk "BEGIN{print $(field "$keys_line" median_us)/1000}") ms, max $(awk "BEGIN{print $(field "$keys_line" max_us)/1000}") ms"
            if [ "$layout" = service ]; then
                row 8 "key to frame p90, $link service (of $presses$of_runs)" "$(awk "BEGIN{print $p90/1000}")" \
                    "$(awk "BEGIN{print $(field "$compact_keys" p90_us)/1000}")" ms "the compact layout's p90" \
                    1.2 "$note"
            fi
            row 8 "key to frame p90, $link $layout (of $presses$of_runs)" "$(awk "BEGIN{print $p90/1000}")" \
                "$(awk "BEGIN{print ($key_us+5000)/1000}")" ms "exchange + key frame + 5 ms" 1 "$note"
            row 9 "longest poll tick, $link $layout$of_runs" "$(awk "BEGIN{print $longest/1000}")" \
                "$(awk "BEGIN{print ($exchange_us+5000)/1000}")" ms "display exchange wire + 5 ms" 1 \
                "$(tick_note "$ticks_line")"
        done
        # The poll cycle with the live chart open, beside the same window with it closed, ">"
        # clicked all the while as above.
        run_chart_phases "$link" keys --reply-delay 0
        row 9 "longest poll tick, $link service, chart open/closed" \
            "$(field "$phases_line" longest_tick_ratio)" 1 x "median of $phases pairs" 1.2 \
            "each pair the longest tick of a ${phase_seconds}-s phase open over closed: $(field "$phases_line" longest_tick_ratios); medians of the phases' longest, ms: $(ms_list "$(field "$phases_line" open_longest_tick_us)")open, $(ms_list "$(field "$phases_line" closed_longest_tick_us)")closed; the longest other timer event (the chart's pictures among them, drawn between the ticks) with it open: $(ms_list "$(field "$phases_line" open_longest_other_us)")ms"
    done
fi

if want 5; then
    out=$("$probe" usage "$warmup" "$seconds" -- "$minimal")
    echo "minimal window: $out"
    minimal_cpu=$(field "$out" cpu_share)
    minimal_hwm=$(field "$out" hwm_kb)

    # One run of the window on a link and layout; sets run_cpu, run_hwm and run_note.
    run_usage() {
        local link=$1 layout=$2 command out commands rate
        if [ "$link" = usb ]; then
            start_sim "$sim" --no-serial --records "$records"
            command=("$window")
        else
            start_sim "$sim" --no-usb --records "$records"
            command=("${window_on_com1[@]}")
        fi
        [ "$layout" != compact ] && command+=(bench)
        out=$("$probe" usage "$warmup" "$seconds" -- "${command[@]}")
        commands=$(wc -l <"$sim_trace")
        stop_sim
        echo "$link $layout: $out, $commands commands received"
        rate=$(awk "BEGIN{printf \"%.1f\", $commands/($warmup+$seconds)}")
        run_note="$rate commands/s"
        [ "$link" = serial ] && run_note="$run_note; quivelta-bench-window --port COM1"
        run_cpu=$(field "$out" cpu_share)
        run_hwm=$(field "$out" hwm_kb)
    }
    usage_rows() {
        local link=$1 layout=$2 cpu=$3 hwm=$4 note=$5
        local under
        under=$(awk "BEGIN{print ($cpu < 0.01) ? \"met\" : \"missed\"}")
        row 5 "CPU share of one core, $link $layout" "$(awk "BEGIN{print $cpu*100}")" \
            "$(awk "BEGIN{print $minimal_cpu*100}")" "%" "minimal Qt window" 1.5 \
            "below 1 % of a core: $under; $note"
        row 5 "peak memory (VmHWM), $link $layout" "$(awk "BEGIN{print $hwm/1024}")" \
            "$(awk "BEGIN{print $minimal_hwm/1024}")" MiB "minimal Qt window" 1.2 ""
    }

    for link in usb serial; do
        run_usage "$link" compact
        usage_rows "$link" compact "$run_cpu" "$run_hwm" "$run_note"
        # The window uses about half a percent of a core, and anything else on the machine moves
        # one run's figure by a third: the median of `runs` runs is shown.
        service_cpu=() service_hwm=()
        for ((run = 0; run < runs; run++)); do
            run_usage "$link" service
            service_cpu+=("$run_cpu")
            service_hwm+=("$run_hwm")
        done
        usage_rows "$link" "service (median of $runs)" "$(median "${service_cpu[@]}")" \
            "$(median "${service_hwm[@]}")" "$run_note"
        run_chart_phases "$link" quiet
        row 5 "CPU share of one core, $link service, chart open/closed" \
            "$(field "$phases_line" cpu_ratio)" 1 x "median of $phases pairs" 1.2 \
            "each pair a ${phase_seconds}-s phase open over closed: $(field "$phases_line" cpu_ratios); over all phases $(pct_list "$(field "$phases_line" open_cpu_share)")% open, $(pct_list "$(field "$phases_line" closed_cpu_share)")% closed"
    done
fi

# Row 10: the window with no cleaner present, every tick a connection attempt and its search,
# beside the same window polling a cleaner on USB; the compact layout, as a user starts it.
if want 10; then
    echo "== the window with no cleaner present, then polling one on USB, ${seconds} s each"
    out=$(env -u QUIVELTA_SYSFS_ROOT -u QUIVELTA_DEV_ROOT "$probe" usage "$warmup" "$seconds" -- "$window")
    echo "no cleaner: $out"
    absent_cpu=$(field "$out" cpu_share)
    start_sim "$sim" --no-serial --records "$records"
    out=$("$probe" usage "$warmup" "$seconds" -- "$window")
    stop_sim
    echo "one cleaner: $out"
    present_cpu=$(field "$out" cpu_share)
    row 10 "CPU share of one core, USB compact, no cleaner" "$(awk "BEGIN{print $absent_cpu*100}")" \
        "$(awk "BEGIN{print $present_cpu*100}")" "%" "the same polling a cleaner" 1 \
        "each attempt searches the $(ls /sys/class/hidraw 2>/dev/null | wc -l) hidraw nodes of this machine"
fi

if want 6; then
    echo "== start-up to first paint, $starts runs each"
    start_sim "$sim" --no-serial --records "$records"
    out=$("$probe" startup "$starts" -- "$build/bench/quivelta-bench-startup")
    stop_sim
    peer=$("$probe" startup "$starts" -- "$minimal")
    echo "QuiveltaUSB: $out"
    echo "minimal window: $peer"
    row 6 "start-up to first paint (median of $starts)" \
        "$(awk "BEGIN{print $(field "$out" median_us)/1000}")" \
        "$(awk "BEGIN{print $(field "$peer" median_us)/1000}")" ms "minimal Qt window" 1.2 \
        "USB, cleaner attached"
fi

# Row 11: "info" and "log save" through a device server (ser2net in front of the simulator's
# pseudo-terminal) reached through a proxy of ours that delays each direction by half the round
# trip, against the same commands on the pseudo-terminal itself. Each result is compared with
# the local one: a wrong value with exit 0 is shown as such.
if want 11; then
    quivelta=$build/cli/quivelta
    echo "== remote port: info and log save ($remote_records records) at $distances ms round trip"
    start_sim "$sim" --no-usb --records "$remote_records"
    tty=$(readlink -f "$QUIVELTA_COM1")
    # Milliseconds a command takes; its output in $work/<name>.out, its status in $work/<name>.rc.
    timed() {
        local name=$1 start end
        shift
        start=$(date +%s%N)
        set +e
        "$@" >"$work/$name.out" 2>"$work/$name.err"
        echo $? >"$work/$name.rc"
        set -e
        end=$(date +%s%N)
        echo $(((end - start) / 1000000))
    }
    local_info=$(timed local-info "$quivelta" --port COM1 info)
    local_log=$(timed local-log "$quivelta" --port COM1 log save "$work/local-log.txt")
    server_port=$((20000 + RANDOM % 20000))
    ser2net -n -u -Y "connection: &bench" -Y "  accepter: telnet(rfc2217),tcp,127.0.0.1,$server_port" \
        -Y "  connector: serialdev,$tty,115200n81,local" >"$work/ser2net.out" 2>&1 &
    ser2net_pid=$!
    sleep 1
    for rtt in $distances; do
        proxy_port=$((server_port + 1))
        python3 "$root/bench/delay_proxy.py" "$proxy_port" "$server_port" "$((rtt / 2))" \
            >"$work/proxy.out" 2>&1 &
        proxy_pid=$!
        for _ in $(seq 50); do grep -q ready "$work/proxy.out" && break; sleep 0.1; done
        export QUIVELTA_COM1=rfc2217://127.0.0.1:$proxy_port
        rm -f "$work/remote-log.txt"
        remote_info=$(timed remote-info "$quivelta" --port COM1 info)
        remote_log=$(timed remote-log "$quivelta" --port COM1 log save "$work/remote-log.txt")
        kill "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null || true
        info_right=wrong
        [ "$(cat "$work/remote-info.rc")" = 0 ] && cmp -s "$work/remote-info.out" "$work/local-info.out" \
            && info_right=right
        [ "$(cat "$work/remote-info.rc")" = 1 ] && info_right="exit 1"
        log_right=wrong
        [ "$(cat "$work/remote-log.rc")" = 0 ] && cmp -s "$work/remote-log.txt" "$work/local-log.txt" \
            && log_right=right
        [ "$(cat "$work/remote-log.rc")" = 1 ] && log_right="exit 1"
        echo "round trip $rtt ms: info $remote_info ms ($info_right), log save $remote_log ms ($log_right)"
        row 11 "info, remote at $rtt ms round trip" "$remote_info" "$local_info" ms \
            "the same on the local pty" 1000 "$info_right"
        row 11 "log save ($remote_records records), remote at $rtt ms" "$remote_log" "$local_log" ms \
            "the same on the local pty" 1000 "$log_right"
    done
    kill "$ser2net_pid" 2>/dev/null; wait "$ser2net_pid" 2>/dev/null || true
    stop_sim
fi

echo
echo "QuiveltaUSB benchmarks: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
    "load now $(cut -d' ' -f1-3 /proc/loadavg); link rows at $priority priority; Qt on $shown"
awk -F'\t' '
BEGIN {
    printf "%-3s %-52s %11s %11s %-4s %-26s %7s %-6s %s\n", "row", "what", "measured", "bound/peer",
           "unit", "bound or peer", "ratio", "goal", "note"
}
{
    ratio = $4 > 0 ? $3 / $4 : 0
    verdict = ratio <= $7 ? "met" : "missed"
    printf "%-3s %-52s %11.3f %11.3f %-4s %-26s %7.3f %-6s %s\n", $1, $2, $3, $4, $5, $6, ratio,
           "<=" $7 " " verdict, $8
}' <(sort -s -t$'\t' -k1,1n "$rows")
echo
echo "Rows 1 to 4 drive the core without a window; rows 5 to 9 run the Qt program. The cleaner"
echo "answers at once (--reply-delay 0) in rows 1 to 3 and 7 to 9, so the bound is the wire alone."
