#!/usr/bin/env bash
# Starts the built program under a virtual X server and drives it by keys
# through Run, a preset, Save As, Open and Bitmap export, checking the
# window's pixels and the files written; it must end cleanly with status 0.
# A watchdog ends it if it hangs. The screenshot it takes is left in the build
# folder. Needs xvfb-run, xdotool, ImageMagick and python3 (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own, so that no earlier file-dialog history is used.
export HOME="$work/home"
mkdir -p "$HOME"
if ! timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" tests/smoke/drive.sh "$PWD/$build/stratile" "$work"; then
  echo "smoke test failed (or hung and was stopped)" >&2
  exit 1
fi
cp "$work/screenshot.png" "$build/smoke-screenshot.png"
cp "$work/atlas.png" "$build/smoke-atlas.png"
