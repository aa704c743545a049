# fish completion for quivelta: commands, subcommands, options, setting keys and --port values,
# among them the cleaners `quivelta ports` finds when the completion is asked for.

function __quivelta_ports
    printf '%s\n' USB COM(seq 15)
    # Each row `ports` prints begins with what --port takes (a cleaner's device path, COMn);
    # a free cleaner is also named by its ESN.
    timeout 3 quivelta ports 2>/dev/null | awk 'NF { print $1 } $2 == "ESN" { sub(/,$/, "", $3); print "USB:" $3 }'
end

set -l commands ports info settings clock display key live log service reboot
complete -c quivelta -f
complete -c quivelta -l port -x -a '(__quivelta_ports | sort -u)' -d 'the link'
complete -c quivelta -l record -r -F -d 'write the activity log lines to a new file'
complete -c quivelta -l verbose -d 'a trace line per exchange on standard error'
complete -c quivelta -l wait -x -d 'wait up to SECONDS for the cleaner to appear'
complete -c quivelta -l help -d 'print the help and end'
complete -c quivelta -l version -d 'print the version and end'

complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a ports -d 'the link choices'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a info -d 'identity and record count'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a settings -d 'the nine settings'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a clock -d 'the cleaner clock'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a display -d 'the display lines'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a key -d 'press a key'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a live -d 'the six live values'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a log -d 'the cycle log'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a service -d 'service mode, run, stop'
complete -c quivelta -n "not __fish_seen_subcommand_from $commands" -a reboot -d 'reboot the controller'

complete -c quivelta -n "__fish_seen_subcommand_from info ports" -l json -d 'as JSON'
complete -c quivelta -n "__fish_seen_subcommand_from ports" -l watch -d 'then each cleaner plugged in or pulled out'
complete -c quivelta -n "__fish_seen_subcommand_from settings; and not __fish_seen_subcommand_from show export import set" -a 'show export import set'
complete -c quivelta -n "__fish_seen_subcommand_from show" -l json -d 'as a settings file'
complete -c quivelta -n "__fish_seen_subcommand_from export import save" -F
complete -c quivelta -n "__fish_seen_subcommand_from export save" -l force -d 'replace the file'
complete -c quivelta -n "__fish_seen_subcommand_from import set clear reboot" -l yes -d 'do not ask'
complete -c quivelta -n "__fish_seen_subcommand_from settings; and __fish_seen_subcommand_from set" -a 'esn= model= empty_freq= upper_freq= power_cal= temp_cal= hs_limit= run_time= first_date='
complete -c quivelta -n "__fish_seen_subcommand_from clock; and not __fish_seen_subcommand_from set" -a set
complete -c quivelta -n "__fish_seen_subcommand_from display" -l watch -d 'redraw until interrupted'
complete -c quivelta -n "__fish_seen_subcommand_from key" -a 'left right minus plus shift-left'
complete -c quivelta -n "__fish_seen_subcommand_from live" -l count -x -d 'rows to print'
complete -c quivelta -n "__fish_seen_subcommand_from live" -l interval -x -d 'milliseconds between rows'
complete -c quivelta -n "__fish_seen_subcommand_from live" -l csv -d 'comma-separated values'
complete -c quivelta -n "__fish_seen_subcommand_from live" -l svg -r -F -d 'the chart of the values to a new file'
complete -c quivelta -n "__fish_seen_subcommand_from log; and not __fish_seen_subcommand_from save show clear" -a 'save show clear'
complete -c quivelta -n "__fish_seen_subcommand_from service" -a 'enter exit run stop reset-defaults'
