#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and its sanitizers in a build tree of their own, then
# runs one target (or each in turn) for a given time over its seed corpus, and prints the
# figures: runs, speed, coverage, corpus size, findings.
#
#   fuzz/run.sh [--build-dir DIR] [--jobs N] [--keep-going] [--scratch] TARGET|all SECONDS
#
# New inputs go to DIR/corpus/TARGET (kept from run to run; the seeds in fuzz/corpus stay as
# they are; --scratch keeps them in a temporary folder instead, as the smoke test does), findings
# to DIR/findings/TARGET/, the whole log to DIR/logs/TARGET.log. A run stops
# at its first finding; with --keep-going it runs in libFuzzer's fork mode (one job at a time)
# and goes on past crashes, timeouts and memory limits, keeping each finding.
# FUZZ_TIMEOUT (seconds one input may take, default 60) and FUZZ_RSS_MB (default 3072) tune the
# limits. Exit 0 when nothing was found, 1 on a finding, 2 for usage, 77 when clang's libFuzzer
# is not installed (the smoke test is then skipped).
set -euo pipefail

src="$(cd "$(dirname "$0")/.." && pwd)"
build="$src/build-fuzz"
jobs=2
keep_going=()
scratch=0
usage() {
  echo "usage: fuzz/run.sh [--build-dir DIR] [--jobs N] [--keep-going] [--scratch] TARGET|all SECONDS" >&2
  echo "targets: ${all_targets[*]}" >&2
  exit 2
}
all_targets=(fuzz_bookfile fuzz_rtf fuzz_import fuzz_language fuzz_twee fuzz_pipeline
             fuzz_pipeline_pdf)

while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep-going) keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); shift ;;
    --scratch) scratch=1; shift ;;
    -h|--help) usage ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
target="$1"
seconds="$2"
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
if [ "$target" = all ]; then
  targets=("${all_targets[@]}")
else
  [[ " ${all_targets[*]} " == *" $target "* ]] || usage
  targets=("$target")
fi

# Longest input per target: the pipelines and the Twee reader take books long enough for one
# paragraph to hold tens of thousands of links.
max_len() {
  case "$1" in
    fuzz_twee|fuzz_pipeline|fuzz_pipeline_pdf) echo 262144 ;;
    *) echo 65536 ;;
  esac
}
corpus_name() { echo "${1#fuzz_}"; }

cxx="${FUZZ_CXX:-clang++}"
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' \
  > "$probe/probe.cpp"
if ! command -v "$cxx" >/dev/null 2>&1 ||
   ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz/run.sh: $cxx with libFuzzer is not installed; nothing run" >&2
  exit 77
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMIFEX_FUZZ=ON \
    -DRAMIFEX_BUILD_TESTS=OFF -DRAMIFEX_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
fi
if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$probe/build.log" 2>&1; then
  tail -40 "$probe/build.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
failed=0
summary=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  [ "$scratch" -eq 0 ] || work="$probe/corpus/$t"
  found="$build/findings/$t"
  log="$build/logs/$t.log"
  mkdir -p "$work" "$found" "$(dirname "$log")"
  touch "$probe/start"
  echo "== $t: ${seconds}s, -max_len=$(max_len "$t")"
  status=0
  # New inputs go to the first folder; the seeds are read from the second.
  (cd "$found" && "$build/bin/$t" "$work" "$src/fuzz/corpus/$(corpus_name "$t")" \
      -max_total_time="$seconds" -max_len="$(max_len "$t")" \
      -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb="${FUZZ_RSS_MB:-3072}" \
      -artifact_prefix="$found/" -print_final_stats=1 ${keep_going[@]+"${keep_going[@]}"}) \
      >"$log" 2>&1 || status=$?
  last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  [ -n "$runs" ] || runs="$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  [ -n "$speed" ] || [ -z "$runs" ] || speed=$((runs / seconds))
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")"
  files="$(find "$work" -type f | wc -l)"
  size="$(du -sk "$work" | cut -f1)"
  # What this run found: earlier findings stay in the folder but are not counted again.
  findings="$(find "$found" -type f -newer "$probe/start" ! -name 'slow-unit-*' | wc -l)"
  slow="$(find "$found" -type f -newer "$probe/start" -name 'slow-unit-*' | wc -l)"
  line="$t: ${runs:-?} runs, ${speed:-?} exec/s, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?} (new: $files files, ${size} KB), findings $findings, slow units $slow, exit $status"
  echo "$line"
  summary+=("$line")
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -E 'read-back failed|ERROR:|SUMMARY:|Test unit written' "$log" | sort | uniq -c |
      sort -rn | head -12 || true
    echo "   (log: $log)"
  fi
done
if [ ${#summary[@]} -gt 1 ]; then
  echo "== summary"
  printf '%s\n' "${summary[@]}"
fi
exit $failed
