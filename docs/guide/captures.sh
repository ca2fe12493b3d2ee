#!/usr/bin/env bash
# Makes the guide's pictures again from the program's own windows (after a window changed).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build -j2 --target roulix_captures
QT_QPA_PLATFORM=offscreen ROULIX_PACE=0 build/tools/roulix_captures docs/guide/images
