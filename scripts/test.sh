#!/usr/bin/env bash
# Builds ZELK2 and runs every test: a normal build (g++) and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, with the fuzz targets,
# each run briefly).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== build and test (g++)"
bash scripts/build.sh build -DCMAKE_CXX_COMPILER=g++ -DZELK_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/build.sh build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DZELK_SANITIZE=ON -DZELK_FUZZ=ON -DZELK_WERROR=ON
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

for fuzzer in $(find build-asan -name 'fuzz_*' -type f -perm -u+x | sort); do
  echo "== fuzz ${fuzzer##*/} (20 s)"
  corpus=$(mktemp -d)
  ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time=20 -rss_limit_mb=1024 -timeout=5 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
echo "all tests passed"
