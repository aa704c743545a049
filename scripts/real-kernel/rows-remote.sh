# shellcheck shell=bash disable=SC2154  # sim, cli, esn, records: set by rows.sh
# Rows of the real-kernel stage on the serial link at a distance and shared: the cleaner on the
# guest's UART served by ser2net (RFC 2217) with the loopback delayed by the kernel's netem, and
# a holder of the UART killed outright, as a user without root. Sourced by rows.sh, whose
# helpers they use.

# The lock directory the serial programs share (/var/lock leads there), writable by all.
lock_dir() {
    mkdir -p /run/lock
    chmod 1777 /run/lock
}

# remote_at RTT: `info` and `log save` through ser2net on the loopback delayed by half the round
# trip each way; every value as the simulator holds it.
remote_at() {
    t0=$SECONDS
    lock_dir
    ip link set lo up
    # An address beyond 127.0.0.0/8: without one the resolver (AI_ADDRCONFIG) finds no IPv4
    # configured and ser2net cannot take its own 127.0.0.1 address.
    ip addr add 192.0.2.1/32 dev lo 2>/dev/null || true
    tc qdisc add dev lo root netem delay "$(($1 / 2))ms"
    ser2net=""
    trap '[ -z "$ser2net" ] || kill "$ser2net"; tc qdisc del dev lo root; stop_sim' EXIT
    start_sim --device /dev/ttyS2 --no-usb --esn QV20002 "${records[@]}"
    ser2net -n -u -Y "connection: &com2" -Y "  accepter: telnet(rfc2217),tcp,127.0.0.1,3002" \
        -Y "  connector: serialdev,/dev/ttyS1,115200n81,local" >ser2net.out 2>&1 &
    ser2net=$!
    for _ in $(seq 300); do
        (exec 3<>/dev/tcp/127.0.0.1/3002) 2>/dev/null && break
        sleep 0.1
    done
    cat ser2net.out
    tc qdisc show dev lo
    export QUIVELTA_COM2=rfc2217://127.0.0.1:3002
    started=$SECONDS
    check_info COM2 QV20002 || {
        "$cli" --port COM2 --verbose info 2>&1 | tail -n 30
        fail "info at $1 ms round trip"
    }
    echo "info took $((SECONDS - started)) s"
    started=$SECONDS
    check_log_save COM2 QV20002
    echo "log save took $((SECONDS - started)) s"
    echo "row took $((SECONDS - t0)) s"
}
remote_150ms() { remote_at 150; }
remote_400ms() { remote_at 400; }

# A `live` run on the UART as user nobody, killed with SIGKILL: its lock file stays behind,
# naming a process that is gone; the next program of the same user opens the port at once.
uart_killed_holder() {
    t0=$SECONDS
    lock_dir
    chmod 666 /dev/ttyS1
    start_sim --device /dev/ttyS2 --no-usb --esn QV20002
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_nobody[@]}" "$cli" --port COM2 live --interval 250 --csv >live.csv 2>live.err &
    holder=$!
    for _ in $(seq 300); do [ "$(wc -l <live.csv)" -ge 3 ] && break; sleep 0.1; done
    [ "$(wc -l <live.csv)" -ge 3 ] || fail "the holder shows no live values: $(cat live.err)"
    kill -KILL "$holder"
    wait "$holder" 2>/dev/null || true
    ls -l /run/lock
    [ "$(tr -d ' \n' </run/lock/LCK..ttyS1)" = "$holder" ] || fail "no lock file of the holder"
    "${as_nobody[@]}" "$cli" --port COM2 info --json >info.json
    cat info.json
    json info.json "j['esn'] == 'QV20002' and j['interface_version'] == '2.3'"
    echo "row took $((SECONDS - t0)) s"
}
