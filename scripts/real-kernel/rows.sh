#!/bin/bash
# The rows of scripts/test-real-kernel.sh, run as process 1 of the guest: the release programs
# against the simulator as a real HID device (uhid) and on a real 8250 UART. Each row writes
# "PASS name" or "FAIL name" to /tmp/out/rows and its output to /tmp/out/<name>.log; every
# value is checked against what the simulator was given or holds by default.
out=/tmp/out
# shellcheck source=/dev/null
. "$out/env"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp LANG=C.UTF-8
sim=$RELEASE/sim/program/quivelta-sim
cli=$RELEASE/cli/quivelta
cd /tmp || exit 1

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
    # The row's simulator stops with the row's subshell, whatever the row's end. The subshell
    # is no condition nor part of a list: there set -e would be off, a failed check unnoticed.
    (
        set -e
        trap stop_sim EXIT
        "$@"
    ) >"$out/$name.log" 2>&1
    local status=$?
    if [ "$status" -eq 0 ]; then
        echo "PASS $name" >>"$out/rows"
    else
        echo "FAIL $name" >>"$out/rows"
    fi
}

fail() {
    echo "$*"
    return 1
}

sim_pid=""
start_sim() {
    "$sim" "$@" >/tmp/sim.out 2>&1 &
    sim_pid=$!
}
stop_sim() {
    [ -n "$sim_pid" ] || return 0
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=""
}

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

# Frames of this code the simulator has received, by its trace.
frames() {
    grep -c "^usb $2\b" "$1" 2>/dev/null || true
}
wait_frames() {  # wait_frames TRACE CODE COUNT SECONDS
    for _ in $(seq $(($4 * 10))); do
        [ "$(frames "$1" "$2")" -ge "$3" ] && return 0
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

# The window on the uhid cleaner: reaches the poll cycle, passes the device's unplugging
# (simulator stopped) and takes the poll cycle up again when the device is back.
window_uhid() {
    start_sim --uhid --no-serial --esn "$esn" --trace first.trace
    hidraw_of "$esn"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp "$RELEASE/qt/QuiveltaUSB" >window.out 2>&1 &
    window=$!
    wait_frames first.trace 28 5 60
    stop_sim
    sleep 3
    kill -0 "$window" || fail "the window ended when the cleaner was unplugged"
    start_sim --uhid --no-serial --esn "$esn" --trace second.trace
    wait_frames second.trace 28 5 60
    kill "$window"
    wait "$window" || true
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
    timeout 120 "$WINE" /tmp/win/quivelta.exe "$@" >"$output" || status=$?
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
    timeout 180 "$WINE" /tmp/win/quivelta.exe live --count 40 --interval 250 --csv \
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
    Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $window $xvfb 2>/dev/null; stop_sim' EXIT
    DISPLAY=:7 "$WINE" /tmp/win/QuiveltaUSB.exe >window.out 2>&1 &
    window=$!
    wait_frames window.trace 28 5 120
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
row udev_rule udev_rule
case " ${ROWS:-wine_} " in *" wine_"*) wine_setup >"$out/wine_setup.log" 2>&1 ;; esac
row wine_ports_info_log wine_ports_info_log
row wine_doubled_reply wine_doubled_reply
row wine_in_use wine_in_use
row wine_window wine_window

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
