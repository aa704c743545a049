# shellcheck shell=bash disable=SC2154  # sim, cli, esn, records: set by rows.sh
# Rows of the real-kernel stage on cleaners that come and go: two cleaners made through uhid at
# once, the window choosing one by its entry, `ports --watch` and `--wait`. Sourced by rows.sh,
# whose helpers they use.

# A second simulator beside the row's own, stopped with the row.
# shellcheck disable=SC2034  # read through its name by stop_simulator
second_pid=""
start_second() { start_simulator second_pid /tmp/sim2.out "$@"; }
stop_second() { stop_simulator second_pid; }

# wait_for FILE PATTERN SECONDS: a line of FILE matches the extended PATTERN within SECONDS.
wait_for() {
    for _ in $(seq $(($3 * 10))); do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "$1: no line like $2 within $3 s"
}

# Two cleaners on USB; the window on an Xvfb display takes the first free one for "USB", then
# is given the second by its entry "USB QV20002" as a user would: a click on the link choice
# (its place in the template, the window's fonts being this machine's), two steps down the
# list, Return. From then on only the second cleaner hears the poll cycle, also after it was
# destroyed and made again.
plug_window_choice() {
    t0=$SECONDS
    start_sim --uhid --no-serial --esn QV20001 --trace first.trace
    hidraw_of QV20001
    start_second --uhid --no-serial --esn QV20002 --trace second.trace
    hidraw_of QV20002
    Xvfb :8 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    window=""
    trap 'kill $window $xvfb 2>/dev/null || true; stop_second; stop_sim' EXIT
    export DISPLAY=:8
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp "$RELEASE/qt/QuiveltaUSB" >window.out 2>&1 &
    window=$!
    wait_frames first.trace 28 5 120
    id=$(timeout 60 xdotool search --sync --onlyvisible --name "Quivelta USB controller" | head -n 1)
    [ -n "$id" ] || fail "no window on the display"
    xdotool mousemove --window "$id" 523 20 click 1
    sleep 3
    xdotool key Down Down Return
    wait_frames second.trace 28 5 120
    sleep 1
    heard=$(frames first.trace 28)
    sleep 5
    [ "$(frames first.trace 28)" -eq "$heard" ] || fail "QV20001 still hears the poll cycle"

    stop_second
    sleep 3
    kill -0 "$window" || fail "the window ended when QV20002 went away"
    [ "$(frames first.trace 28)" -eq "$heard" ] || fail "the window went to QV20001 meanwhile"
    start_second --uhid --no-serial --esn QV20002 --trace third.trace
    hidraw_of QV20002
    wait_frames third.trace 28 5 120
    sleep 3
    [ "$(frames first.trace 28)" -eq "$heard" ] || fail "QV20001 heard the poll cycle again"
    echo "QV20001 heard $heard poll frames, all before the choice"
    echo "row took $((SECONDS - t0)) s"
}

# `ports --watch --json` with udevd running: the cleaner present at the start, its removal when
# its simulator ends, its arrival when it is made again, each with its ESN; Ctrl-C ends it.
plug_watch_json() {
    t0=$SECONDS
    # The Windows rows' udevd may be running already; one started here ends with the row.
    ours=""
    if ! udevadm control --ping 2>/dev/null; then
        /lib/systemd/systemd-udevd --daemon
        ours=1
    fi
    watch=""
    trap '[ -z "$watch" ] || kill "$watch"; [ -z "$ours" ] || udevadm control --exit; stop_sim' EXIT
    start_sim --uhid --no-serial --esn "$esn"
    first=$(hidraw_of "$esn")
    udevadm settle --timeout=60
    "$cli" ports --watch --json >watch.jsonl 2>watch.err &
    watch=$!
    wait_for watch.jsonl '"event":"present"' 60
    stop_sim
    wait_for watch.jsonl '"event":"removed"' 60
    start_sim --uhid --no-serial --esn "$esn"
    again=$(hidraw_of "$esn")
    wait_for watch.jsonl '"event":"added"' 60
    kill -INT "$watch"
    status=0
    wait "$watch" || status=$?
    watch=""
    cat watch.jsonl watch.err
    [ "$status" -eq 0 ] || fail "the watch ended with exit $status on Ctrl-C"
    python3 -c 'import json, sys
lines = [json.loads(l) for l in open("watch.jsonl")]
got = [(l["event"], l["port"], l.get("esn")) for l in lines]
want = [("present", sys.argv[1], sys.argv[3]), ("removed", sys.argv[1], sys.argv[3]),
        ("added", sys.argv[2], sys.argv[3])]
if got != want: sys.exit("events %r, not %r" % (got, want))' "$first" "$again" "$esn"
    echo "row took $((SECONDS - t0)) s"
}

# `--wait`: with no cleaner it gives up after its time with exit 1; waiting longer, it runs its
# command once the simulator has made the device.
plug_wait() {
    t0=$SECONDS
    status=0
    "$cli" --wait 2 info >none.out 2>none.err || status=$?
    cat none.err
    [ "$status" -eq 1 ] || fail "--wait 2 with no cleaner: exit $status, not 1"
    grep -qx "quivelta: USB: no cleaner appeared within 2 s" none.err || fail "no clear message"
    "$cli" --wait 120 info --json >info.json 2>wait.err &
    waiter=$!
    sleep 5
    kill -0 "$waiter" || fail "quivelta --wait ended before the cleaner came: $(cat wait.err)"
    start_sim --uhid --no-serial --esn "$esn" "${records[@]}"
    made=$SECONDS
    wait "$waiter" || fail "quivelta --wait failed: $(cat wait.err)"
    echo "info ran $((SECONDS - made)) s after the simulator started"
    cat info.json
    json info.json "j == {'interface_version': '2.3', 'firmware': 'QV 2.13 Dec 2025',
        'esn': '$esn', 'model': 3, 'records': 3}"
    echo "row took $((SECONDS - t0)) s"
}
