#!/usr/bin/env bash
# Builds the rule-file reader's fuzzer with clang into $FUZZ_BUILD_DIR
# (default: build-fuzz) and runs it from the seed corpus in fuzz/corpus.
# Arguments go to the fuzzer, e.g. -runs=200000 or -max_total_time=600.
# Inputs it finds go to a scratch folder; the kept corpus is only read.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DSTRATILE_FUZZ=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target rulefile_fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Room for the longest description and a few thousand cells.
"$build_dir/rulefile_fuzz" -max_len=8192 -artifact_prefix="$build_dir/" "$@" "$scratch" fuzz/corpus
