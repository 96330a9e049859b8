#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or benchmarks with, skipping what is
# already there. Safe to run again. Needs root (or sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build ccache pkg-config git
  # Qt 5 and the platform libraries
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
  libudev-dev
  # the desktop program: SQL (history files), SVG (images drawn as SVG), translations tools,
  # the chart, the spreadsheet writer, the toolkit's own Chinese texts and a font that shows Chinese
  libqt5sql5-sqlite libqt5svg5-dev qttools5-dev-tools qttools5-dev qttranslations5-l10n
  libqcustomplot-dev libxlsxwriter-dev zlib1g-dev fonts-wqy-microhei
  # the text fonts of the user manuals (the English one; the Chinese one is fonts-wqy-microhei)
  fonts-dejavu-core
  # the central store: libpq to build against, the server for the tests and the benchmark (they
  # start their own in a temporary folder; no system service is needed)
  libpq-dev postgresql
  # SHA-256 with the processor's instructions for the record fingerprint (optional: Qt's own otherwise)
  libssl-dev
  # looking at what we build: a real X server, PDF and spreadsheet readers
  xvfb xauth xdotool poppler-utils python3-openpyxl
  # hot-plug tests through libudev without hardware
  umockdev libumockdev-dev gir1.2-umockdev-1.0
  # packaging and its checks
  dpkg-dev fakeroot file help2man desktop-file-utils appstream lintian
  # fuzzing and sanitizers (libFuzzer comes with clang's runtime; llvm brings the symbolizer that
  # sanitizer reports and leak suppressions need)
  clang libclang-rt-dev llvm
  # compile check of the Windows sources
  g++-mingw-w64-x86-64-posix
  # the Qt 6 build (-DLOGDESK_QT=6, a step of scripts/test.sh): the same modules, the Qt 5 codecs
  # of Core5Compat (GBK), the chart library for Qt 6, the translation tools and texts
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-5compat-dev qt6-tools-dev
  qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libqt6sql6-sqlite libqcustomplot2.1-qt6
  libgl-dev
  # benchmark comparison
  python3 python3-pandas
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
