#!/usr/bin/env bash
# Runs a test program as the user nobody: root may write to any file, so a
# check that a protected file is refused shows nothing when run as root.
# Usage: unprivileged.sh PROGRAM [ARGUMENTS...]; exits with 77 (skipped)
# when not root, where the program's own entries already run these cases.
set -euo pipefail
program=$1
shift
if [ "$(id -u)" != 0 ]; then
  echo "not root: the program's own entries ran these cases as $(id -un)"
  exit 77
fi
# Everything the program may write goes into a folder of nobody's own. The
# program runs from a copy there, as nobody may not reach the build folder.
scratch=$(mktemp -d /tmp/stratile-unprivileged-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/"
chown -R nobody:nogroup "$scratch"
chmod 0700 "$scratch"
cd "$scratch"
env HOME="$scratch" TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch" \
  setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$scratch/$(basename "$program")" "$@"
