#!/usr/bin/env bash
# A crash of the running program writes no core file, whatever core limit it was started with:
# the program is started with the largest limit allowed, in an empty working folder, inside the
# private D-Bus session of with_keyring.sh and on a virtual display; once its database is open it
# is sent SIGSEGV. Its limits as it ran, its wait status and the folder tell.
#   crash_test.sh BUNDLE
set -euo pipefail
bundle=$1
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"

xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
start_display

/usr/bin/python3 -B - "$bundle/bervasto" "$HOME/Documents/bervasto.db" <<'PY'
import os, resource, signal, subprocess, sys, tempfile, time

program, db = sys.argv[1], sys.argv[2]


def fail(what):
    print(f"FAILED: {what}")
    sys.exit(1)


def largest_core_limit():
    hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def core_limit(pid):
    with open(f"/proc/{pid}/limits") as limits:
        for line in limits:
            if line.startswith("Max core file size"):
                return line.split()[4:6]
    fail("no core limit in /proc/<pid>/limits")


def crash(argv, ready, what):
    """Starts argv, waits until ready(), reads its core limit and sends it SIGSEGV; gives the
    limit, the wait status and what its working folder holds afterwards."""
    folder = tempfile.mkdtemp(prefix="bervasto-crash-")
    child = subprocess.Popen(argv, cwd=folder, preexec_fn=largest_core_limit,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not ready():
        if child.poll() is not None:
            fail(f"{what} ended early: {child.stderr.read().decode(errors='replace')[:400]}")
        if time.monotonic() > deadline:
            child.kill()
            fail(f"{what} was not ready within 60 s")
        time.sleep(0.1)
    limit = core_limit(child.pid)
    os.kill(child.pid, signal.SIGSEGV)
    _, status = os.waitpid(child.pid, 0)
    child.returncode = -signal.SIGSEGV  # reaped above
    left = os.listdir(folder)
    for name in left:
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)
    return limit, status, left


# The same crash of a plain process: where this machine writes cores at all, it writes one.
limit, status, left = crash(["sleep", "60"], lambda: True, "sleep")
machine_dumps = os.WCOREDUMP(status)
print(f"a plain process: core limit {limit}, core dumped: {machine_dumps}, left {left}")

# The program is ready once its database is open: its keys and records are in memory.
limit, status, left = crash([program], lambda: os.path.exists(db) and os.path.getsize(db) > 0
                            and os.path.exists(db + "-wal"), "the program")
print(f"the program: core limit {limit}, wait status {status:#x}, left {left}")
if limit != ["0", "0"]:
    fail(f"the running program's core limit is {limit}, not 0")
if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGSEGV:
    fail(f"the program did not end by SIGSEGV (wait status {status:#x})")
if os.WCOREDUMP(status):
    fail("the program's crash dumped a core")
if left:
    fail(f"the program's crash left {left} in its working folder")
print("a crash of the running program wrote no core"
      + ("" if machine_dumps else " (NOTE: this machine writes none for a plain process either)"))
PY
