#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are left alone; apt-get runs only when
# something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  clang clang-format libclang-rt-14-dev
  libsdl2-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev libsnappy-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev liblua5.4-dev
  xvfb xdotool x11-apps
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >&2
fi
