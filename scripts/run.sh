#!/usr/bin/env bash
# Sets up, builds and starts STRATILE.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "STRATILE needs a display. Without one, run it under a virtual X server:"
  echo "  xvfb-run -s '-screen 0 1280x1024x24' build/stratile"
  exit 1
fi
exec build/stratile
