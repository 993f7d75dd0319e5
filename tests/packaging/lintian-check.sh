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
# The key sound goes through the desktop's small sound library: no media framework.
depends=$(dpkg-deb -f "$1" Depends)
case "$depends" in
*multimedia*)
  echo "lintian-check: the package depends on a media framework: $depends"
  exit 1
  ;;
esac
# Errors and warnings fail; so do the infos that tell of a build without Debian's hardening
# or of binaries stripped less than Debian strips them.
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$1" >"$tmp/lintian.log" 2>&1 ||
  status=$?
cat "$tmp/lintian.log"
tags='hardening-no-bindnow|hardening-no-fortify-functions|hardening-no-pie|binary-has-unneeded-section'
if grep -Eq "^[A-Z]: [^ ]+: ($tags)( |\$)" "$tmp/lintian.log"; then
  echo "lintian-check: the package lacks hardening or keeps unneeded sections (tags above)"
  exit 1
fi
exit "$status"
