# bash completion for quivelta: commands, subcommands, options, setting keys and --port values,
# among them the cleaners `quivelta ports` finds when the completion is asked for.

_quivelta_ports() {
    local program=$1
    printf '%s\n' USB COM{1..15}
    # Each row `ports` prints begins with what --port takes (a cleaner's device path, COMn);
    # a free cleaner is also named by its ESN.
    timeout 3 "$program" ports 2>/dev/null |
        awk 'NF { print $1 } $2 == "ESN" { sub(/,$/, "", $3); print "USB:" $3 }'
}

_quivelta() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]}
    COMPREPLY=()

    case $prev in
        --port)
            mapfile -t COMPREPLY < <(compgen -W "$(_quivelta_ports "$program" | sort -u)" -- "$cur")
            return ;;
        --record | --svg)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        --count | --interval | --wait) return ;;
    esac

    # The command words so far, options and their values left out.
    local words=() i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --port | --record | --count | --interval | --svg | --wait) ((i++)) ;;
            -*) ;;
            *) words+=("${COMP_WORDS[i]}") ;;
        esac
    done

    local candidates=""
    case "${words[*]}" in
        "")
            candidates="ports info settings clock display key live log service reboot"
            [[ $cur == -* ]] && candidates="--port --record --verbose --wait --help --version" ;;
        info) candidates="--json" ;;
        ports) candidates="--json --watch" ;;
        settings) candidates="show export import set" ;;
        "settings show") candidates="--json" ;;
        "settings export" | "settings export "*) candidates="--force"; [[ $cur != -* ]] && {
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return; } ;;
        "settings import" | "settings import "*) candidates="--yes"; [[ $cur != -* ]] && {
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return; } ;;
        "settings set"*)
            candidates="--yes esn= model= empty_freq= upper_freq= power_cal= temp_cal= hs_limit=
                        run_time= first_date="
            compopt -o nospace 2>/dev/null ;;
        clock) candidates="set" ;;
        display) candidates="--watch" ;;
        key) candidates="left right minus plus shift-left" ;;
        live) candidates="--count --interval --csv --svg" ;;
        log) candidates="save show clear" ;;
        "log save" | "log save "*) candidates="--force"; [[ $cur != -* ]] && {
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return; } ;;
        "log clear" | reboot) candidates="--yes" ;;
        service) candidates="enter exit run stop reset-defaults" ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
}

complete -F _quivelta quivelta
