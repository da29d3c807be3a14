#!/bin/sh
# run-fuzz-target.sh TARGET SEEDS WORK [FLAGS...]
# Runs a libFuzzer target over its seed corpus, then fuzzes for FUZZ_SECONDS
# (default 20; 0 runs the corpus only). New inputs go to WORK/corpus and a
# crashing input to WORK/crashes; the seed folder in the tree is only read.
set -eu
target=$1
seeds=$2
work=$3
shift 3
seconds=${FUZZ_SECONDS:-20}
mkdir -p "$work/corpus" "$work/crashes" "$work/home"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ "$seconds" -gt 0 ]; then
  limit="-max_total_time=$seconds"
else
  limit="-runs=0"
fi
exec "$target" "$limit" -timeout=30 -rss_limit_mb=3072 -malloc_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$@" "$work/corpus" "$seeds"
