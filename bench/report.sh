#!/usr/bin/env bash
# Builds and runs the export benchmark in a release build of its own.
#
#   bench/report.sh [BUILD_DIR] [--rows N] [--pdf-rows N]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build="$1"
  shift
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGDESK_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_report -j4 >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
exec "$build/bin/bench_report" "$@"
