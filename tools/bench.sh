#!/usr/bin/env bash
# Builds Marovel and its benchmark, generates the synthetic shop (cached in
# build/bench-data/scale-<S>-seed-<N>/ and reused), and prints the table of
# timings beside raw SQLite.
#
#   bash tools/bench.sh [--scale S] [--runs R] [--seed N] [--only GROUPS] [--dump DIR]
#                       [--engine file|postgresql] [--keep-database NAME]
#
# Scale 1.0 (the default) is the full ten-year shop, where the budgets are
# judged; a smaller scale only reports them. --dump writes every printout's
# laid-out items and its PDF into DIR, so two builds' printouts can be
# compared (tools/compare-printouts.py: the items, and the PDFs by their
# pages' content streams). --engine postgresql copies the same shop into a
# throwaway server (pg_virtualenv) and times it there, beside the same
# statements through libpq, with each operation's round trips (a server
# MAROVEL_DATABASE names is used instead when set). --keep-database NAME, with
# a server MAROVEL_DATABASE names, loads the shop into NAME once and keeps it
# for the next runs (their saves stay in it).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=1.0
runs=5
seed=1
only=()
dump=()
engine=file
keep=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --only) only=(--only "$2"); shift 2 ;;
    --dump) dump=(--dump "$(realpath -m "$2")"); shift 2 ;;
    --engine) engine=$2; shift 2 ;;
    --keep-database) keep=(--keep-database "$2"); shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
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
bench=(./build/bench/marovel_bench --scale "$scale" --runs "$runs" --seed "$seed" --data "$data"
  --marovel build/app/Marovel --engine "$engine" "${only[@]}" "${dump[@]}" "${keep[@]}")
case "$engine" in
  file) exec "${bench[@]}" ;;
  postgresql)
    # A server already named is used (the benchmark makes a database of its
    # own there and drops it after); else a throwaway cluster.
    [ -z "${MAROVEL_DATABASE:-}" ] || exec "${bench[@]}"
    command -v pg_virtualenv >/dev/null || { echo "--engine postgresql needs pg_virtualenv (tools/install-deps.sh)" >&2; exit 1; }
    exec pg_virtualenv -t -- env MAROVEL_DATABASE=postgresql:// "${bench[@]}" ;;
  *) echo "unknown engine: $engine (file or postgresql)" >&2; exit 2 ;;
esac
