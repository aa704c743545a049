#!/bin/bash
# The rows of scripts/test-real-kernel.sh, run as process 1 of the guest: the release programs
# against the simulator as a real HID device (uhid) and on a real 8250 UART. Each row writes
# "PASS name (seconds)" or "FAIL name (seconds)" to /tmp/out/rows and its output to
# /tmp/out/<name>.log; every value is checked against what the simulator was given or holds by
# default.
out=/tmp/out
# shellcheck source=/dev/null
. "$out/env"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp LANG=C.UTF-8
sim=$RELEASE/sim/program/quivelta-sim
cli=$RELEASE/cli/quivelta
cd /tmp || exit 1
mkdir -p /tmp/rows

finish() {
    touch "$out/done"
    sync
    echo o >/proc/sysrq-trigger
    sleep 30
}
trap finish EXIT

row() {
    local name=$1
    shift
    case " ${ROWS:-$name} " in *" $name "*) ;; *) return 0 ;; esac
    local begun=$SECONDS
    row_name=$name
    # The row's simulator stops with the row's subshell, whatever the row's end. The subshell
    # is no condition nor part of a list: there set -e would be off, a failed check unnoticed.
    # Each row has a folder of its own: the simulator appends to its trace, and a trace an
    # earlier row left would show frames no program of this row sent.
    (
        set -e
        trap stop_sim EXIT
        mkdir "/tmp/rows/$name"
        cd "/tmp/rows/$name"
        "$@"
    ) >"$out/$name.log" 2>&1
    local status=$?
    if [ "$status" -eq 0 ]; then
        echo "PASS $name ($((SECONDS - begun)) s)" >>"$out/rows"
    else
        echo "FAIL $name ($((SECONDS - begun)) s)" >>"$out/rows"
    fi
}

# The message goes to the row's log also from inside $(...), where standard output is taken.
fail() {
    echo "$*" >&2
    return 1
}

# shellcheck disable=SC2034  # read through its name by stop_simulator
sim_pid=""
# A simulator whose process id is kept in the variable named VAR, its output in OUTPUT.
start_simulator() {  # start_simulator VAR OUTPUT ARGUMENTS...
    local output=$2
    "$sim" "${@:3}" >"$output" 2>&1 &
    printf -v "$1" %s "$!"
}
stop_simulator() {  # stop_simulator VAR
    local pid=${!1}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf -v "$1" %s ""
}
# The row's simulator.
start_sim() { start_simulator sim_pid /tmp/sim.out "$@"; }
stop_sim() { stop_simulator sim_pid; }

# The hidraw node the kernel made for the cleaner with this ESN (its HID unique id).
hidraw_of() {
    local uevent
    for _ in $(seq 100); do
        for uevent in /sys/class/hidraw/*/device/uevent; do
            if grep -qx "HID_UNIQ=$1" "$uevent" 2>/dev/null && grep -q "DRIVER=" "$uevent"; then
                local node=${uevent#/sys/class/hidraw/}
                node=/dev/${node%%/*}
                [ -c "$node" ] && { echo "$node"; return 0; }
            fi
        done
        sleep 0.1
    done
    fail "no hidraw node for $1"
}

# json FILE EXPRESSION: the Python expression over `j` (the file's JSON) must be true.
json() {
    python3 -c 'import json, sys; j = json.load(open(sys.argv[1]))
if not eval(sys.argv[2]): sys.exit("not true of " + json.dumps(j) + ": " + sys.argv[2])' "$@"
}

esn=QV20001
long=$(printf 'F%.0s' $(seq 500))
records=(--records 0 --record 'Cycle 1 done\r\n' --record "$long" --record 'Temp 40\xB0C\r\n')
expected_log() {
    printf 'Serial number %s\r\n\r\nCycle 1 done\r\n%sTemp 40\260C\r\n' "$1" "$long"
}
# The simulator's default settings, in the settings file's units.
default_settings="{k: v for k, v in j.items() if k not in ('format', 'firmware',
    'interface_version')} == {'esn': '$esn', 'model': 3, 'empty_freq': 48000, 'upper_freq': 53000,
    'power_cal': 100, 'temp_cal': 100, 'hs_limit': 85, 'run_time': 121, 'first_date': 260101}"

check_info() {  # check_info PORT ESN
    "$cli" --port "$1" info --json >info.json
    cat info.json
    json info.json "j == {'interface_version': '2.3', 'firmware': 'QV 2.13 Dec 2025',
        'esn': '$2', 'model': 3, 'records': 3}"
}

check_log_save() {  # check_log_save PORT ESN
    rm -f log.txt
    "$cli" --port "$1" log save log.txt
    expected_log "$2" >expected.txt
    cmp log.txt expected.txt || { od -c log.txt | head -n 30; return 1; }
}

uhid_ports() {
    start_sim --uhid --no-serial --esn "$esn"
    node=$(hidraw_of "$esn")
    "$cli" ports --json >ports.json
    cat ports.json
    json ports.json "([(c['port'], c['state'], c['esn'], c['model']) for c in j if c['link'] == 'usb']
        == [('$node', 'free', '$esn', 3)])"
}

uhid_info_and_log() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}"
    hidraw_of "$esn"
    check_info USB "$esn"
    check_log_save USB "$esn"
}

uhid_settings() {
    start_sim --uhid --no-serial --esn "$esn"
    hidraw_of "$esn"
    "$cli" settings export before.json
    json before.json "$default_settings"
    "$cli" settings set hs_limit=70 run_time=95 --yes
    "$cli" settings export changed.json
    json changed.json "j['hs_limit'] == 70 and j['run_time'] == 95 and j['empty_freq'] == 48000"
    "$cli" settings import before.json --yes
    "$cli" settings export after.json
    cmp before.json after.json
}

uhid_in_use() {
    start_sim --uhid --no-serial --esn "$esn"
    node=$(hidraw_of "$esn")
    "$cli" --port "$node" live --count 12 --interval 250 --csv >live.csv 2>live.err &
    first=$!
    sleep 1.5
    status=0
    "$cli" --port "$node" info >second.out 2>second.err || status=$?
    cat second.err
    [ "$status" -eq 1 ] || fail "second program: exit $status, not 1"
    grep -qx "quivelta: $node is in use by another program" second.err || fail "no in-use message"
    wait "$first" || fail "first program failed: $(cat live.err)"
    cat live.csv
    [ "$(wc -l <live.csv)" -eq 13 ] || fail "not 12 rows of live values"
    tail -n +2 live.csv | grep -vc '40150' | grep -qx 0 || fail "a row without the frequency"
}

uart_info_and_log() {
    start_sim --device /dev/ttyS2 --no-usb --esn QV20002 "${records[@]}"
    sleep 0.5
    check_info COM2 QV20002
    check_log_save COM2 QV20002
}

# Frames of this code the simulator has received on this link (usb unless named), by its trace.
frames() {
    grep -c "^${3:-usb} $2\b" "$1" 2>/dev/null || true
}
wait_frames() {  # wait_frames TRACE CODE COUNT SECONDS [LINK]
    local end=$((SECONDS + $4))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(frames "$1" "$2" "${5:-}")" -ge "$3" ] && return 0
        sleep 0.1
    done
    fail "$1: fewer than $3 frames $2 in $4 s"
}

# A download cut short by the cleaner's unplugging fails as a lost link does and keeps the
# earlier file; once the cleaner is back, the download is whole.
uhid_unplug_log_save() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}" --fault disappear@0x0A \
        --reattach-after 1000
    hidraw_of "$esn"
    echo "old log" >log.txt
    status=0
    "$cli" log save log.txt --force || status=$?
    [ "$status" -eq 1 ] || fail "log save when unplugged: exit $status, not 1"
    [ "$(cat log.txt)" = "old log" ] || fail "the earlier file was not kept"
    sleep 1.5
    hidraw_of "$esn"
    "$cli" log save log.txt --force
    expected_log "$esn" >expected.txt
    cmp log.txt expected.txt
}

# The Qt window on an Xvfb display of the row's own (the xcb platform, as on a desktop), driven
# from outside as a user drives it: xdotool clicks its controls and types into its dialogs.
window_pid="" xvfb_pid=""
start_display() {  # start_display NUMBER
    Xvfb ":$1" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$1"
    for _ in $(seq 300); do
        [ -S "/tmp/.X11-unix/X$1" ] && return 0
        sleep 0.1
    done
    fail "no X display :$1"
}
stop_window_and_display() {
    local status=$?
    # What the display showed when the row failed, beside its log.
    [ "$status" -eq 0 ] || [ -z "$xvfb_pid" ] || import -window root "$out/$row_name.png" || true
    [ -z "$window_pid" ] || end_process "$window_pid"
    [ -z "$xvfb_pid" ] || end_process "$xvfb_pid"
    stop_sim
}
# Ends a process and waits until it has gone, so that no window of a row polls the cleaners of
# the next. A Wine program ends only the thread that receives SIGTERM: it gets SIGKILL after.
end_process() {  # end_process PID
    kill "$1" 2>/dev/null || return 0
    local end=$((SECONDS + 10))
    while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    # The row's subshell runs with set -e, its exit trap too: a process already gone is no error.
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# The visible window of this name, waited for. Searched again and again rather than with
# xdotool's --sync, which ends with an X error when a window goes while it looks.
find_window() {  # find_window NAME SECONDS
    local id end=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$end" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window \"$1\" in $2 s"
}
# The windows on the row's own display: the program's menus and lists are windows of their own,
# so a count that grows says that one has opened.
shown_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | wc -l
}
wait_shown_windows() {  # wait_shown_windows COUNT SECONDS
    local end=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(shown_windows)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "no menu or list opened within $2 s"
}
start_qt_window() {
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp "$RELEASE/qt/QuiveltaUSB" >window.out 2>&1 &
    window_pid=$!
    window_id=$(find_window '^Quivelta USB controller$' 60)
}
# Clicks the window at a point in dialog units, where its controls are laid out: the window is
# 326 units wide, and its compact layout 120 units tall.
# Sets X, Y, WIDTH and HEIGHT to the place and size of the window on the screen.
geometry_of() {  # geometry_of WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
}
click_dlu() {  # click_dlu X Y [BUTTON]
    local X Y WIDTH HEIGHT
    geometry_of "$window_id"
    xdotool mousemove "$((X + $1 * WIDTH / 326))" "$((Y + $2 * HEIGHT / 120))" click "${3:-1}"
}
# Clicks there and waits for the menu or list the click opens.
open_with_click() {  # open_with_click X Y [BUTTON]
    local shown
    shown=$(shown_windows)
    click_dlu "$@"
    wait_shown_windows $((shown + 1)) 60
}
# The file dialog that opens next is given this path and accepted. Both dialogs open with the
# offered name selected; Qt's is selected again, as it was when this was tried by hand.
answer_save_dialog() {  # answer_save_dialog PATH [wine]
    local dialog
    dialog=$(find_window '^Save As$' 60)
    if [ "${2:-}" = wine ]; then
        xdotool windowfocus "$dialog"
        sleep 0.5
    else
        xdotool windowfocus --sync "$dialog"
        xdotool key ctrl+a
    fi
    xdotool type --delay 20 "$1"
    xdotool key Return
}
# Waits until FILE is there and not empty.
wait_file() {  # wait_file FILE SECONDS
    local end=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$end" ]; do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    fail "no $1 within $2 s"
}
# Waits until FILE holds the bytes of EXPECTED.
wait_same_file() {  # wait_same_file FILE EXPECTED SECONDS
    local end=$((SECONDS + $3))
    while [ "$SECONDS" -lt "$end" ]; do
        cmp -s "$1" "$2" && return 0
        sleep 0.1
    done
    [ -e "$1" ] && od -c "$1" | head -n 30
    fail "$1 does not hold the expected bytes after $3 s"
}
# "Save log" (its centre), the file dialog answered; the saved file must be the simulator's log.
save_log_through_window() {  # save_log_through_window ESN
    rm -f /tmp/window-log.txt
    click_dlu 137 104
    answer_save_dialog /tmp/window-log.txt
    expected_log "$1" >expected.txt
    wait_same_file /tmp/window-log.txt expected.txt 60
}
# The window's menu (a right click on the window's empty corner) has "Save activity record...",
# its last entry: every text of the activity log box, with the time it arrived.
save_record_through_window() {  # save_record_through_window PATH
    rm -f "$1"
    open_with_click 300 114 3
    xdotool key Up Return
    answer_save_dialog "$1"
    wait_file "$1" 60
}

# The Qt window on the uhid cleaner reaches the poll cycle, and its Save log saves the bytes the
# simulator holds.
window_uhid_save_log() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}" --trace window.trace
    hidraw_of "$esn"
    trap stop_window_and_display EXIT
    start_display 11
    start_qt_window
    wait_frames window.trace 28 5 60
    save_log_through_window "$esn"
}

# The Qt window on the UART: "COM2" chosen in its link choice (a click, the name typed into the
# list and Enter), it reaches the poll cycle there, and its Save log saves the simulator's log.
window_uart_save_log() {
    start_sim --device /dev/ttyS2 --no-usb --esn QV20002 "${records[@]}" --trace window.trace
    trap stop_window_and_display EXIT
    start_display 12
    start_qt_window
    open_with_click 299 13
    xdotool type --delay 30 COM2
    xdotool key Return
    wait_frames window.trace 28 5 60 serial
    save_log_through_window QV20002
}

# The Qt window on the uhid cleaner passes the device's unplugging (simulator stopped): while
# the device is gone its connection attempts find no cleaner ("Failed to open USB device" in its
# activity log, beside "No ultrasonic cleaner found" in its display), and it takes the poll cycle
# up again when the device is back. Seen in the activity record the window saves, by the times
# of its lines.
window_uhid() {
    start_sim --uhid --no-serial --esn "$esn" --trace first.trace
    hidraw_of "$esn"
    trap stop_window_and_display EXIT
    start_display 13
    start_qt_window
    unplug_and_replug 3 60
    save_record_through_window /tmp/record.txt
    cat /tmp/record.txt
    check_record /tmp/record.txt "$unplugged" "$replugged"
}
# The window's cleaner (the row's simulator, tracing to first.trace) polled, unplugged for
# DOWN seconds, made again (tracing to second.trace) and polled again; unplugged and replugged
# are the times the row checks the window's record against.
unplug_and_replug() {  # unplug_and_replug DOWN WAIT
    wait_frames first.trace 28 5 "$2"
    unplugged=$(date +%s.%N)
    stop_sim
    sleep "$1"
    kill -0 "$window_pid" || fail "the window ended when the cleaner was unplugged"
    replugged=$(date +%s.%N)
    start_sim --uhid --no-serial --esn "$esn" --trace second.trace
    wait_frames second.trace 28 5 "$2"
}
# The record shows the cleaner connected before the unplugging, not found while it was out,
# and connected again after it came back.
check_record() {  # check_record RECORD UNPLUGGED REPLUGGED
    python3 - "$@" <<'PY'
import datetime, sys
unplugged, replugged = float(sys.argv[2]), float(sys.argv[3])
lines = []
for line in open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]:
    try:
        at = datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f").timestamp()
    except ValueError:
        continue
    lines.append((at, line[24:]))
def seen(text, after, before):
    return any(text == t and after < at < before for at, t in lines)
problems = []
if not seen("HID successfully connected", 0, unplugged):
    problems.append("not connected before the unplugging")
if not seen("Failed to open USB device", unplugged, replugged):
    problems.append("no cleaner-not-found attempt while unplugged")
if not seen("HID successfully connected", replugged, float("inf")):
    problems.append("not connected again after the cleaner came back")
sys.exit("; ".join(problems) or None)
PY
}

# The packaged udev rule, under the guest's own systemd-udevd, tags the hidraw node that the
# kernel made for the cleaner with uaccess.
udev_rule() {
    mkdir -p /run/udev/rules.d
    cp "$REPO/packaging/60-quivelta-usb.rules" /run/udev/rules.d/
    /lib/systemd/systemd-udevd --daemon
    trap 'udevadm control --exit; stop_sim' EXIT
    start_sim --uhid --no-serial --esn "$esn"
    node=$(hidraw_of "$esn")
    udevadm settle --timeout=60
    udevadm info --query=property --name="$node" | tee udev.txt
    grep -q '^TAGS=.*:uaccess:' udev.txt || fail "$node has no uaccess tag"
}

# The Windows programs under Wine, copied into the guest's own /tmp (Wine loads programs from
# the 9p share corrupted), with a prefix made on the host and udevd running, through which
# winebus learns of devices that come and go.
wine_setup() {
    mkdir -p /tmp/win
    cp "$WINDOWS/cli/quivelta.exe" "$WINDOWS/win32/QuiveltaUSB.exe" /tmp/win/
    cp -a "$out/wineprefix" /tmp/wineprefix
    /lib/systemd/systemd-udevd --daemon
    export WINEPREFIX=/tmp/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    "$WINESERVER" -p
    # Wine's own processes (services, winedevice with winebus) start now, away from the rows'
    # output, and stay with the server.
    timeout 300 "$WINE" wineboot >/dev/null 2>&1 </dev/null
}
# quivelta.exe's standard output with Windows line ends made Linux ones. Through a file: a
# pipe would stay open as long as any Wine process that inherited it.
wine_cli() {
    local output status=0
    output=$(mktemp)
    timeout -k 10 120 "$WINE" /tmp/win/quivelta.exe "$@" >"$output" || status=$?
    tr -d '\r' <"$output"
    rm -f "$output"
    return "$status"
}

wine_ports_info_log() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}"
    hidraw_of "$esn"
    wine_cli ports --json >ports.json
    cat ports.json
    json ports.json "[(c['port'].lower().startswith(r'\\\\?\\hid#vid_0b6a&pid_a348'), c['state'],
        c['esn'], c['model']) for c in j if c['link'] == 'usb'] == [(True, 'free', '$esn', 3)]"
    wine_cli info --json >info.json
    cat info.json
    json info.json "j == {'interface_version': '2.3', 'firmware': 'QV 2.13 Dec 2025',
        'esn': '$esn', 'model': 3, 'records': 3}"
    rm -f log.txt
    (cd /tmp/win && wine_cli log save log.txt)
    expected_log "$esn" >expected.txt
    cmp /tmp/win/log.txt expected.txt || { od -c /tmp/win/log.txt | head -n 30; return 1; }
}

wine_in_use() {
    start_sim --uhid --no-serial --esn "$esn"
    hidraw_of "$esn"
    # Written straight to its file, to be seen while it runs.
    timeout -k 10 180 "$WINE" /tmp/win/quivelta.exe live --count 40 --interval 250 --csv \
        >live.crlf 2>live.err &
    first=$!
    for _ in $(seq 900); do [ "$(wc -l <live.crlf)" -ge 2 ] && break; sleep 0.1; done
    [ "$(wc -l <live.crlf)" -ge 2 ] || fail "the first program shows no live values"
    status=0
    wine_cli info >second.out 2>second.err || status=$?
    cat second.err
    [ "$status" -eq 1 ] || fail "second program: exit $status, not 1"
    grep -q "is in use by another program" second.err || fail "no in-use message"
    wait "$first" || fail "first program failed: $(cat live.err)"
    tr -d '\r' <live.crlf >live.csv
    cat live.csv
    [ "$(wc -l <live.csv)" -eq 41 ] || fail "not 40 rows of live values"
    tail -n +2 live.csv | grep -vc '40150' | grep -qx 0 || fail "a row without the frequency"
}

# The Win32 window on the uhid cleaner, on an Xvfb display of the guest: reaches the poll cycle.
wine_window() {
    start_sim --uhid --no-serial --esn "$esn" --trace window.trace
    hidraw_of "$esn"
    trap stop_window_and_display EXIT
    ! pgrep -af 'QuiveltaUSB' || fail "a program of an earlier row still runs"
    start_display 7
    "$WINE" /tmp/win/QuiveltaUSB.exe >window.out 2>&1 &
    window_pid=$!
    wait_frames window.trace 28 5 120
}

# quivelta.exe's download cut short by the cleaner's unplugging fails as a lost link does and
# keeps the earlier file; once the cleaner is back (Wine's HID stack told of it by udev), the
# download is whole.
wine_unplug_log_save() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}" --fault disappear@0x0A \
        --reattach-after 1000
    hidraw_of "$esn"
    cd /tmp/win
    echo "old log" >log.txt
    status=0
    wine_cli log save log.txt --force || status=$?
    [ "$status" -eq 1 ] || fail "log save when unplugged: exit $status, not 1"
    [ "$(cat log.txt)" = "old log" ] || fail "the earlier file was not kept"
    sleep 1.5
    hidraw_of "$esn"
    wine_cli --wait 60 log save log.txt --force
    expected_log "$esn" >/tmp/expected.txt
    cmp log.txt /tmp/expected.txt || { od -c log.txt | head -n 30; return 1; }
}

# The Win32 window passes the device's unplugging as the Qt one does (window_uhid): not found
# while the device is gone, the poll cycle taken up again when it is back; seen in the activity
# record saved through its system menu (Alt+Space, its last entry).
wine_window_unplug() {
    start_sim --uhid --no-serial --esn "$esn" --trace first.trace
    hidraw_of "$esn"
    trap stop_window_and_display EXIT
    start_display 14
    "$WINE" /tmp/win/QuiveltaUSB.exe >window.out 2>&1 &
    window_pid=$!
    window_id=$(find_window '^Quivelta USB controller$' 120)
    # Under Wine on a busy guest the window took 5 s to give the link up: the cleaner stays
    # out long enough for a connection attempt to fail however slow the guest.
    unplug_and_replug 20 120
    rm -f /tmp/wine-record.txt
    local X Y WIDTH HEIGHT shown
    geometry_of "$window_id"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 8)) click 1
    shown=$(shown_windows)
    xdotool key alt+space
    wait_shown_windows $((shown + 1)) 60
    xdotool key Up Return
    answer_save_dialog 'Z:\tmp\wine-record.txt' wine
    wait_file /tmp/wine-record.txt 60
    tr -d '\r' </tmp/wine-record.txt
    check_record /tmp/wine-record.txt "$unplugged" "$replugged"
}

# Wine tells the Win32 window of a cleaner's arrival (WM_DEVICECHANGE for the HID interface
# class): with one cleaner polled, a second one made is asked its ESN for the link choice's
# list at once, the list being neither opened nor refreshed at a tick.
wine_window_arrival() {
    start_sim --uhid --no-serial --esn QV20001 --trace first.trace
    hidraw_of QV20001
    trap 'stop_window_and_display; stop_second' EXIT
    start_display 15
    "$WINE" /tmp/win/QuiveltaUSB.exe >window.out 2>&1 &
    window_pid=$!
    wait_frames first.trace 28 5 120
    start_second --uhid --no-serial --esn QV20002 --trace second.trace
    hidraw_of QV20002
    made=$SECONDS
    wait_frames second.trace 07 1 60
    echo "QV20002 asked its ESN $((SECONDS - made)) s after it was made"
    [ "$(frames second.trace 28)" -eq 0 ] || fail "the window polled QV20002"
}

# The cleaner sends the interface version's reply twice: the copy, waiting when the next
# request goes out, must not be taken for the firmware's answer, nor any later value shift.
uhid_doubled_reply() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}" --fault double:5@0x01
    hidraw_of "$esn"
    check_info USB "$esn"
    check_log_save USB "$esn"
}

wine_doubled_reply() {
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}" --fault double:5@0x01
    hidraw_of "$esn"
    wine_cli info --json >info.json
    cat info.json
    json info.json "j == {'interface_version': '2.3', 'firmware': 'QV 2.13 Dec 2025',
        'esn': '$esn', 'model': 3, 'records': 3}"
}

row uhid_ports uhid_ports
row uhid_info_and_log uhid_info_and_log
row uhid_settings uhid_settings
row uhid_in_use uhid_in_use
row uart_info_and_log uart_info_and_log
row uhid_doubled_reply uhid_doubled_reply
row uhid_unplug_log_save uhid_unplug_log_save
row window_uhid window_uhid
row window_uhid_save_log window_uhid_save_log
row window_uart_save_log window_uart_save_log
row udev_rule udev_rule
# shellcheck source=scripts/real-kernel/rows-plugging.sh
. "$REPO/scripts/real-kernel/rows-plugging.sh"
# shellcheck source=scripts/real-kernel/rows-remote.sh
. "$REPO/scripts/real-kernel/rows-remote.sh"
row plug_window_choice plug_window_choice
row plug_watch_json plug_watch_json
row plug_wait plug_wait
row remote_150ms remote_150ms
row uart_killed_holder uart_killed_holder
row remote_400ms remote_400ms
case " ${ROWS:-wine_} " in *" wine_"*) wine_setup >"$out/wine_setup.log" 2>&1 ;; esac
row wine_window_unplug wine_window_unplug
row wine_window wine_window
row wine_window_arrival wine_window_arrival
row wine_ports_info_log wine_ports_info_log
row wine_doubled_reply wine_doubled_reply
row wine_in_use wine_in_use
row wine_unplug_log_save wine_unplug_log_save
