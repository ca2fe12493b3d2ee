#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2

# CTest starts and stops the private Firebird server itself; this only makes sure it is gone
# if the run is interrupted.
trap 'scripts/fbserver.sh stop build/fbserver >/dev/null 2>&1 || true' EXIT
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
