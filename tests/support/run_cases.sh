#!/usr/bin/env bash
# Runs every case of a test program in one process and keeps each case's
# output in RESULTS/CASE.log ("/" in a name becomes "@"), which the case's own
# CTest entry reads. Fails only when the program did not end normally: a
# failing case fails its own entry.
# Usage: run_cases.sh PROGRAM RESULTS [ARGUMENTS...]
set -uo pipefail
program=$1
results=$2
shift 2
rm -rf "$results"
mkdir -p "$results"
log="$results/all.log"
"$program" "$@" >"$log" 2>&1
status=$?
awk -v dir="$results" '
  /^\[ RUN      \] / { file = $4; gsub("/", "@", file); file = dir "/" file ".log" }
  file != "" { print > file }
  /^\[ +(OK|FAILED|SKIPPED) +\] / && file != "" { close(file); file = "" }' "$log"
# Google Test ends with status 1 and its summary when cases failed; anything
# else (a sanitizer's report, a leak, the watchdog, a signal) is the program's.
if [ "$status" -eq 0 ]; then exit 0; fi
if [ "$status" -eq 1 ] && grep -q '^\[==========\] .* ran\.' "$log" && grep -q '^\[  FAILED  \] ' "$log"; then
  grep '^\[  FAILED  \] ' "$log"
  exit 0
fi
cat "$log"
echo "$program ended with status $status before its cases were done"
exit 1
