#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each; fails on the first crash or sanitizer report.
#   usage: scripts/fuzz.sh BUILD_DIR [SECONDS]
# The mutations follow a fixed seed (FUZZ_SEED, default 1) so that a test run repeats what was explored
# before it; longer exploratory runs pick their own seed (FUZZ_SEED=0 lets the fuzzer choose).
set -euo pipefail
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz" >&2
  exit 1
fi
for t in "${targets[@]}"; do
  # Only the executables: the build also leaves fuzz_*_autogen directories here.
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  # Inputs that once hung or crashed a target start every run (fuzz/corpus/<target>/).
  seeds="$(dirname "${BASH_SOURCE[0]}")/../fuzz/corpus/$name"
  if [ -d "$seeds" ]; then
    cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "fuzz: $name for ${seconds}s"
  log="$build/fuzz-$name.log"
  # Qt's debug log off: it slows the targets by a third and grows the log without end.
  if ! QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='*.debug=false' ASAN_OPTIONS=detect_leaks=1 \
      "$t" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -max_len=4096 -timeout=10 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $name failed (log: $log)" >&2
    exit 1
  fi
  tail -n 8 "$log"
done
