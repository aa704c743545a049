#!/usr/bin/env bash
# Runs the release programs on real device stacks: boots Debian's kernel under QEMU (no KVM
# needed) with this machine's root file system shared read-only, and runs the rows of
# scripts/real-kernel/rows.sh as the guest's job: the simulator made a real HID device through
# the kernel's uhid (a real /dev/hidrawN and sysfs entry, served to Windows programs by Wine's
# HID stack) and a cleaner on a real 8250 UART.
# Each row prints one PASS or FAIL line; the stage fails when a row fails or the guest does not
# finish within its time limit.
#
# Uses the release preset's programs (build/release: quivelta, quivelta-sim, QuiveltaUSB) and
# the windows-release preset's (quivelta.exe, QuiveltaUSB.exe), building them when missing. The kernel package is downloaded (not installed) once and kept in
# build/real-kernel/ (QUIVELTA_KERNEL_CACHE moves it). Time limit of the guest:
# QUIVELTA_KERNEL_TIMEOUT seconds (1200); QUIVELTA_KERNEL_KEEP=1 keeps its folder (console, logs);
# QUIVELTA_KERNEL_ROWS="name ..." runs only those rows.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS

bash scripts/deps.sh qemu-system-x86 busybox-static udev python3 wine64 fonts-wine xvfb xauth \
    xdotool iproute2 ser2net
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

release=$repo/build/release
if [ ! -x "$release/cli/quivelta" ] || [ ! -x "$release/sim/program/quivelta-sim" ] ||
    [ ! -x "$release/qt/QuiveltaUSB" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(nproc)" --target quivelta quivelta-sim QuiveltaUSB
fi

windows=$repo/build/windows-release
if [ ! -f "$windows/cli/quivelta.exe" ] || [ ! -f "$windows/win32/QuiveltaUSB.exe" ]; then
    cmake --preset windows-release >/dev/null
    cmake --build --preset windows-release -j "$(nproc)" --target quivelta QuiveltaUSB
fi

# The kernel: Debian's current image package, unpacked only.
cache=${QUIVELTA_KERNEL_CACHE:-$repo/build/real-kernel}
mkdir -p "$cache"
image=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')
if [ -z "$image" ]; then
    apt-get update -qq
    image=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
fi
tree=$cache/$image
if [ ! -d "$tree/lib/modules" ]; then
    rm -rf "$tree" "$cache"/"$image"_*.deb
    (cd "$cache" && apt-get download "$image" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    deb=$(ls "$cache"/"$image"_*.deb)
    dpkg-deb -x "$deb" "$tree.new"
    mv "$tree.new" "$tree"
    rm -f "$deb"
fi
vmlinuz=$(ls "$tree"/boot/vmlinuz-*)
modules=$(ls -d "$tree"/lib/modules/*)

work=$(mktemp -d "${TMPDIR:-/tmp}/quivelta-real-kernel-XXXXXX")
[ -n "${QUIVELTA_KERNEL_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/initramfs/bin" "$work/initramfs/modules" "$work/out"

# The modules of the shares, the HID core and uhid, and netem for a delayed loopback, each after
# the modules it depends on.
declare -A loaded=() module_paths=()
order=()
while read -r path; do
    name=$(basename "$path" .ko)
    module_paths[${name//-/_}]=$path
done < <(find "$modules/kernel/drivers/virtio" "$modules/kernel/drivers/hid" \
    "$modules/kernel/net/9p" "$modules/kernel/net/sched" "$modules/kernel/fs" -name '*.ko')
add_module() {
    local name=${1//-/_} path dep
    [ -n "${loaded[$name]:-}" ] && return
    loaded[$name]=1
    path=${module_paths[$name]:-}
    [ -n "$path" ] || { echo "no module $1 in $image" >&2; exit 1; }
    for dep in $(tr '\0' '\n' <"$path" | sed -n 's/^depends=//p' | tr ',' ' '); do
        add_module "$dep"
    done
    cp "$path" "$work/initramfs/modules/"
    order+=("$(basename "$path")")
}
for m in virtio_pci 9pnet_virtio 9p hid uhid hid-generic sch_netem; do add_module "$m"; done
printf '%s\n' "${order[@]}" >"$work/initramfs/modules.order"

cp /bin/busybox "$work/initramfs/bin/busybox"
for applet in sh mount mkdir insmod cat echo sleep switch_root; do
    ln -s busybox "$work/initramfs/bin/$applet"
done
cp scripts/real-kernel/init "$work/initramfs/init"
echo "$repo/scripts/real-kernel/rows.sh" >"$work/initramfs/job"
(cd "$work/initramfs" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initramfs.cpio.gz"

# A Wine prefix made here once (wineboot takes minutes in the guest) with winebus serving
# hidraw devices (its SDL bus off); the guest copies it to its own /tmp.
prefix=$cache/wineprefix
if [ ! -f "$prefix/.ready" ]; then
    rm -rf "$prefix"
    (
        export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
        timeout 300 "$wine" wineboot -i >/dev/null 2>&1
        timeout 60 "$wine" reg add 'HKLM\System\CurrentControlSet\Services\WineBus' \
            /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null
        timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
            >/dev/null
        timeout 120 "$wineserver" -w
    )
    touch "$prefix/.ready"
fi
cp -a "$prefix" "$work/out/wineprefix"

cat >"$work/out/env" <<ENV
REPO='$repo'
RELEASE='$release'
WINDOWS='$windows'
WINE='$wine'
WINESERVER='$wineserver'
ROWS='${QUIVELTA_KERNEL_ROWS:-}'
ENV

# Guest ttyS1 and ttyS2 joined to each other through two UDP ports on the loopback.
a=$((20000 + RANDOM % 20000)) b=$((a + 1))
limit=${QUIVELTA_KERNEL_TIMEOUT:-1200}
echo "guest: $image, $(wc -l <"$work/initramfs/modules.order") modules; set up in $((SECONDS - started)) s"
boot=$SECONDS
status=0
timeout --kill-after=10 "$limit" qemu-system-x86_64 \
    -machine q35 -cpu qemu64 -m 3072 -smp 2 -nographic -no-reboot \
    -kernel "$vmlinuz" -initrd "$work/initramfs.cpio.gz" \
    -append "console=ttyS0 quiet panic=-1" \
    -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
    -fsdev local,id=results,path="$work/out",security_model=none,multidevs=remap \
    -device virtio-9p-pci,fsdev=results,mount_tag=results \
    -serial mon:stdio \
    -serial "udp:127.0.0.1:$a@127.0.0.1:$b" -serial "udp:127.0.0.1:$b@127.0.0.1:$a" \
    </dev/null >"$work/console.log" 2>&1 || status=$?

passed=0 failed=0
if [ -f "$work/out/rows" ]; then
    while read -r verdict name took; do
        echo "$verdict $name $took"
        case $verdict in PASS) passed=$((passed + 1)) ;; *) failed=$((failed + 1)) ;; esac
    done <"$work/out/rows"
fi
for log in "$work"/out/*.log; do
    [ -e "$log" ] || continue
    name=$(basename "$log" .log)
    if grep -q "^FAIL $name\b" "$work/out/rows" 2>/dev/null; then
        echo "--- $name:"
        sed 's/^/    /' "$log" | tail -n 40
    fi
done
if [ ! -f "$work/out/done" ]; then
    failed=$((failed + 1))
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "FAIL guest: did not finish within $limit s"
    else
        echo "FAIL guest: ended before its rows were done (exit $status)"
    fi
    echo "--- guest console (last lines):"
    tail -n 40 "$work/console.log" | sed 's/^/    /'
fi
echo "guest ran $((SECONDS - boot)) s; stage $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
