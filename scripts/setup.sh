#!/usr/bin/env bash
# Installs the Debian packages the build needs, but only those that are missing.
set -euo pipefail
packages=(g++ cmake make pkgconf zlib1g-dev libdeflate-dev qt6-base-dev libgl1-mesa-dev libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core clang libclang-rt-14-dev desktop-file-utils appstream python3-numpy xdotool imagemagick x11-apps python3 python3-dev pybind11-dev python3-pandas python3-pytest python3-distributed python3-dask)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
