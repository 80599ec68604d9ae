#!/usr/bin/env bash
# scripts/check-tidy over a tiny checkout of its own: sources that share one anonymous helper check in
# one group (renamed apart), a source that calls qHash unqualified never shares a group with one whose
# header adds an overload of it, sources that do not compile together are checked again apart, the
# findings keep their sources' own lines and names, and --changed checks only what differs from main.
set -euo pipefail
root=$1
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
command -v clang-tidy >/dev/null || { echo "no clang-tidy"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src=$tmp/src build=$tmp/src/build
mkdir -p "$src/include" "$src/system" "$build"
cd "$src"
printf 'Checks: "-*,modernize-use-nullptr,readability-inconsistent-declaration-parameter-name"\nWarningsAsErrors: ""\n' >.clang-tidy
printf 'build/\n' >.gitignore
# Qt's global qHash, as the sources see it: a system header.
cat >system/hash.h <<'X'
#pragma once
inline unsigned qHash(int value) { return static_cast<unsigned>(value); }
X
# A header of ours that adds an overload in our namespace: it hides the global one there.
cat >include/key.h <<'X'
#pragma once
#include <hash.h>
namespace app {
struct Key { int value; };
inline unsigned qHash(Key key) { return static_cast<unsigned>(key.value); }
}
X
cat >hash_adder.cpp <<'X'
#include "key.h"
namespace app {
unsigned adder() { return qHash(Key{1}); }
}
X
cat >hash_user.cpp <<'X'
#include <hash.h>
namespace app {
unsigned user() { return qHash(2); }
}
X
for side in a b; do
    cat >"helper_$side.cpp" <<X
namespace {
int helper(int count);
int helper(int value) {
    int *unset = 0;
    return unset == nullptr ? value : 0;
}
}
int use_$side() { return helper(1); }
X
done
# Its macro, defined after its own use, breaks the next source of a group: no name analysis sees it.
cat >macro_end.cpp <<'X'
int limit_end() { return 1; }
#define limit 10
X
cat >macro_victim.cpp <<'X'
int limit = 3;
int limit_victim() { return limit; }
X
database() {
    local s first=1
    echo "["
    for s in "$@"; do
        [ -n "$first" ] || echo ","
        first=
        printf '{"directory": "%s", "file": "%s/%s.cpp", "arguments": ["c++", "-std=c++20", "-I%s/include", "-isystem", "%s/system", "-c", "%s/%s.cpp"]}\n' \
            "$build" "$src" "$s" "$src" "$src" "$src" "$s"
    done
    echo "]"
}
sources=(hash_adder hash_user helper_a helper_b macro_end macro_victim)
database "${sources[@]}" >"$build/compile_commands.json"

run() {
    BERVASTO_TIDY_ROOT=$src BERVASTO_TIDY_CACHE=0 BERVASTO_TIDY_JOBS=2 \
        "$root/scripts/check-tidy" "$@" >"$tmp/out" 2>"$tmp/err" && status=0 || status=$?
}
fail() {
    echo "$1"
    echo "--- findings:"; cat "$tmp/out"
    echo "--- log:"; cat "$tmp/err"
    echo "--- runs:"; cat "$build/tidy/times.txt" 2>/dev/null || true
    exit 1
}
runs() { cut -f3 "$build/tidy/times.txt" | sed 's/ /,/g' | sort; }

run "$build"
[ "$status" = 1 ] || fail "exit status $status, not 1 (findings)"
found=$(grep ': warning: ' "$tmp/out" | sort)
expected=$(for side in a b; do
    echo "$src/helper_$side.cpp:2:5: warning: function '(anonymous namespace)::helper' has a definition with different parameter names [readability-inconsistent-declaration-parameter-name]"
    echo "$src/helper_$side.cpp:4:18: warning: use nullptr [modernize-use-nullptr]"
done)
[ "$found" = "$expected" ] || fail "findings differ from: $expected"
! grep -q bervasto_tidy "$tmp/out" || fail "a finding names a renamed helper"
# The five that look compatible fail together once and check again as 4 + 1; the qHash pair never
# shares a run.
retries=$(grep -c 'do not compile together' "$tmp/err" || true)
[ "$retries" = 1 ] || fail "$retries retries, not one"
grep -q '5 sources that do not compile together: checked again as 4 + 1$' "$tmp/err" ||
    fail "the failing group was not split as 4 + 1"
expected_runs="hash_adder.cpp,helper_a.cpp,helper_b.cpp,macro_end.cpp
hash_adder.cpp,helper_a.cpp,helper_b.cpp,macro_end.cpp,macro_victim.cpp
hash_user.cpp
macro_victim.cpp"
[ "$(runs)" = "$expected_runs" ] || fail "runs differ from: $expected_runs"

# --changed: a changed header brings the sources that include it; a changed source, committed or
# not, and a new one that git does not know yet come themselves.
git=(git -c user.name=t -c user.email=t@t -c init.defaultBranch=main)
"${git[@]}" init -q . && "${git[@]}" add -A && "${git[@]}" commit -qm base
"${git[@]}" checkout -qb topic
echo '// changed' >>include/key.h
"${git[@]}" commit -qam header
echo '// changed, not committed' >>macro_end.cpp
echo 'int fresh() { return 0; }' >fresh.cpp
database "${sources[@]}" fresh >"$build/compile_commands.json"
run --changed "$build"
[ "$status" = 0 ] || fail "--changed: exit status $status, not 0"
grep -q '^check-tidy: 3 sources changed' "$tmp/err" || fail "--changed did not pick three sources"
[ "$(runs)" = "fresh.cpp,hash_adder.cpp,macro_end.cpp" ] || fail "--changed checked other sources"
echo "ok"
