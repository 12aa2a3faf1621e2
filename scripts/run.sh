#!/usr/bin/env bash
# Sets up, builds and starts STRATILE.
set -euo pipefail
cd "$(dirname "$0")/.."
# Say so at once rather than after the set-up and the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "STRATILE needs a display, and none is available here (DISPLAY and WAYLAND_DISPLAY are unset)."
  echo "Set it up and build it with scripts/setup.sh && scripts/build.sh, then run it under a virtual X server:"
  echo "  xvfb-run -s '-screen 0 1280x1024x24' build/stratile"
  exit 1
fi
scripts/setup.sh
scripts/build.sh
exec build/stratile "$@"
