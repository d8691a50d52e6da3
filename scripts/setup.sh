#!/usr/bin/env bash
# Installs what building and testing FENK needs on Debian 12, when missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev
          libwxgtk3.2-dev libgtk-3-dev libxpm-dev libxi-dev libsleef-dev xvfb xauth x11-apps imagemagick clang
          libclang-rt-14-dev locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, for the test that numbers in files do not
# follow the process's numeric locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 not available: the locale test skips itself"
fi
