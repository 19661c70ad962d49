#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when it is missing.
#   scripts/deps.sh          the build, the tests and the interop readers
#   scripts/deps.sh --fuzz   also clang with libFuzzer and the sanitizer
#                            runtimes (tools/fuzz/run.sh; not needed by CI)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config python3 git
  libgtest-dev googletest
  qt6-base-dev qt6-multimedia-dev libgl-dev
  fonts-ipafont fonts-ipafont-gothic fonts-ipafont-mincho
  espeak-ng sox
  clang-format
  xvfb xauth xdotool imagemagick poppler-utils
  nodejs npm
)

# The libFuzzer build: clang 14, its runtimes (libFuzzer, ASan, UBSan) and
# llvm-symbolizer for the stacks of a finding.
fuzz_packages=(clang libclang-rt-14-dev llvm)

if [ "${1:-}" = "--fuzz" ]; then
  packages+=("${fuzz_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  # nodejs may come from another repository with npm bundled
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# JavaScript record readers used by the interoperability tests.
# (install.sh installs only what node_modules lacks.)
if [ -f tests/records/js/package.json ]; then
  tests/records/js/install.sh
fi
