#!/usr/bin/env bash
# What a user waits for, on the real programs: logdesk-cli and logger-sim as processes, the window
# through bench_desk (the program's own window classes, offscreen). Release build of its own.
#
#   bench/desk.sh [BUILD_DIR]
#
# Environment: CPUS (taskset core list, default 2,3), REPEAT (runs of each measure, default 5),
# SIZES (History sizes, default "0 2000 10000"), CACHE (made-up History folders, kept between runs
# and between builds, default /tmp/logdesk-bench-history).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
cpus="${CPUS:-2,3}"
repeat="${REPEAT:-5}"
sizes="${SIZES:-0 2000 10000}"
cache="${CACHE:-/tmp/logdesk-bench-history}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGDESK_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_desk logdesk-cli logger-sim -j4 >/dev/null
bin="$build/bin"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export QT_LOGGING_RULES="*.debug=false"
work="$(mktemp -d)"
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
pin() { taskset -c "$cpus" "$@"; }

# Wall-clock seconds of a command, best and median of $repeat runs; its output is dropped.
timed() {
  local label="$1"; shift
  local t=()
  for _ in $(seq "$repeat"); do
    local s e
    s=$(date +%s.%N)
    pin "$@" >/dev/null 2>"$work/err" || { echo "$label: failed: $(tail -2 "$work/err")"; return; }
    e=$(date +%s.%N)
    t+=("$(echo "$e - $s" | bc)")
  done
  printf '%s\n' "${t[@]}" | sort -n | awk -v l="$label" '{a[NR]=$1} END {printf "%-48s best %.3f s  median %.3f s\n", l, a[1], a[int((NR+1)/2)]}'
}

# The number a bench_desk line gives first (seconds), best and median of $repeat runs.
measured() {
  local label="$1"; shift
  local t=()
  local line=""
  for _ in $(seq "$repeat"); do
    line=$(pin "$@" 2>"$work/err") || { echo "$label: failed: $(tail -2 "$work/err")"; return; }
    t+=("$(echo "$line" | awk '{print $2}')")
  done
  printf '%s\n' "${t[@]}" | sort -n | awk -v l="$label" -v last="$line" '{a[NR]=$1} END {printf "%-48s best %.3f s  median %.3f s   (%s)\n", l, a[1], a[int((NR+1)/2)], last}'
}

# A simulated logger as a process; sets port and volume.
start_sim() {
  local fifo="$work/sim-in-$#-$RANDOM"
  mkfifo "$fifo"
  "$bin/logger-sim" "$@" <"$fifo" >"$work/sim.out" 2>&1 &
  sims+=("$!")
  exec {simfd}>"$fifo"
  for _ in $(seq 200); do
    grep -q '^volume:' "$work/sim.out" 2>/dev/null && break
    sleep 0.05
  done
  port=$(awk '/^port:/ {print $2}' "$work/sim.out")
  volume=$(awk '/^volume:/ {print $2}' "$work/sim.out")
}

history_copy() {
  local n="$1"
  mkdir -p "$cache"
  if [ ! -d "$cache/$n" ]; then
    mkdir -p "$cache/$n.part"
    "$bin/bench_desk" make-history "$cache/$n.part" "$n"
    mv "$cache/$n.part" "$cache/$n"
  fi
  rm -rf "$work/H$n"
  cp -r "$cache/$n" "$work/H$n"
  echo "$work/H$n"
}

echo "# ${LABEL:-$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "?")}: $(date -u "+%Y-%m-%d %H:%M UTC"), cores $cpus, load $(cut -d" " -f1-3 /proc/loadavg), $repeat runs each, TZ=${TZ:-unset}"

start_sim --records 2000 --serial BENCHDL1
for n in $sizes; do
  h=$(history_copy "$n")
  # The first run meets the folder as copied; the runs measured meet it as a user does.
  pin "$bin/logdesk-cli" --port "$port" --volume "$volume" --history-dir "$h" download --save >/dev/null 2>&1 || true
  timed "cli download --save, 2,000 samples, History $n" \
    "$bin/logdesk-cli" --port "$port" --volume "$volume" --history-dir "$h" download --save
  measured "window download + save, 2,000 samples, History $n" "$bin/bench_desk" download "$h" "$port" "$volume"
  if [ "$n" != 0 ]; then
    timed "cli history list, History $n" "$bin/logdesk-cli" --history-dir "$h" history list
    measured "window History button, History $n" "$bin/bench_desk" history "$h"
  fi
  rm -rf "$h"
done

start_sim --records 60000 --serial BENCHDL2 --interval 30
timed "cli download, 60,000 samples, no save" "$bin/logdesk-cli" --port "$port" --volume "$volume" download

for samples in 1000000 4000000; do
  mkdir -p "$work/big$samples"
  "$bin/bench_desk" make-file "$work/big$samples/ID1_BIG1_$samples.d" "$samples"
  measured "window open, $samples samples" "$bin/bench_desk" open "$work/big$samples/ID1_BIG1_$samples.d"
  /usr/bin/time -v "$bin/bench_desk" open "$work/big$samples/ID1_BIG1_$samples.d" 2>"$work/time" >/dev/null || true
  printf '%-48s %s MB\n' "window open, $samples samples: max RSS (time -v)" \
    "$(awk -F: '/Maximum resident/ {printf "%.1f", $2/1024}' "$work/time")"
done

start_sim --records 1000000 --serial BENCHDL3 --interval 30
h="$work/Hbig"
mkdir -p "$h"
/usr/bin/time -v "$bin/bench_desk" download "$h" "$port" "$volume" 2>"$work/time" >"$work/line" || true
printf '%-48s %s MB   (%s)\n' "window download, 1,000,000 samples: max RSS" \
  "$(awk -F: '/Maximum resident/ {printf "%.1f", $2/1024}' "$work/time")" "$(cat "$work/line")"
