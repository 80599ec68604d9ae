#!/usr/bin/env bash
# Runs a test program and keeps its exit code, except that a run that passed with a case skipped
# (GoogleTest's GTEST_SKIP, Quick Test's skip()) ends with 77, which CTest reports as skipped
# (SKIP_RETURN_CODE), after a line for each skipped case with its reason. (CTest's own
# SKIP_REGULAR_EXPRESSION would win over a failure beside the skip and hide it.)
#   skips.sh PROGRAM [ARGS...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
[ "$rc" = 0 ] || exit "$rc"
skipped=$(awk '
    # GoogleTest: "file:line: Skipped", the reason, then "[  SKIPPED ] Suite.Case (N ms)".
    /: Skipped$/ { reason = ""; taking = 1; next }
    /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
        name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
        print "SKIPPED " name ": " reason; taking = 0; next
    }
    /^\[/ { taking = 0 }
    taking { reason = reason (reason == "" ? "" : " ") $0 }
    # Quick Test: "SKIP   : tst_file::test_case() reason".
    /^SKIP   : / { sub(/^SKIP   : /, ""); print "SKIPPED " $0 }
' "$log")
if [ -n "$skipped" ]; then
    printf '%s\n' "$skipped"
    exit 77
fi
exit 0
