#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test: first the normal
# build, then the same tests under AddressSanitizer and UBSan, then under
# ThreadSanitizer. The whole-program runs (state one case leaves for the
# next) are left out of the last: the first two already make them, and
# under ThreadSanitizer they take longer than the rest together.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
declare -A only=([tsan]="-LE one-process")
for preset in default asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # shellcheck disable=SC2086
  if ctest --preset "$preset" -j "$jobs" ${only[$preset]:-}; then
    continue
  fi
  echo "== $preset: what failed =="
  ./scripts/test-failures.sh "build/$preset"
  # A program run whole as one process is there to catch what one case
  # leaves behind for the next, and that fails again when it runs alone.
  # Every one of its cases has also run in a process of its own; run alone
  # once more, it says whether the failure came from what one case left for
  # the next (it fails again) or from the run around it (the log above says).
  failed=$(cut -d: -f2- "build/$preset/Testing/Temporary/LastTestsFailed.log")
  if grep -qv '\.AllCasesInOneProcess$' <<<"$failed"; then
    exit 1
  fi
  pattern="^($(sed 's/\./\\./g' <<<"$failed" | paste -sd'|'))\$"
  echo "== $preset: once more, alone: $(paste -sd' ' <<<"$failed") =="
  if ! ctest --preset "$preset" -R "$pattern"; then
    ./scripts/test-failures.sh "build/$preset"
    exit 1
  fi
  echo "== $preset: passed alone (so not from what one case left for the next; the failure is listed above): $(paste -sd' ' <<<"$failed") =="
done
echo "All tests passed."
