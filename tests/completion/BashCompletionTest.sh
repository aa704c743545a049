#!/usr/bin/env bash
# Drives quivelta's bash completion as bash does (COMP_WORDS, COMP_CWORD, the function that
# `complete` names) and checks the words it offers. A stand-in quivelta on PATH answers `ports`
# with cleaners that only it knows of, so their names must come from asking the program.
# Usage: BashCompletionTest.sh COMPLETION_FILE
set -uo pipefail
completion=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/quivelta" <<'STUB'
#!/bin/sh
[ "$1" = ports ] && printf '/dev/hidraw3  ESN QV20077, model 3\n/dev/hidraw5  in use\nCOM1          can be opened\n'
STUB
chmod +x "$dir/quivelta"
touch "$dir/cycles.txt" "$dir/cleaner.json"
PATH=$dir:$PATH
# shellcheck source=/dev/null
source "$completion"
function=$(complete -p quivelta | sed -n 's/.*-F \([^ ]*\) quivelta$/\1/p')
[ -n "$function" ] || { echo "FAILED: no completion function for quivelta"; exit 1; }

failures=0
# expect "offered words, sorted, space-separated" word...   (the last word is being completed)
expect() {
    local want=$1
    shift
    COMP_WORDS=(quivelta "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    "$function"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAILED: quivelta $* -> '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

expect "clock display info key live log ports reboot service settings" ""
expect "--help --port --record --verbose --version --wait" --
expect "export import set show" settings ""
expect "set show" --verbose settings s
expect "upper_freq=" --port COM1 settings set esn=AB12345 up
expect "shift-left" key s
expect "save show" log s
expect "--force" log save --
expect "$dir/cleaner.json $dir/cycles.txt" log save "$dir/c"
expect "reset-defaults run" service r
expect "--count --csv --interval --svg" live --svg "$dir/chart.svg" --count 3 -
expect "USB USB:QV20077" --port U
expect "/dev/hidraw3 /dev/hidraw5" --port /dev/h
expect "--json --watch" ports -
expect "info" --wait 5 i
expect "COM1 COM10 COM11 COM12 COM13 COM14 COM15" info --port COM1
exit $((failures > 0))
