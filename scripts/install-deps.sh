#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Ramifex need.
# Quiet and quick when everything is already present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-multimedia-dev qt6-svg-dev
  libbenchmark-dev
  jq hyperfine
  xvfb xdotool
  pandoc libxml2-utils
  graphviz
  libhunspell-dev hunspell-it hunspell-en-us hunspell-es
  fonts-liberation2 qt6-translations-l10n
  appstream desktop-file-utils imagemagick
  libzip-dev epubcheck
  chromium chromium-driver python3-selenium
  libqpdf-dev qpdf poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q "${missing[@]}"
