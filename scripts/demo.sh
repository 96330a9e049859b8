#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Logdesk program with its built-in simulated
# logger plugged in (logdesk --demo): recording, with three weeks of samples, so every command
# can be tried. The demo keeps its own options and History, apart from real downloads.
#
# With a display the window opens. Without one (a server, a container) the same demo runs on
# the offscreen platform and a screenshot of the connected window is saved instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(logdesk)
# The manuals, where the build has them.
if cmake --build "$build" --target help | grep -q '^manuals:'; then
  targets+=(manuals)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

bin=$build/bin
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $bin/logdesk --demo (the simulated logger plugs in after a second)"
  exec "$bin/logdesk" --demo
fi

shot=$(realpath -m "${SCREENSHOT:-$build/logdesk-demo.png}")
echo "No display: running the demo offscreen and taking a screenshot of the connected window..."
if ! QT_QPA_PLATFORM=offscreen "$bin/logdesk" --demo --screenshot "$shot" >/dev/null; then
  echo "demo: the window did not show a connected logger; the screenshot (if any) is at $shot" >&2
  exit 1
fi
echo "Screenshot of the main window with the simulated logger connected: $shot"
echo "To use the window itself, run ./scripts/demo.sh (or $bin/logdesk --demo) in a desktop session,"
echo "or connect with X forwarding (ssh -X) and run $bin/logdesk --demo there."
