#!/usr/bin/env bash
# Saves every screen of the program as pictures, for looking at them: the window before and after
# the logger connects, the Parameters and Options dialogs, a download and its data view, the PDF
# export, the History list, a comparison and the audit trail, plus the PDF report and the
# comparison report rendered page by page. In English and Chinese, at scale 1 and 1.5, under Xvfb
# (one screen size and DPI for every run, so builds can be compared picture by picture).
#
#   scripts/screens.sh [BUILD_DIR [OUT_DIR]]      (default: build, BUILD_DIR/screens)
#
# Needs the build's logdesk-screens (built with the tests), xvfb-run and pdftoppm.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
out=$(realpath -m "${2:-$build/screens}")
tour=$build/bin/logdesk-screens
[ -x "$tour" ] || { echo "screens: $tour is missing (build with the tests)" >&2; exit 2; }

status=0
for lang in EN CN; do
  for scale in 1 1.5; do
    dir=$out/$(echo "$lang" | tr '[:upper:]' '[:lower:]')-x$scale
    rm -rf "$dir" && mkdir -p "$dir"
    # One UTF-8 locale for every run; the language comes from the program's own options.
    if ! LC_ALL=C.UTF-8 QT_SCALE_FACTOR=$scale QT_LOGGING_RULES='*.debug=false' \
        xvfb-run -a -s "-screen 0 1920x1200x24 -dpi 96" "$tour" "$dir" "$lang" >/dev/null 2>"$dir/messages.txt"; then
      echo "screens: $lang at $scale did not finish; see $dir/messages.txt" >&2
      status=1
    fi
    if [ "$scale" = 1 ]; then
      for pdf in "$dir"/*.pdf; do
        [ -f "$pdf" ] && pdftoppm -r 60 -png "$pdf" "${pdf%.pdf}"
      done
    fi
  done
done
echo "Pictures in $out"
exit $status
