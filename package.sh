#!/usr/bin/env bash
# Builds the Debian package roulix_<version>_amd64.deb and checks it (lintian, desktop entry,
# AppStream metadata).
#   ./package.sh [BUILD_DIR] [OUT_DIR]   (by default build-package/ and the current folder)
set -euo pipefail
cd "$(dirname "$0")"
src=$PWD
build=$(realpath -m "${1:-build-package}")
out=$(realpath -m "${2:-$PWD}")

scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j2 --target roulix package_files
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/roulix_*_amd64.deb | head -n 1)

desktop-file-validate "$src/packaging/roulix.desktop"
appstreamcli validate --no-net --pedantic "$src/packaging/com.roulix.roulix.metainfo.xml" >/dev/null
# Errors fail the build; warnings are shown.
lintian --fail-on error "$deb" || { echo "lintian: erreurs" >&2; exit 1; }
echo "$deb"
