#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Huedial needs,
# the Windows cross build and Wine included.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed once, only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libcurl4-openssl-dev rapidjson-dev libfmt-dev
  libcairo2-dev libpng-dev libx11-dev libxrandr-dev libfontconfig-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 xvfb xdotool zenity x11-utils xdg-utils libgtk-3-dev
  opencolorio-tools ffmpeg time
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 googletest
  # The Windows libcurl is built from Debian's curl source package
  # (scripts/build-windows-curl.sh): dpkg-source, and the archive's keyring.
  dpkg-dev debian-archive-keyring
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
