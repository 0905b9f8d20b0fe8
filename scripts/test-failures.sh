#!/usr/bin/env bash
# Prints, for each test of the last ctest run in a build folder that failed,
# the cases that failed with their messages (or the end of its output when
# it died without a verdict): a short account that survives a log's tail.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, ": ") + 2); n = 0; inout = 0; next }
  /^Output:$/ { inout = 1; getline; next }
  /^<end of output>$/ { inout = 0; next }
  inout {
    out[++n] = $0
    next
  }
  /^Test Failed|^Test Failed\.|^\*\*\*|^Test (Timeout|Exception|Not Run)/ || /^Test .*(Failed|Timeout|SEGFAULT|Exception)/ {
    print "---- " name " ----"
    shown = 0; start = 0
    for (i = 1; i <= n; ++i) {
      if (out[i] ~ /^\[ RUN      \]/) start = i
      if (out[i] ~ /^\[  FAILED  \] .*\(/ && start) {
        for (j = start; j <= i && j < start + 40; ++j) print out[j]
        shown = 1; start = 0
      }
      if (out[i] ~ /ERROR: (Address|Leak|Thread|UndefinedBehavior)Sanitizer|runtime error:|^SUMMARY: /) { print out[i]; shown = 1 }
    }
    if (!shown) for (i = (n > 30 ? n - 29 : 1); i <= n; ++i) print out[i]
  }
' "$log"
