#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; only what is missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libxml2-dev libcurl4-openssl-dev
      libsodium-dev libgif-dev libgtest-dev xvfb xauth x11-apps imagemagick xdotool
      php-cli php-fpm nginx curl clang libclang-rt-14-dev python3-pil
      libx11-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
