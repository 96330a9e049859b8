#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build and its tests, then the .deb built from it, unpacked and tried
#      (packaging/check-package.sh),
#   2. the compile check of the Windows-only sources,
#   3. the Qt 6 build (-DLOGDESK_QT=6, in build-qt6) and its tests: an optimised build without debug
#      information, which keeps it quick to compile (on two cores without ccache about 9 minutes to
#      build and 2.5 to test),
#   4. a build with AddressSanitizer and UndefinedBehaviorSanitizer (clang), its tests, and a bounded run
#      of every fuzz target (30 s each, FUZZ_SECONDS to change it): with the fixed seed it repeats the
#      start of the mutations longer runs have explored, so the whole stays under 50 minutes on two cores.
# Pass --quick to stop after step 2.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

./scripts/install-deps.sh

jobs=$(nproc)
testjobs=$(( jobs < 4 ? jobs : 4 ))

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$testjobs"

echo "== Debian package"
./packaging/check-package.sh build

echo "== Windows sources compile check"
./scripts/check-windows.sh

[ "$quick" -eq 1 ] && exit 0

echo "== Qt 6 build"
cmake -S . -B build-qt6 -G Ninja -DLOGDESK_QT=6 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG"
cmake --build build-qt6 -j "$jobs"
ctest --test-dir build-qt6 --output-on-failure -j "$testjobs"
# The manuals of both builds have the same pages: the same number, and the contents (which give the
# page of every section) word for word.
for manual in "Software User Manual.pdf" "软件用户手册.pdf"; do
  pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
  if [ "$(pages "build/bin/$manual")" != "$(pages "build-qt6/bin/$manual")" ] \
      || ! cmp -s <(pdftotext -f 2 -l 3 "build/bin/$manual" -) <(pdftotext -f 2 -l 3 "build-qt6/bin/$manual" -); then
    echo "The Qt 5 and Qt 6 builds lay out $manual differently" >&2
    exit 1
  fi
done

echo "== sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOGDESK_SANITIZE=ON -DLOGDESK_FUZZ=ON -DLOGDESK_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$testjobs"

echo "== fuzzing"
./scripts/fuzz.sh build-asan "${FUZZ_SECONDS:-30}"
