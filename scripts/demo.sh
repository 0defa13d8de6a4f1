#!/usr/bin/env bash
# Installs what is missing, builds the engine and the demo title, and runs
# it: in a window when a display exists (until Escape or the close button),
# headless otherwise for ten seconds of frames. The last frame is written to
# build/demo.png either way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
title=build/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/orvane --game "$title" --screenshot build/demo.png
  echo "last frame: build/demo.png"
else
  build/bin/orvane --game "$title" --headless --virtual-clock --max-frames 600 --screenshot build/demo.png
  echo "last frame: build/demo.png"
fi
