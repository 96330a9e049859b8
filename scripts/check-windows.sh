#!/usr/bin/env bash
# Syntax-only compile of every Windows-only source (*_win.cpp) with the MinGW-w64 cross compiler
# against the Qt 5 headers of the Debian packages, so the Windows code keeps compiling although
# it never runs here. Exits non-zero when any file fails, naming it.
#
#   scripts/check-windows.sh            check every *_win.cpp in the tree
#   scripts/check-windows.sh FILE...    check only these
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
qt="${QT5_INCLUDE:-/usr/include/x86_64-linux-gnu/qt5}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "check-windows: $cxx not found (Debian package g++-mingw-w64-x86-64-posix)" >&2
  exit 2
fi
if [ ! -d "$qt/QtCore" ]; then
  echo "check-windows: Qt 5 headers not found under $qt" >&2
  exit 2
fi

# Qt's headers are system headers here: their warnings are not ours.
qt_flags=(-isystem "$qt")
for module in QtCore QtGui QtWidgets QtSerialPort QtNetwork QtDBus QtXml QtPrintSupport QtSvg; do
  [ -d "$qt/$module" ] && qt_flags+=(-isystem "$qt/$module")
done
qt_flags+=(-DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_SERIALPORT_LIB -DQT_NETWORK_LIB
           -DQT_DEPRECATED_WARNINGS -DUNICODE -D_UNICODE)

# Every library's folder is an include path, as the libraries see each other's public headers.
include_flags=()
for dir in "$root"/*/; do
  dir="${dir%/}"
  case "$(basename "$dir")" in build*|scripts|cmake|docs|.git) continue ;; esac
  include_flags+=(-I "$dir")
done

# A source is compiled as part of its library: define the export macros its folder's
# *_global.h headers test, so classes are exported rather than imported.
library_flags() {
  local dir="$1" flags=() macro
  for header in "$dir"/*_global.h; do
    [ -e "$header" ] || continue
    while read -r macro; do
      flags+=("-D$macro")
    done < <(grep -oE 'defined\(([A-Z0-9_]+_LIBRARY)\)' "$header" | sed -E 's/defined\((.*)\)/\1/' | sort -u)
  done
  # A folder without export macros (a program's) adds nothing, not an empty argument.
  [ ${#flags[@]} -gt 0 ] && printf '%s\n' "${flags[@]}"
  return 0
}

# Sources built more than once with different definitions are checked in each form.
variants() {
  case "$1" in
    */usb/plugwatch_win.cpp) printf '%s\n' "" "-DPLUGWATCH_PRIVATE_COPY" ;;
    *) printf '%s\n' "" ;;
  esac
}

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find "$root" -name '*_win.cpp' -not -path "$root/build*" -not -path "$root/.git/*" | sort)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "check-windows: no Windows sources found"
  exit 0
fi

failed=()
for file in "${files[@]}"; do
  mapfile -t lib_flags < <(library_flags "$(dirname "$file")")
  while IFS= read -r variant; do
    extra=()
    [ -n "$variant" ] && extra=("$variant")
    label="${file#"$root"/}${variant:+ ($variant)}"
    if "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra "${qt_flags[@]}" "${include_flags[@]}" \
         "${lib_flags[@]}" "${extra[@]}" "$file"; then
      echo "ok      $label"
    else
      echo "FAILED  $label" >&2
      failed+=("$label")
    fi
  done < <(variants "$file")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "check-windows: ${#failed[@]} failed: ${failed[*]}" >&2
  exit 1
fi
echo "check-windows: all ${#files[@]} files compile"
