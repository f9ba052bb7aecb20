#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; only what is missing.
set -euo pipefail
# python3-pil: resources/make_pictures.py, which draws the committed pictures again when they change.
pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libxml2-dev libcurl4-openssl-dev
      libsodium-dev libgtest-dev xvfb xauth imagemagick xdotool
      php-cli php-fpm nginx curl clang libclang-rt-dev python3-pil
      libx11-dev zlib1g-dev)
# Own X servers per GUI test program, a window manager for the look checks.
pkgs+=(openbox x11-utils)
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
