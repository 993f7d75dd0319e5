#!/usr/bin/env bash
# Times the command-line paths (shuffle, check, dump, export html, play and epub, save, import
# from text, and the start alone: --version) on generated books and prints one table: the median
# wall time of each command, its processor time and its peak memory.
#
#   bench/compare.sh [--sizes 350,1000,10000,30000] [--runs N] [--build DIR] [--jobs LIST] [CLI ...]
#
# CLI defaults to DIR/bin/ramifex-cli; name several (an older build, then this one) to see them
# side by side. Books come from DIR/bin/bench_bookfile --generate; the text to import is made
# here, about 400 bytes a paragraph with three link phrases of DIR/bin/phrases/eng.lst in each.
# --jobs picks some of: shuffle check dump html play epub save import version (default all).
# hyperfine is used when installed, else /usr/bin/time; peak memory always comes from
# /usr/bin/time -v. "cp+sync" is the yardstick for save: a copy of the same book followed by a
# sync of the copy.
set -euo pipefail

sizes=350,1000,10000,30000
runs=5
build=build
jobs="shuffle check dump html play epub save import version"
clis=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --jobs) jobs=${2//,/ }; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) clis+=("$1"); shift ;;
  esac
done
[ ${#clis[@]} -eq 0 ] && clis=("$build/bin/ramifex-cli")
generator="$build/bin/bench_bookfile"
phrases="$build/bin/phrases/eng.lst"
for program in "$generator" "${clis[@]}"; do
  [ -x "$program" ] || { echo "missing: $program (build it first)" >&2; exit 2; }
done
[ -f "$phrases" ] || { echo "missing: $phrases (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings and logs of the runs stay in the scratch folder.
export RAMIFEX_HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$RAMIFEX_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

have_hyperfine=0
command -v hyperfine >/dev/null && have_hyperfine=1

# seconds CMD: "wall cpu", the median wall time and the mean processor time (user + system) of
# `runs` runs of the shell command CMD; on a loaded machine the processor time says more.
seconds() {
  if [ $have_hyperfine -eq 1 ]; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/h.json" "$1" \
      >/dev/null 2>&1 || { echo "failed -"; return; }
    jq -r '.results[0] | "\(.median) \(.user + .system)"' "$work/h.json" |
      xargs printf '%.3f %.3f\n'
  else
    : >"$work/times"
    for ((r = 0; r < runs; r++)); do
      /usr/bin/time -f '%e %U %S' -o "$work/t" bash -c "$1" >/dev/null 2>&1 ||
        { echo "failed -"; return; }
      cat "$work/t" >>"$work/times"
    done
    sort -g "$work/times" | awk '{ w[NR] = $1; c += $2 + $3 }
      END { printf "%.3f %.3f\n", w[int((NR + 1) / 2)], c / NR }'
  fi
}

# peak_mb CMD: the peak resident memory of one run, in MB.
peak_mb() {
  /usr/bin/time -v -o "$work/v" bash -c "$1" >/dev/null 2>&1 || true
  awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$work/v"
}

header="command    paragraphs  book MB"
for ((c = 0; c < ${#clis[@]}; c++)); do
  header+=$(printf '  %8s %7s %7s' "wall$((c + 1)) s" "cpu s" "peak MB")
done
[ ${#clis[@]} -eq 2 ] && header+="  cpu 1/2  wall 1/2  peak 2/1"
echo "$header"

IFS=, read -r -a size_list <<<"$sizes"
for n in "${size_list[@]}"; do
  book="$work/book$n.rfx"
  "$generator" --generate "$n" "$book"
  mb=$(awk -v b="$(stat -c %s "$book")" 'BEGIN { printf "%.1f", b / 1048576 }')
  text="$work/text$n.txt"
  awk -v n="$n" 'BEGIN {
    ORS = "\r\n"
    for (p = 1; p <= n; p++) {
      print p
      print "The path is lost among the trees and the mist rises from the river. You hear a noise"
      print "behind you: an animal perhaps, or something worse. The lantern shakes and its light"
      print "does not reach beyond a few steps. The cold gets into your bones and you wonder if it"
      print "was wise to leave the village. If you want to go on, turn to " (p % n + 1) "."
      print "If you would rather go back, return to " ((p * 7) % n + 1) ", or hide behind the " \
        "rock and go to paragraph " ((p * 13) % n + 1) "."
    }
  }' >"$text"
  declare -A cmds=(
    # OUT is removed first: a book already there would be kept as its backup copy, work that
    # older builds do not do.
    [shuffle]="rm -f '$work'/out.rfx*; CLI shuffle '$book' -o '$work/out.rfx' --seed 7"
    [check]="CLI check '$book' >/dev/null || [ \$? -eq 1 ]"
    [dump]="CLI dump '$book' >/dev/null"
    [html]="CLI export html '$book' >/dev/null"
    [play]="CLI export play '$book' -o '$work/out.html'"
    [epub]="CLI export epub '$book' -o '$work/out.epub'"
    [save]="rm -f '$work'/out.rfx*; CLI save '$book' -o '$work/out.rfx'"
    [import]="rm -f '$work'/out.rfx* '$work'/links.txt; CLI import '$text' -o '$work/out.rfx' --phrases '$phrases' >/dev/null"
    [version]="CLI --version >/dev/null"
  )
  for name in $jobs; do
    [ -n "${cmds[$name]:-}" ] || { echo "unknown job: $name" >&2; exit 2; }
    row=$(printf '%-10s %10s %8s' "$name" "$n" "$mb")
    cpus=() walls=() peaks=()
    for cli in "${clis[@]}"; do
      cmd=${cmds[$name]//CLI/$cli}
      read -r wall cpu <<<"$(seconds "$cmd")"
      peak=$(peak_mb "$cmd")
      cpus+=("$cpu") walls+=("$wall") peaks+=("$peak")
      row+=$(printf '  %8s %7s %7s' "$wall" "$cpu" "$peak")
    done
    if [ ${#clis[@]} -eq 2 ]; then
      row+=$(awk -v a="${cpus[0]}" -v b="${cpus[1]}" -v c="${walls[0]}" -v d="${walls[1]}" \
        -v e="${peaks[1]}" -v f="${peaks[0]}" 'function r(x, y) {
          if (y > 0 && x != "failed") printf "  %7.2fx", x / y; else printf "  %8s", "-" }
        BEGIN { r(a, b); r(c, d); r(e, f) }')
    fi
    echo "$row"
  done
  if [[ " $jobs " == *" save "* ]]; then
    yard="cp '$book' '$work/copy.rfx' && sync '$work/copy.rfx'"
    read -r wall cpu <<<"$(seconds "$yard")"
    printf '%-10s %10s %8s  %8s %7s %7s\n' "cp+sync" "$n" "$mb" "$wall" "$cpu" "$(peak_mb "$yard")"
  fi
  unset cmds
done
echo "(wall: median of $runs runs; cpu: their mean user + system time; 1, 2... are the programs:"
for ((c = 0; c < ${#clis[@]}; c++)); do echo "  $((c + 1)): ${clis[$c]}"; done
echo ")"
