#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not there yet; quiet when all are.
# Usage: scripts/deps.sh [package...]   (no arguments: what building and testing on Linux needs)
set -euo pipefail

packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
    packages=(g++ cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
              qt6-base-dev libcli11-dev nlohmann-json3-dev libudev-dev
              fonts-dejavu-core xvfb xauth imagemagick python3 ser2net dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
