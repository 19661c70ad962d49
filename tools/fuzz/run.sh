#!/usr/bin/env bash
# Coverage-guided fuzzing of the fuzz targets of tests/fuzz (not part of CI).
#
#   tools/fuzz/run.sh MINUTES [TARGET...]
#
# Builds build-fuzz/ with clang and SR_LIBFUZZER (every library instrumented
# for coverage, AddressSanitizer and UndefinedBehaviorSanitizer), then runs
# each target (all of them when none is named) for MINUTES from a fresh copy
# of its seeds tests/fuzz/seeds/<target>/.  A crash does not end a target's
# run: libFuzzer runs in fork mode and goes on (-fork=1 -ignore_crashes=1),
# so every target gets its full time and every finding is kept.
#
# Per target, under build-fuzz/fuzz/<target>/: corpus/ (the seeds and what
# the run added), crashes/ (crash-*, timeout-*, oom-*, leak-* inputs), log.txt
# (libFuzzer's output), seeds.txt and final.txt (one run of the seeds and of
# the corpus at the end) and findings.txt (each finding replayed: its stack).
# At the end one line per target: the edges the seeds cover, the edges
# covered at the end, and the number of findings, each finding with the
# first lines of its report.
#
#   FUZZ_JOBS=N     targets run at once (default 6)
#   FUZZ_BUILD=DIR  build folder (default build-fuzz)
#   FUZZ_FLAGS=...  more libFuzzer flags for every target
#
# To shrink a finding before it goes into the seeds:
#   build-fuzz/tests/fuzz/TARGET -minimize_crash=1 -max_total_time=60 \
#       -exact_artifact_path=OUT build-fuzz/fuzz/TARGET/crashes/crash-...
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 1 ] || usage
minutes=$1
shift
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || usage
jobs=${FUZZ_JOBS:-6}
build=${FUZZ_BUILD:-build-fuzz}
extra_flags=(${FUZZ_FLAGS:-})

all_targets=()
for f in tests/fuzz/*_fuzz.cpp; do
  all_targets+=("$(basename "$f" .cpp)")
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [ -f "tests/fuzz/$t.cpp" ] || { echo "no fuzz target $t (tests/fuzz/$t.cpp)" >&2; exit 2; }
done

scripts/deps.sh --fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSR_LIBFUZZER=ON -DSR_BUILD_DATA=OFF >/dev/null
cmake --build "$build" -j 8 --target "${targets[@]}"

# As the CTest runs have it: the window tests' platform, the source folder.
export QT_QPA_PLATFORM=offscreen SR_SOURCE_DIR="$root" SR_BIN_DIR="$root/$build/bin"
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The edges a corpus covers, from libFuzzer's report of one run of it
# ("INITED cov: N").
edges() {
  grep -o 'INITED cov: [0-9]*' "$1" | tail -n 1 | cut -d' ' -f3
}

fuzz_one() {
  local t=$1 bin="$root/$build/tests/fuzz/$1" dir="$root/$build/fuzz/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -r "tests/fuzz/seeds/$t/." "$dir/corpus/"
  # The seeds alone, run once, for the edges they cover.
  "$bin" -runs=0 "$dir/corpus" >"$dir/seeds.txt" 2>&1 || true
  "$bin" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((minutes * 60)) -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/" "${extra_flags[@]}" "$dir/corpus" >"$dir/log.txt" 2>&1 || true
  # The corpus at the end, run once in the same way (the figure fork mode
  # prints counts the seeds' features as edges, so it is not used).
  "$bin" -runs=0 "$dir/corpus" >"$dir/final.txt" 2>&1 || true
  # Each finding replayed once for its report; findings.tsv keys each by
  # what failed and the first frame in the project's code.
  : >"$dir/findings.txt"
  : >"$dir/findings.tsv"
  local c report kind frame
  for c in "$dir"/crashes/*; do
    [ -f "$c" ] || continue
    report=$(timeout 120 "$bin" -timeout=30 "$c" 2>&1 || true)
    kind=$(grep -m1 -E '^SUMMARY: ' <<<"$report" | sed -E 's/^SUMMARY: //; s/ (\/|in |[^ ]+:[0-9]).*//' || true)
    frame=$(grep -E '^ +#[0-9]+ 0x[0-9a-f]+ in .* '"$root"'/' <<<"$report" | grep -v -E 'libFuzzer|/driver.cpp' |
      head -n 1 | sed -E 's/^ +#[0-9]+ 0x[0-9a-f]+ in //; s| '"$root"'/| |' || true)
    printf '%s\t%s at %s\n' "$(basename "$c")" "${kind:-no report}" "${frame:-?}" >>"$dir/findings.tsv"
    {
      echo "=== $(basename "$c") ($(stat -c %s "$c") bytes)"
      grep -E '^(==[0-9]+==|SUMMARY| +#[0-9]+ |.*runtime error)' <<<"$report" | head -n 40 || true
    } >>"$dir/findings.txt"
  done
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $t for $minutes min"
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

echo
printf '%-22s %12s %12s %9s\n' target "seeds edges" "final edges" findings
for t in "${targets[@]}"; do
  dir="$build/fuzz/$t"
  n=$(find "$dir/crashes" -type f | wc -l)
  printf '%-22s %12s %12s %9s\n' "$t" "$(edges "$dir/seeds.txt")" "$(edges "$dir/final.txt")" "$n"
done
for t in "${targets[@]}"; do
  dir="$build/fuzz/$t"
  [ -s "$dir/findings.tsv" ] || continue
  echo
  echo "--- $t: findings in $dir/crashes (reports in $dir/findings.txt)"
  # One line per kind of finding: how many inputs, what failed, one input.
  sort -t $'\t' -k2 "$dir/findings.tsv" | awk -F '\t' '
    $2 != key { if (n) printf "  %3d x %s  (e.g. %s)\n", n, key, first; key = $2; first = $1; n = 0 }
    { n++ }
    END { if (n) printf "  %3d x %s  (e.g. %s)\n", n, key, first }'
done
