#!/usr/bin/env bash
# Builds Marovel and its benchmark, generates the synthetic shop (cached in
# build/bench-data/scale-<S>-seed-<N>/ and reused), and prints the table of
# timings beside raw SQLite.
#
#   bash tools/bench.sh [--scale S] [--runs R] [--seed N] [--only GROUPS] [--dump DIR]
#
# Scale 1.0 (the default) is the full ten-year shop, where the budgets are
# judged; a smaller scale only reports them. --dump writes every printout's
# laid-out items and its PDF into DIR, so two builds' printouts can be
# compared (tools/compare-printouts.py: the items, and the PDFs by their
# pages' content streams).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=1.0
runs=5
seed=1
only=()
dump=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --only) only=(--only "$2"); shift 2 ;;
    --dump) dump=(--dump "$(realpath -m "$2")"); shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! bash tools/build.sh >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
data="build/bench-data/scale-$scale-seed-$seed"
exec ./build/bench/marovel_bench --scale "$scale" --runs "$runs" --seed "$seed" --data "$data" \
  --marovel build/app/Marovel "${only[@]}" "${dump[@]}"
