#!/usr/bin/env bash
# What a user waits for, on the real programs: logdesk-cli and logger-sim as processes, the window
# through bench_desk (the program's own MainWindow, offscreen for times, under Xvfb for memory).
# Two builds side by side in one run: the one measured and, when given, the one to compare with.
#
#   bench/desk.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
#
# BUILD_DIR defaults to a Release build of its own in build-bench/. BEFORE_BUILD_DIR is a build of
# an earlier commit with bench/bench_desk.cpp and its CMake lines copied in (targets bench_desk,
# logdesk-cli, logger-sim, logdesk).
# Environment: CPUS (taskset core list, default 2,3), REPEAT (runs of each measure, default 5),
# REPEAT_BEFORE (the same for the earlier build, default REPEAT), SIZES (History sizes, default
# "0 2000 10000"), CACHE (made-up History folders, kept between runs, default
# /tmp/logdesk-bench-history2), BIG (samples of the files opened, default "1000000 4000000"; empty
# for none), DLBIG (samples of the big downloads whose memory is measured, default "1000000 4000000").
# The big downloads are also made by the program itself under Xvfb, its Download button pressed with
# xdotool, and its maximum resident size taken when the box at the end shows.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
after="${1:-$root/build-bench}"
before="${2:-}"
cpus="${CPUS:-2,3}"
repeat="${REPEAT:-5}"
repeat_before="${REPEAT_BEFORE:-$repeat}"
sizes="${SIZES:-0 2000 10000}"
cache="${CACHE:-/tmp/logdesk-bench-history2}"
big="${BIG-1000000 4000000}"
dlbig="${DLBIG-1000000 4000000}"

if [ ! -f "$after/build.ninja" ]; then
  cmake -S "$root" -B "$after" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOGDESK_TESTS=OFF >/dev/null
fi
cmake --build "$after" --target bench_desk logdesk-cli logger-sim logdesk -j3 >/dev/null
builds=("after:$after")
if [ -n "$before" ]; then
  cmake --build "$before" --target bench_desk logdesk-cli logger-sim logdesk -j3 >/dev/null
  builds=("before:$before" "after:$after")
fi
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
runs_of() { if [ "$1" = before ]; then echo "$repeat_before"; else echo "$repeat"; fi; }

# Wall-clock seconds of a command, best and median of n runs; its output is dropped.
timed() {
  local label="$1" n="$2"; shift 2
  local t=()
  for _ in $(seq "$n"); do
    local s e
    s=$(date +%s.%N)
    pin "$@" >/dev/null 2>"$work/err" || { echo "$label: failed: $(tail -2 "$work/err")"; return; }
    e=$(date +%s.%N)
    t+=("$(echo "$e - $s" | bc)")
  done
  printf '%s\n' "${t[@]}" | sort -n | awk -v l="$label" '{a[NR]=$1} END {printf "%-58s best %7.3f s  median %7.3f s\n", l, a[1], a[int((NR+1)/2)]}'
}

# The number a bench_desk line gives first (seconds), best and median of n runs.
measured() {
  local label="$1" n="$2"; shift 2
  local t=()
  local line=""
  for _ in $(seq "$n"); do
    line=$(pin "$@" 2>"$work/err") || { echo "$label: failed: $(tail -2 "$work/err")"; return; }
    t+=("$(echo "$line" | awk '{print $2}')")
  done
  printf '%s\n' "${t[@]}" | sort -n | awk -v l="$label" -v last="$line" '{a[NR]=$1} END {printf "%-58s best %7.3f s  median %7.3f s   (%s)\n", l, a[1], a[int((NR+1)/2)], last}'
}

# Maximum resident size of a command under Xvfb (the xcb platform, as a user's desktop runs it).
rss() {
  local label="$1"; shift
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/time -v "$@" 2>"$work/time" >"$work/line" || true
  printf '%-58s %7.1f MB   (%s)\n' "$label" "$(awk -F: '/Maximum resident/ {printf "%.1f", $2/1024}' "$work/time")" \
    "$(head -c 100 "$work/line")"
}

# The program itself under Xvfb: connected to the logger, Download pressed, ended once the box at the
# end of the download shows; its maximum resident size.
program_download_rss() {
  local label="$1" bin="$2"
  local home="$work/home-dl-$RANDOM"
  mkdir -p "$home"
  cat >"$work/press.sh" <<'SCRIPT'
#!/usr/bin/env bash
# $1 time's output, $2 program, $3 port, $4 volume
/usr/bin/time -v -o "$1" "$2" --port "$3" --volume "$4" >/dev/null 2>&1 &
pid=$!
win=$(timeout 30 xdotool search --sync --name '^Tempora V' | head -1)
sleep 3   # the logger's settings read, Download enabled
xdotool mousemove --window "$win" 205 70 click 1
timeout 300 xdotool search --sync --name '^Tempora$' >/dev/null
kill -TERM $(pgrep -P "$pid") 2>/dev/null
wait "$pid"
SCRIPT
  chmod +x "$work/press.sh"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$work/press.sh" "$work/time" "$bin/logdesk" "$port" "$volume" || true
  # A build folder runs the program portable: its History is bin/History.
  printf '%-58s %7.1f MB   (newest in its History: %s)\n' "$label" \
    "$(awk -F: '/Maximum resident/ {printf "%.1f", $2/1024}' "$work/time")" \
    "$(ls -t "$bin/History" 2>/dev/null | grep -m1 '\.d$' || echo none)"
  # Out of the History again, so later runs of the program do not list and check it.
  rm -f "$bin/History/"ID*_BIGDL[0-9]*_*.d
}

# A simulated logger as a process (from the build measured); sets port and volume.
start_sim() {
  local fifo="$work/sim-in-$RANDOM"
  mkfifo "$fifo"
  "$after/bin/logger-sim" "$@" <"$fifo" >"$work/sim.out" 2>&1 &
  sims+=("$!")
  exec {simfd}>"$fifo"
  for _ in $(seq 200); do
    grep -q '^volume:' "$work/sim.out" 2>/dev/null && break
    sleep 0.05
  done
  port=$(awk '/^port:/ {print $2}' "$work/sim.out")
  volume=$(awk '/^volume:/ {print $2}' "$work/sim.out")
}

# Made-up History folders: N downloads of 2,000 samples of their own loggers; 10,000 are the 2,000
# five times under other names.
make_cache() {
  local n="$1"
  mkdir -p "$cache"
  [ -d "$cache/$n" ] && return
  rm -rf "$cache/$n.part"
  mkdir -p "$cache/$n.part"
  if [ "$n" -le 2000 ]; then
    [ "$n" -gt 0 ] && "$after/bin/bench_desk" make-history "$cache/$n.part" "$n"
  else
    make_cache 2000
    cp -p "$cache/2000/"*.d "$cache/$n.part/"
    for c in $(seq $((n / 2000 - 1))); do
      for f in "$cache/2000/"*.d; do cp -p "$f" "$cache/$n.part/$(basename "$f" .d)-c$c.d"; done
    done
  fi
  rm -f "$cache/$n.part/.logdesk-index"*
  mv "$cache/$n.part" "$cache/$n"
}

# A fresh copy of a History folder, left still for a few seconds as a user's folder is (files
# changed within the last three seconds are always read again).
history_copy() {
  local n="$1" dest="$2"
  make_cache "$n"
  rm -rf "$dest"
  cp -r "$cache/$n" "$dest"
  sleep 4
}

echo "# ${LABEL:-$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "?")}: $(date -u "+%Y-%m-%d %H:%M UTC"), cores $cpus, load $(cut -d" " -f1-3 /proc/loadavg), runs $repeat (before: $repeat_before), TZ=${TZ:-unset}"

# The floor of every command-line figure: the tool started and ended, nothing done.
for b in "${builds[@]}"; do
  name="${b%%:*}"; bin="${b#*:}/bin"
  timed "cli --version (start and end only) [$name]" "$(runs_of "$name")" "$bin/logdesk-cli" --version
done

start_sim --records 2000 --serial BENCHDL1
for n in $sizes; do
  for b in "${builds[@]}"; do
    name="${b%%:*}"; bin="${b#*:}/bin"; runs=$(runs_of "$name")
    h="$work/H$n-$name"
    history_copy "$n" "$h"
    # The first download meets the folder as copied (and makes the index); the ones timed meet it
    # as a user does.
    pin "$bin/logdesk-cli" --port "$port" --volume "$volume" --history-dir "$h" download --save >/dev/null 2>&1 || true
    timed "cli download --save, History $n [$name]" "$runs" \
      "$bin/logdesk-cli" --port "$port" --volume "$volume" --history-dir "$h" download --save
    measured "window download + save, History $n [$name]" "$runs" "$bin/bench_desk" download "$h" "$port" "$volume"
    if [ "$n" != 0 ]; then
      timed "cli history list, History $n [$name]" "$runs" "$bin/logdesk-cli" --history-dir "$h" history list
      measured "window History button, History $n [$name]" "$runs" "$bin/bench_desk" history "$h"
    fi
    rm -rf "$h"
  done
done

start_sim --records 60000 --serial BENCHDL2 --interval 30
for b in "${builds[@]}"; do
  name="${b%%:*}"; bin="${b#*:}/bin"
  timed "cli download, 60,000 samples, no save [$name]" "$(runs_of "$name")" \
    "$bin/logdesk-cli" --port "$port" --volume "$volume" download
done

for samples in $big; do
  mkdir -p "$work/big$samples"
  file="$work/big$samples/ID1_BIG1_$samples.d"
  "$after/bin/bench_desk" make-file "$file" "$samples"
  sleep 4
  # Listed once, so the open meets the folder as a user's History.
  "$after/bin/logdesk-cli" --history-dir "$work/big$samples" history list >/dev/null 2>&1 || true
  for b in "${builds[@]}"; do
    name="${b%%:*}"; bin="${b#*:}/bin"
    measured "window open, $samples samples [$name]" "$(runs_of "$name")" "$bin/bench_desk" open "$file"
    rss "window open, $samples samples: max RSS [$name]" "$bin/bench_desk" open "$file"
  done
done

for samples in $dlbig; do
  start_sim --records "$samples" --serial "BIGDL$samples" --interval 30
  for b in "${builds[@]}"; do
    name="${b%%:*}"; bin="${b#*:}/bin"
    h="$work/Hbig-$name"
    mkdir -p "$h"
    rss "window download, $samples samples: max RSS [$name]" "$bin/bench_desk" download "$h" "$port" "$volume"
    rm -rf "$h"
    program_download_rss "logdesk download, $samples samples: max RSS [$name]" "$bin"
  done
done
# The program itself, connected to a logger and left at once, for the harness's share.
for b in "${builds[@]}"; do
  name="${b%%:*}"; bin="${b#*:}/bin"
  home="$work/home-$name"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    rss "logdesk itself, logger connected: max RSS [$name]" "$bin/logdesk" --port "$port" --volume "$volume" \
    --screenshot "$work/shot-$name.png"
done
