#!/usr/bin/env bash
# Installs what is missing, builds the engine and the demo title, and runs
# it: in a window when a display exists, headless otherwise (then the last
# frame is written to build/demo.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
title=build/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Ten seconds at the title's frame rate, then its last frame as a picture.
  build/bin/orvane --game "$title" --max-frames 600 --screenshot build/demo.png
  echo "last frame: build/demo.png"
else
  build/bin/orvane --game "$title" --headless --virtual-clock --max-frames 600 --screenshot build/demo.png
  echo "last frame: build/demo.png"
fi
