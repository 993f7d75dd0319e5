#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Ramifex need.
# Quiet and quick when everything is already present; uses sudo when not run as root.
set -euo pipefail

# What building and running the programs needs; `--tests` adds the test and benchmark tools
# (readers of every output, a virtual display with the accessibility bus, the fuzzing compiler).
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-svg-dev libcanberra-dev
  graphviz
  libhunspell-dev hunspell-it hunspell-en-us hunspell-en-gb hunspell-es
  fonts-liberation2 qt6-translations-l10n
  libzip-dev zlib1g-dev
)
with_tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=1 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done
if [ "$with_tests" -eq 1 ]; then
  packages+=(
    libbenchmark-dev
    jq hyperfine
    xvfb xdotool
    dbus-daemon at-spi2-core python3-pyatspi
    pandoc libxml2-utils
    appstream desktop-file-utils imagemagick
    epubcheck
    chromium chromium-driver python3-selenium
    libqpdf-dev qpdf poppler-utils
    lintian
    clang libclang-rt-dev
  )
  # Twee is checked against extwee, an npm package; NodeSource's nodejs brings its own npm.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  else
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q "${missing[@]}"
fi

# extwee goes into the build tree (BUILD_DIR, default build/node), never into the system, at the
# version and with the checksums pinned in tests/support/extwee. A failed download only skips its test.
node_dir="${BUILD_DIR:-build}/node"
if [ "$with_tests" -eq 1 ] && [ ! -x "$node_dir/node_modules/.bin/extwee" ] && command -v npm >/dev/null 2>&1; then
  echo "Installing extwee into $node_dir"
  mkdir -p "$node_dir"
  cp "$(dirname "$0")/../tests/support/extwee/package.json" \
     "$(dirname "$0")/../tests/support/extwee/package-lock.json" "$node_dir/"
  npm ci --prefix "$node_dir" --no-audit --no-fund --silent --ignore-scripts ||
    echo "extwee could not be installed; the Twee reader test will be skipped"
fi
