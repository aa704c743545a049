#!/usr/bin/env bash
# Builds and checks the packages that users install (scripts/package.sh makes them):
#   deb      built twice, the same bytes; lintian (no tag above pedantic); apt-get
#            install of the .deb; the programs pass hardening-check; the files it places
#            (desktop entry and AppStream metainfo validated, a manual page for every program,
#            the version); the installed QuiveltaUSB, on Qt's offscreen platform, runs its
#            start-up sequence over "USB" against the installed quivelta-sim; removal leaves
#            nothing behind.
#   windows  the zip and the installer built twice, the same bytes; in a new Wine prefix: the
#            NSIS installer run silently (/S) places the programs, the Start menu shortcut and
#            the Uninstall registry key, and leaves the user's PATH as it was; with /ADDTOPATH it
#            puts the install folder on the user's PATH once (quivelta then runs by name in a
#            new console), and never where it is already or where the PATH is too long for it;
#            the uninstaller run silently removes them again, and takes off the PATH exactly the
#            entry the installer added. The portable zip holds the programs, built with ASLR
#            and DEP.
# Usage: scripts/test-package.sh [deb|windows]...   (no argument: both)
# Runs as root or through sudo (it installs and removes the package).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$root/build/packages
version=$(sed -n 's/^project(QuiveltaUSB VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

fail() { echo "FAILED: $*" >&2; exit 1; }

# What a run starts or installs is ended or removed on the way out, whatever happens.
mkdir -p "$root/build"
run_dir=$(mktemp -d "$root/build/package-test.XXXXXX")
sim_pid="" installed="" wineserver=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq quivelta-usb \
        >/dev/null 2>&1
    [ -n "$wineserver" ] && WINEPREFIX=$run_dir/prefix "$wineserver" -k 2>/dev/null
    rm -rf "$run_dir"
}
trap cleanup EXIT

test_deb() {
    local start=$SECONDS
    bash scripts/deps.sh lintian devscripts desktop-file-utils appstream
    bash scripts/package.sh deb
    local deb=$out/quivelta-usb_${version}_amd64.deb
    [ -f "$deb" ] || fail "no $deb"

    echo "== reproducible"
    # Built again from nothing (ccache serves the compiles), the package is the same bytes.
    cp "$deb" "$run_dir/first.deb"
    rm -rf "$root/build/release"
    bash scripts/package.sh deb >"$run_dir/rebuild.log" 2>&1 || { cat "$run_dir/rebuild.log"; fail "rebuild"; }
    cmp -s "$deb" "$run_dir/first.deb" || fail "two builds of one commit give different .deb files"
    echo "   a second build gives the same .deb"

    echo "== lintian"
    # Any tag down to the informational ones fails the run; pedantic ones are printed.
    lintian --fail-on error,warning,info --display-level '>=pedantic' "$deb" \
        >"$run_dir/lintian.txt" 2>&1 \
        || { cat "$run_dir/lintian.txt"; fail "lintian reports tags"; }
    sed 's/^/   /' "$run_dir/lintian.txt"
    echo "   no lintian error, warning or informational tag"

    echo "== install"
    installed=yes
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" \
        >"$run_dir/apt.log" 2>&1 || { cat "$run_dir/apt.log"; fail "apt-get install"; }
    [ "$(dpkg-query -W -f='${Version}' quivelta-usb)" = "$version" ] || fail "package version"
    dpkg-query -L quivelta-usb | sort >"$run_dir/files"

    echo "== hardening"
    # Fortify source, stack protector, full RELRO with immediate binding, PIE. Control-flow
    # protection is left to the Debian releases whose dpkg-buildflags give it: it counts only
    # when every object linked in, the C library's start files among them, was built with it.
    local programs=(/usr/bin/QuiveltaUSB /usr/bin/quivelta /usr/bin/quivelta-sim)
    hardening-check --nocfprotection "${programs[@]}" >"$run_dir/hardening.txt" \
        || { cat "$run_dir/hardening.txt"; fail "hardening-check"; }
    echo "   hardening-check passes: ${programs[*]}"

    echo "== installed files"
    local expected=(
        /usr/bin/QuiveltaUSB
        /usr/bin/quivelta
        /usr/bin/quivelta-sim
        /usr/lib/udev/rules.d/60-quivelta-usb.rules
        /usr/share/applications/quiveltausb.desktop
        /usr/share/metainfo/com.quivelta.QuiveltaUSB.metainfo.xml
        /usr/share/doc/quivelta-usb/copyright
        /usr/share/bash-completion/completions/quivelta
        /usr/share/zsh/vendor-completions/_quivelta
        /usr/share/fish/vendor_completions.d/quivelta.fish
    )
    for size in 16 24 32 48 64 128 256; do
        expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/quiveltausb.png")
    done
    expected+=(/usr/share/icons/hicolor/scalable/apps/quiveltausb.svg)
    # Every program has its manual page.
    local program
    for program in $(grep '^/usr/bin/.' "$run_dir/files"); do
        expected+=("/usr/share/man/man1/$(basename "$program").1.gz")
    done
    local file
    for file in "${expected[@]}"; do
        grep -qx "$file" "$run_dir/files" && [ -s "$file" ] || fail "$file not installed"
    done
    echo "   ${#expected[@]} files in place"
    desktop-file-validate /usr/share/applications/quiveltausb.desktop || fail "desktop entry"
    appstreamcli validate --no-net /usr/share/metainfo/com.quivelta.QuiveltaUSB.metainfo.xml \
        | sed 's/^/   /' || fail "metainfo"
    # Software centres learn every program the package provides from the metainfo.
    for program in $(grep '^/usr/bin/.' "$run_dir/files"); do
        grep -q "<binary>$(basename "$program")</binary>" \
            /usr/share/metainfo/com.quivelta.QuiveltaUSB.metainfo.xml \
            || fail "metainfo does not list $(basename "$program")"
    done
    file /usr/share/icons/hicolor/256x256/apps/quiveltausb.png | grep -q '256 x 256' \
        || fail "256 px icon"
    for file in /usr/share/man/man1/QuiveltaUSB.1.gz /usr/share/man/man1/quivelta-sim.1.gz; do
        zcat "$file" | grep -q "QuiveltaUSB $version" || fail "version in $file"
    done
    [ "$(/usr/bin/quivelta-sim --version)" = "quivelta-sim $version" ] || fail "quivelta-sim --version"
    grep -q 'KERNELS=="0003:0B6A:A348.\*", TAG+="uaccess"' \
        /usr/lib/udev/rules.d/60-quivelta-usb.rules || fail "udev rule"

    echo "== installed QuiveltaUSB against the installed quivelta-sim over USB"
    # The start-up sequence after connecting (codes of its twelve steps), then the compact
    # layout's poll cycle: display, record count.
    local startup="01 20 07 24 05 0e 14 22 03 26 2d 29 28 1f"
    local trace=$run_dir/frames.txt
    QT_QPA_PLATFORM=offscreen /usr/bin/quivelta-sim --no-serial --trace "$trace" \
        -- /usr/bin/QuiveltaUSB >"$run_dir/sim.out" 2>&1 &
    sim_pid=$!
    local count=0
    for _ in $(seq 300); do
        count=$(wc -l <"$trace" 2>/dev/null || echo 0)
        [ "$count" -ge 14 ] && break
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
    local seen
    seen=$(head -14 "$trace" 2>/dev/null | awk '{printf "%s%s", (NR > 1 ? " " : ""), $1 " " $2}')
    if [ "$seen" != "$(printf 'usb %s ' $startup | sed 's/ $//')" ]; then
        cat "$run_dir/sim.out"
        fail "the simulator saw: ${seen:-nothing}"
    fi
    echo "   the simulator saw the start-up sequence: $startup"

    echo "== remove"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq quivelta-usb >"$run_dir/apt.log" 2>&1 \
        || { cat "$run_dir/apt.log"; fail "apt-get remove"; }
    installed=""
    dpkg-query -W -f='${Status}' quivelta-usb 2>/dev/null | grep -q ' installed$' \
        && fail "still installed"
    # What is left may only be folders that other packages share.
    while read -r file; do
        [ -e "$file" ] || continue
        [ -d "$file" ] && dpkg-query -S "$file" >/dev/null 2>&1 && continue
        fail "$file left behind"
    done <"$run_dir/files"
    echo "   nothing left of $(wc -l <"$run_dir/files") paths"
    # Its maintainer scripts keep a record in dpkg's database until it is purged.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq quivelta-usb >"$run_dir/apt.log" 2>&1 \
        || { cat "$run_dir/apt.log"; fail "apt-get purge"; }
    case "$(dpkg-query -W -f='${Status}' quivelta-usb 2>/dev/null || true)" in
        "" | *not-installed) ;;
        *) fail "dpkg still knows quivelta-usb after purge" ;;
    esac
    echo "== Debian package checked in $((SECONDS - start)) s"
}

test_windows() {
    local start=$SECONDS
    bash scripts/deps.sh wine64 unzip
    bash scripts/package.sh windows
    local setup=$out/QuiveltaUSB-${version}-setup.exe zip=$out/QuiveltaUSB-${version}-win64.zip
    [ -f "$setup" ] || fail "no $setup"
    [ -f "$zip" ] || fail "no $zip"

    echo "== reproducible"
    # Built again from nothing (ccache serves the compiles), the zip and the installer are the
    # same bytes.
    cp "$zip" "$run_dir/first.zip"
    cp "$setup" "$run_dir/first-setup.exe"
    rm -rf "$root/build/windows-release"
    bash scripts/package.sh windows >"$run_dir/rebuild.log" 2>&1 || { cat "$run_dir/rebuild.log"; fail "rebuild"; }
    cmp -s "$zip" "$run_dir/first.zip" || fail "two builds of one commit give different zip files"
    cmp -s "$setup" "$run_dir/first-setup.exe" || fail "two builds of one commit give different installers"
    echo "   a second build gives the same zip and the same installer"

    echo "== portable zip"
    # Every program the Windows build made, and nothing else.
    local programs built
    programs=$(unzip -Z1 "$zip" | sed -n 's|^[^/]*/\([^/]*\)$|\1|p' | sort)
    built=$(find "$root/build/windows-release" -name '*.exe' -not -path '*/CMakeFiles/*' \
        -printf '%f\n' | sort)
    [ -n "$built" ] && [ "$programs" = "$built" ] \
        || fail "the zip holds '$(echo $programs)', the build made '$(echo $built)'"
    echo "   holds: $(echo $programs)"
    # Hardened: ASLR with a 64-bit address space, and DEP.
    local exe flag
    local headers
    for exe in $programs; do
        unzip -p "$zip" "*/$exe" >"$run_dir/$exe"
        # Read whole first: grep -q would stop reading and fail the pipe under pipefail.
        headers=$(x86_64-w64-mingw32-objdump -p "$run_dir/$exe")
        for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
            grep -qw "$flag" <<<"$headers" || fail "$exe is not built with $flag"
        done
    done
    echo "   every program with DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT"

    echo "== installer under Wine"
    local wine=/usr/lib/wine/wine64
    wineserver=/usr/lib/wine/wineserver64
    [ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
    # A new prefix: nothing of an earlier run is there.
    export WINEPREFIX=$run_dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    timeout 300 "$wine" wineboot -i >/dev/null 2>&1
    timeout 120 "$wineserver" -w

    local dir="$WINEPREFIX/drive_c/Program Files/QuiveltaUSB"
    local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QuiveltaUSB"
    local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuiveltaUSB'
    local folder='C:\Program Files\QuiveltaUSB'
    cp "$setup" "$run_dir/setup.exe"
    wine_install() {
        timeout 300 "$wine" "$run_dir/setup.exe" /S "$@" || fail "the installer $* failed"
        timeout 120 "$wineserver" -w
    }
    wine_uninstall() {
        # The uninstaller copies itself to a temporary folder and runs from there: wait for Wine.
        timeout 300 "$wine" "$folder\\Uninstall.exe" /S || fail "the uninstaller failed"
        timeout 120 "$wineserver" -w
    }
    # The user's PATH as "<type> <text>", nothing when there is none; set_user_path "" removes it.
    user_path() {
        timeout 60 "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' \
            | sed -n 's/^ *Path  *\(REG_[A-Z_]*\)  *\(.*\)$/\1 \2/Ip' || true
    }
    set_user_path() {
        if [ -n "$1" ]; then
            timeout 60 "$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$1" /f \
                >/dev/null 2>&1 || fail "could not set the user's PATH"
        else
            timeout 60 "$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
        fi
        [ "$(user_path)" = "${1:+REG_EXPAND_SZ $1}" ] || fail "the user's PATH is not '$1' after setting it"
    }
    # quivelta's answer to --version, found by name through PATH in a new console that runs in
    # a folder without it.
    by_name() {
        timeout 120 "$wine" cmd /c 'cd /d C:\ && quivelta --version' 2>"$run_dir/by_name.err" \
            | tr -d '\r' || true
    }

    # The user's PATH holds an entry of their own, with a variable for Windows to expand.
    local preset='C:\Tools;%SystemRoot%\x'
    set_user_path "$preset"
    wine_install
    for exe in $programs; do
        cmp "$dir/$exe" <(unzip -p "$zip" "*/$exe") || fail "$exe not installed"
    done
    # The version resource carries the project's version.
    strings -el "$dir/QuiveltaUSB.exe" | grep -qx "$version.0.0" || fail "version resource"
    [ -f "$dir/Uninstall.exe" ] || fail "no uninstaller"
    [ -f "$menu/QuiveltaUSB.lnk" ] || fail "no Start menu shortcut"
    timeout 60 "$wine" reg query "$key" >"$run_dir/key.txt" 2>/dev/null || fail "no Uninstall key"
    tr -d '\r' <"$run_dir/key.txt" | sed 's/^/   /'
    local name value
    for name in DisplayName DisplayVersion Publisher UninstallString; do
        value=$(tr -d '\r' <"$run_dir/key.txt" | sed -n "s/^ *$name *REG_SZ *//p")
        [ -n "$value" ] || fail "Uninstall key without $name"
    done
    tr -d '\r' <"$run_dir/key.txt" | grep -q "DisplayVersion *REG_SZ *$version\$" \
        || fail "DisplayVersion is not $version"
    tr -d '\r' <"$run_dir/key.txt" | grep -qi 'UninstallString *REG_SZ *"C:\\Program Files\\QuiveltaUSB\\Uninstall.exe"' \
        || fail "UninstallString"
    echo "   installed: $(ls "$dir" | tr '\n' ' ')"
    [ "$(user_path)" = "REG_EXPAND_SZ $preset" ] \
        || fail "an install without /ADDTOPATH changed the user's PATH to: $(user_path)"
    [ "$(by_name)" != "quivelta $version" ] || fail "quivelta runs by name without /ADDTOPATH"
    echo "   the user's PATH left as it was"

    echo "== installer with /ADDTOPATH under Wine"
    # Installed twice (the second install removes the first): the folder is on the PATH once.
    local round
    for round in first second; do
        wine_install /ADDTOPATH
        [ "$(user_path)" = "REG_EXPAND_SZ $preset;$folder" ] \
            || fail "after the $round install with /ADDTOPATH the user's PATH is: $(user_path)"
    done
    local answer
    answer=$(by_name)
    [ "$answer" = "quivelta $version" ] \
        || fail "quivelta by name answers $(printf %q "$answer"), $(cat "$run_dir/by_name.err")"
    echo "   the user's PATH: $preset;$folder; quivelta runs by name in a new console"

    echo "== uninstaller under Wine"
    wine_uninstall
    [ ! -e "$dir" ] || fail "left behind: $(ls "$dir")"
    [ ! -e "$menu" ] || fail "Start menu folder left behind"
    timeout 60 "$wine" reg query "$key" >/dev/null 2>&1 && fail "Uninstall key left behind"
    [ "$(user_path)" = "REG_EXPAND_SZ $preset" ] \
        || fail "after uninstalling, the user's PATH is: $(user_path)"
    echo "   programs, shortcut, Uninstall key and the PATH entry removed"

    echo "== PATH cases under Wine"
    # Each: the user's PATH before, the PATH after an install with /ADDTOPATH; the uninstaller
    # gives back the PATH before. None at all; one that ends in ';'; the folder there already
    # (in other letter case; the user's own, so it stays); two that stay untouched as the
    # installer cannot rewrite them without cutting them (1024 characters at most, the folder
    # added or not).
    local fits='C:\Tools' long
    while [ ${#fits} -lt 1000 ]; do fits+=';C:\Tools\more'; done
    long="$fits;C:\Tools\more;C:\Tools\more;C:\Tools\more;C:\Tools\more;C:\Tools\more;C:\Tools"
    local cases=(
        "" "$folder"
        'C:\Tools;' "C:\\Tools;$folder;"
        'C:\Tools;c:\program files\quiveltausb' 'C:\Tools;c:\program files\quiveltausb'
        "$fits" "$fits"
        "$long" "$long"
    )
    local i before after
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
        before=${cases[i]} after=${cases[i + 1]}
        set_user_path "$before"
        wine_install /ADDTOPATH
        [ "$(user_path)" = "REG_EXPAND_SZ $after" ] \
            || fail "install with the PATH '${before:0:60}': the PATH is '$(user_path | cut -c1-80)'"
        wine_uninstall
        [ "$(user_path)" = "${before:+REG_EXPAND_SZ $before}" ] \
            || fail "uninstall with the PATH '${before:0:60}': the PATH is '$(user_path | cut -c1-80)'"
        echo "   PATH of ${#before} characters '${before:0:24}': ${#after} after the install, as it was after the uninstall"
    done
    echo "== Windows installer checked in $((SECONDS - start)) s"
}

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(deb windows)
for kind in "${kinds[@]}"; do
    case "$kind" in
        deb) test_deb ;;
        windows) test_windows ;;
        *) echo "test-package.sh: unknown package kind $kind (deb or windows)" >&2; exit 2 ;;
    esac
done
