#!/bin/sh
# Builds the Debian package into a temporary folder and lets lintian judge it.
# lintian-check.sh CPACK BUILD_DIR; exit 77 (skipped) when lintian is not installed.
set -eu
cpack=$1
build=$2
if ! command -v lintian >/dev/null 2>&1; then
  echo "lintian is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  exit 1
fi
set -- "$tmp"/*.deb
echo "lintian $1"
lintian --fail-on error,warning --tag-display-limit 0 "$1"
