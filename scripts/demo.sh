#!/usr/bin/env bash
# Installs what is missing, builds, and runs Logdesk against the built-in simulated logger.
# The desktop window is not built yet: until it is, this starts the simulated logger and drives it
# with the command-line tool (read the settings, download the samples), exactly as the program will.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B ${BUILD_DIR:-build} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build ${BUILD_DIR:-build} -j "$(nproc)" --target logger-sim logdesk-cli

bin=${BUILD_DIR:-build}/bin
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The simulated logger: a pseudo-terminal that speaks the logger's protocol, and a folder that
# holds its sample file. Its stdin stays open through a fifo so it runs until we stop it.
mkfifo "$work/ctl"
"$bin/logger-sim" --records 2000 --interval 60 <"$work/ctl" >"$work/sim.out" 2>&1 &
sim_pid=$!
exec 3>"$work/ctl"

for _ in $(seq 50); do
  grep -q '^volume:' "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^port: //p' "$work/sim.out")
volume=$(sed -n 's/^volume: //p' "$work/sim.out")
if [ -z "$port" ] || [ -z "$volume" ]; then
  echo "demo: the simulated logger did not start:" >&2
  cat "$work/sim.out" >&2
  exit 1
fi
echo "Simulated logger on $port, storage volume $volume"
echo

echo "== Settings read from the logger (logdesk-cli read)"
"$bin/logdesk-cli" --port "$port" --volume "$volume" read | python3 -m json.tool
echo
echo "== Download (logdesk-cli download --csv $work/samples.csv)"
"$bin/logdesk-cli" --port "$port" --volume "$volume" download --csv "$work/samples.csv" >"$work/download.json"
echo "downloaded $(($(wc -l <"$work/samples.csv") - 1)) samples; the first ones:"
head -n 6 "$work/samples.csv"
echo
echo "The desktop window is still to come; everything above ran through the same protocol library it will use."
echo "Try it yourself: $bin/logger-sim in one terminal, $bin/logdesk-cli --help in another."
echo quit >&3
