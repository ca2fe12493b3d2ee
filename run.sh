#!/usr/bin/env bash
# Installs what is missing, builds, and starts ROULIX on the embedded database.
# The program folder (settings, Data/, Temp/) is ./home unless ROULIX_HOME names another.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2

home=${ROULIX_HOME:-$PWD/home}
mkdir -p "$home"
launch=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Pas d'écran : ROULIX démarre sous Xvfb."
  launch=(xvfb-run -a)
fi

# The first start creates the year's database, says so and goes on to the login panel.
exec "${launch[@]}" build/roulix --home "$home" "$@"
