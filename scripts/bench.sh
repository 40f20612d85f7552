#!/usr/bin/env bash
# Installs what is needed, builds the optimised benchmark programs (bench/<name>/ makes
# <name>_bench) and runs every one of them; each prints its figures beside its goals.
# Arguments name the benchmarks to run ("program", "link"); none runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null

names=("$@")
if ((${#names[@]} == 0)); then
  for dir in bench/*/; do
    [[ -f "$dir/CMakeLists.txt" ]] && names+=("$(basename "$dir")")
  done
fi
targets=()
for name in "${names[@]}"; do
  targets+=("${name}_bench")
done
cmake --build --preset release --target "${targets[@]}"

for target in "${targets[@]}"; do
  echo "== $target"
  "build/release/bench/${target%_bench}/$target"
done
