#!/usr/bin/env bash
# Builds and runs the import benchmark (or with --history the history benchmark) in a release build
# of its own.
#
#   bench/run.sh [BUILD_DIR] [--history] [--rows N]...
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
bench=bench_import
if [ "${1:-}" = "--history" ]; then
  bench=bench_history
  shift
fi
cmake --build "$build" --target "$bench" -j4 >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
exec "$build/bin/$bench" "$@"
