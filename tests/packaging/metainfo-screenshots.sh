#!/bin/sh
# Every screenshot the metainfo lists is a file of this repository, at the path its address names.
set -eu
root=$1
metainfo=$root/resources/desktop/io.github.ramifex.Ramifex.metainfo.xml
prefix=https://raw.githubusercontent.com/ramifex/ramifex/main/
count=0
for url in $(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "$metainfo"); do
  case "$url" in
  "$prefix"*) ;;
  *) echo "not an address of this repository: $url"; exit 1 ;;
  esac
  file=$root/${url#"$prefix"}
  if [ ! -s "$file" ]; then
    echo "missing screenshot: $file"
    exit 1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "the metainfo lists no screenshot"; exit 1; }
