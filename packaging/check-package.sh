#!/usr/bin/env bash
# Builds the .deb from a finished build folder and checks it as a user would meet it: unpacked
# into a temporary root (no dpkg -i, nothing on the machine changes), every program and library
# finds the package's own libraries through its run path, and the installed programs work:
# logdesk-cli against the simulated logger of the build, the desktop program offscreen in
# Chinese. Then desktop-file-validate, appstreamcli and lintian (errors fail; warnings listed).
#
#   packaging/check-package.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
# The installed programs must find their libraries on their own.
unset LD_LIBRARY_PATH

fail() { echo "check-package: $*" >&2; exit 1; }

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- building the package"
rm -f "$build"/logdesk_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/logdesk_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
[ -x "$bin/logdesk-cli" ] || fail "logdesk-cli is not in the package"

echo "-- run paths"
loglink=$(find "$root/usr/lib" -name libloglink.so)
[ -n "$loglink" ] || fail "the private library folder is missing"
libdir=$(dirname "$loglink")
for elf in "$bin"/* "$libdir"/*.so; do
  runpath=$(readelf -d "$elf" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in
    '$ORIGIN'*) ;;
    *) fail "$elf: run path \"$runpath\" does not start at \$ORIGIN" ;;
  esac
  # Every library of the project must come from the unpacked package, none may be missing.
  deps=$(ldd "$elf")
  if grep -q 'not found' <<<"$deps"; then
    echo "$deps" >&2
    fail "$elf: libraries not found"
  fi
  while read -r name _ path _; do
    if [ -f "$libdir/$name" ] && [ "$(realpath "$path")" != "$(realpath "$libdir/$name")" ]; then
      fail "$elf: $name is taken from $path, not from the package"
    fi
  done <<<"$deps"
done

echo "-- logdesk-cli from the package"
out=$("$bin/logdesk-cli" --version)
[ "$out" = "logdesk-cli $version" ] || fail "logdesk-cli --version printed \"$out\", the package is $version"

mkfifo "$work/ctl"
"$build/bin/logger-sim" --records 200 <"$work/ctl" >"$work/sim.out" 2>&1 &
sim_pid=$!
exec 3>"$work/ctl"
for _ in $(seq 100); do
  grep -q '^volume:' "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^port: //p' "$work/sim.out")
volume=$(sed -n 's/^volume: //p' "$work/sim.out")
[ -n "$port" ] && [ -n "$volume" ] || { cat "$work/sim.out" >&2; fail "the simulated logger did not start"; }
"$bin/logdesk-cli" --port "$port" --volume "$volume" read >"$work/read.json" \
  || fail "logdesk-cli read failed (exit $?)"
python3 - "$work/read.json" <<'EOF' || fail "logdesk-cli read printed no device settings"
import json, sys
device = json.load(open(sys.argv[1]))["device"]
assert isinstance(device.get("deviceId"), int), device
EOF
# The installed tool shares the program's History, in the user's data folder (never the installed
# tree, even for root, who may write into it).
folder=$(XDG_DATA_HOME="$work/clidata" "$bin/logdesk-cli" history list \
  | python3 -c 'import json, sys; print(json.load(sys.stdin)["folder"])') \
  || fail "logdesk-cli history list failed"
[ "$folder" = "$work/clidata/logdesk/History" ] \
  || fail "the installed logdesk-cli keeps its History in $folder, not in the user's data folder"
echo quit >&3
exec 3>&-
wait "$sim_pid" || true
sim_pid=

if [ -x "$bin/logdesk" ]; then
  echo "-- logdesk from the package, offscreen, in Chinese"
  out=$("$bin/logdesk" --version)
  [ "$out" = "logdesk $version" ] || fail "logdesk --version printed \"$out\", the package is $version"
  # A demo start with Chinese chosen, from a working folder without translations: they must come
  # from the package's data folder. An installed program keeps its options in the user's
  # configuration folder, even when run by root.
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$work/cwd" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/logdesk/demo" && chmod 700 "$XDG_RUNTIME_DIR"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<options><Language>CN</Language></options>\n' \
    >"$XDG_CONFIG_HOME/logdesk/demo/options.xml"
  (cd "$work/cwd" && QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="logdesk.app.debug=true" \
    "$bin/logdesk" --demo --screenshot "$work/zh.png" >"$work/app.out" 2>"$work/app.log") \
    || { cat "$work/app.log" >&2; fail "the installed program did not start and connect its demo logger"; }
  grep -qF "loadTranslators \"$root/usr/share/logdesk/cn.qm\"" "$work/app.log" \
    && grep -qF "loadTranslators \"$root/usr/share/logdesk/translations/qt_cn.qm\"" "$work/app.log" \
    || { cat "$work/app.log" >&2; fail "the installed translations were not loaded"; }
  grep -q "MainWindow::MainWindow Tempora V$version（演示）" "$work/app.log" \
    || { grep MainWindow "$work/app.log" >&2; fail "the window title is not the Chinese one"; }
  [ -s "$work/zh.png" ] || fail "no picture of the window"
  [ -z "$(find "$root" -name options.xml -o -name History)" ] || fail "the program wrote into the installed tree"
  [ -z "${LOGDESK_SHOTS:-}" ] || cp "$work/zh.png" "$LOGDESK_SHOTS/package-zh.png"
fi

echo "-- installed files"
[ -f "$root/usr/share/doc/logdesk/copyright" ] || fail "no copyright file"
zcat "$root/usr/share/man/man1/logdesk-cli.1.gz" | grep -q '^\.SH' || fail "no manual page for logdesk-cli"
[ -f "$root/usr/lib/udev/rules.d/70-logdesk.rules" ] || fail "no udev rule"
# What the other folders make, once they are part of the build.
need() { [ ! -d "$1" ] || [ -f "$root/$2" ] || fail "$2 is not in the package"; }
need resources usr/share/icons/hicolor/scalable/apps/logdesk.svg
need resources usr/share/icons/hicolor/48x48/apps/logdesk.png
need manual "usr/share/doc/logdesk/Software User Manual.pdf"
need manual "usr/share/doc/logdesk/软件用户手册.pdf"
need app usr/bin/logdesk
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

echo "-- lintian"
lintian --fail-on error "$deb" 2>&1 | tee "$work/lintian.out" \
  || fail "lintian found errors"
echo "check-package: $(basename "$deb") is fine ($(grep -c '^W:' "$work/lintian.out" || true) lintian warnings)"
