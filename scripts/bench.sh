#!/usr/bin/env bash
# Installs what is needed, builds the optimised program and prints the figures of its
# benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
for bench in build/release/bench/*/*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
