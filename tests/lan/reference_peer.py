#!/usr/bin/env python3
"""An independent peer for the LAN link, written from the protocol alone (standard library only).

Frames: a 4-byte unsigned big-endian length, then one JSON object in UTF-8.
Handshake, on both sides at once: hello {deviceId, name}; auth {nonce: Base64 of 16 random bytes};
proof {proof: Base64 of HMAC-SHA256, keyed with the Base64-decoded secret, over
"<own id>|<lower nonce>|<higher nonce>"}; authFail on refusal. The secret of a pairing code is
Base64 of PBKDF2-HMAC-SHA256 (100,000 rounds, 32 bytes) of the code, salted with the two device
ids sorted and joined by "|". After the handshake: changeset {data: {originDeviceId, changes}}.

Runs our endpoint (the host program) and one case against it:
    reference_peer.py --host PATH CASE
"""

import argparse
import base64
import hashlib
import hmac
import json
import os
import queue
import socket
import struct
import subprocess
import sys
import threading
import time
import uuid

CODE = "482615"
# The host's own wait for each handshake message: a program constant, never scaled.
MESSAGE_WAIT = 10.0


def _time_factor():
    try:
        return max(1.0, float(os.environ.get("BERVASTO_TEST_TIME_FACTOR", "1")))
    except ValueError:
        return 1.0


TIME_FACTOR = _time_factor()


def limit(seconds):
    """A time limit for this machine: `seconds` on an idle one, times BERVASTO_TEST_TIME_FACTOR
    (scripts/test sets it from the cores and the load)."""
    return seconds * TIME_FACTOR


def derive_secret(code, id_a, id_b):
    salt = "|".join(sorted([id_a, id_b])).encode("utf-8")
    key = hashlib.pbkdf2_hmac("sha256", code.encode("utf-8"), salt, 100000, 32)
    return base64.b64encode(key).decode("ascii")


def make_proof(secret, device_id, nonce_a, nonce_b):
    text = device_id + "|" + "|".join(sorted([nonce_a, nonce_b]))
    digest = hmac.new(base64.b64decode(secret), text.encode("utf-8"), hashlib.sha256).digest()
    return base64.b64encode(digest).decode("ascii")


def new_nonce():
    return base64.b64encode(os.urandom(16)).decode("ascii")


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Conn:
    """One TCP connection speaking frames."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    @classmethod
    def dial(cls, port, source="127.0.0.1"):
        """`source` is the loopback address we come from: each stands for another host."""
        return cls(socket.create_connection(("127.0.0.1", port), timeout=limit(5), source_address=(source, 0)))

    def send(self, message):
        body = json.dumps(message, separators=(",", ":"), ensure_ascii=False).encode("utf-8")
        self.sock.sendall(struct.pack(">I", len(body)) + body)

    def send_raw(self, data):
        self.sock.sendall(data)

    def _fill(self, count, deadline):
        while len(self.buffer) < count:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError()
            self.sock.settimeout(remaining)
            try:
                chunk = self.sock.recv(65536)
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                return False
            self.buffer += chunk
        return True

    def recv(self, timeout=None):
        """The next message; None when the connection ended; TimeoutError when nothing came within
        `timeout` (by default the host's handshake wait and a margin for this machine)."""
        deadline = time.monotonic() + (MESSAGE_WAIT + limit(5) if timeout is None else timeout)
        if not self._fill(4, deadline):
            return None
        (length,) = struct.unpack(">I", self.buffer[:4])
        if not self._fill(4 + length, deadline):
            return None
        body, self.buffer = self.buffer[4:4 + length], self.buffer[4 + length:]
        return json.loads(body.decode("utf-8"))

    def expect_closed(self, within):
        """Reads until the host closes (within `within` seconds on an idle machine, scaled); returns
        the messages that came first."""
        got = []
        deadline = time.monotonic() + limit(within)
        while True:
            try:
                message = self.recv(max(deadline - time.monotonic(), 0.01))
            except TimeoutError:
                raise Failure("the host kept the connection open")
            if message is None:
                return got
            got.append(message)

    def close(self):
        self.sock.close()


class Host:
    """Our endpoint in its own process."""

    def __init__(self, path, *args):
        self.proc = subprocess.Popen([path, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.id = self.wait_for("id ")
        self.port = int(self.wait_for("port "))

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def wait_for(self, prefix, timeout=30):
        deadline = time.monotonic() + limit(timeout)
        while True:
            try:
                line = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                raise Failure("the host did not say " + prefix.strip())
            if line is None:
                raise Failure("the host ended before saying " + prefix.strip())
            if line.startswith(prefix):
                return line[len(prefix):]

    def rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def finish(self):
        """Ends the host; gives what it stored and whether a code is still on offer."""
        self.proc.stdin.close()
        paired = json.loads(self.wait_for("paired "))
        pending = self.wait_for("pending ") == "yes"
        self.proc.wait(timeout=limit(10))
        return paired, pending


def handshake(conn, host, my_id, secret, tamper=None):
    """Runs our side up to our proof (the same on either end). Returns the host's hello and auth
    and our nonce."""
    conn.send({"type": "hello", "deviceId": my_id, "name": "مرجع"})
    hello = conn.recv()
    check(hello and hello["type"] == "hello" and hello["deviceId"] == host.id, "no hello from the host")
    my_nonce = new_nonce()
    conn.send({"type": "auth", "nonce": my_nonce})
    auth = conn.recv()
    check(auth and auth["type"] == "auth", "no auth from the host: %r" % (auth,))
    check(len(base64.b64decode(auth["nonce"])) == 16, "the host's nonce is not 16 bytes")
    proof = make_proof(secret, my_id, my_nonce, auth["nonce"])
    if tamper:
        proof = tamper(proof)
    conn.send({"type": "proof", "proof": proof})
    return hello, auth, my_nonce


def dial_and_exchange(host, my_id, secret):
    """Dials the listening host, checks its proof and the link, and swaps one change set each."""
    conn = Conn.dial(host.port)
    _, auth, my_nonce = handshake(conn, host, my_id, secret)
    proof = conn.recv()
    check(proof and proof["type"] == "proof", "no proof from the host: %r" % (proof,))
    check(proof["proof"] == make_proof(secret, host.id, my_nonce, auth["nonce"]), "the host's proof is wrong")
    check(host.wait_for("link ") == my_id, "the host linked someone else")
    first = conn.recv()
    check(first and first["type"] == "changeset" and first["data"]["originDeviceId"] == host.id,
          "no change set from the host")
    data = {"originDeviceId": my_id, "changes": []}
    conn.send({"type": "changeset", "data": data})
    check(json.loads(host.wait_for("changeset ")) == data, "the host did not receive our change set")
    conn.close()


def good_dial(path):
    host = Host(path, "--listen", CODE)
    my_id = str(uuid.uuid4())
    secret = derive_secret(CODE, my_id, host.id)
    dial_and_exchange(host, my_id, secret)
    paired, pending = host.finish()
    check(paired == [{"deviceId": my_id, "name": "مرجع", "secret": secret}], "stored: %r" % (paired,))
    check(not pending, "the code is still on offer after pairing")


def answer_dial(listener, host, my_id, secret):
    """Takes the host's call, checks its proof and the link, and reads its first change set."""
    listener.settimeout(limit(10))
    sock, _ = listener.accept()
    conn = Conn(sock)
    _, auth, my_nonce = handshake(conn, host, my_id, secret)
    proof = conn.recv()
    check(proof and proof["type"] == "proof", "no proof from the host")
    check(proof["proof"] == make_proof(secret, host.id, my_nonce, auth["nonce"]), "the host's proof is wrong")
    check(host.wait_for("dialled ") == "ok", "the host has no link")
    first = conn.recv()
    check(first and first["type"] == "changeset", "no change set from the host")
    return conn


def good_listen(path):
    listener = socket.create_server(("127.0.0.1", 0))
    my_id = str(uuid.uuid4())
    host = Host(path, "--dial", "127.0.0.1:%d" % listener.getsockname()[1], "--code", CODE)
    secret = derive_secret(CODE, my_id, host.id)
    conn = answer_dial(listener, host, my_id, secret)
    change = {"table": "clients", "id": "c1", "hlc": "5:0:" + my_id, "isDeleted": False,
              "values": {"id": "c1", "updated_at": "5:0:" + my_id, "bytes": [0, 7, 255], "n": 2.5}}
    data = {"originDeviceId": my_id, "changes": [change]}
    conn.send({"type": "changeset", "data": data})
    check(json.loads(host.wait_for("changeset ")) == data, "the host did not receive our change set")
    conn.close()
    paired, _ = host.finish()
    check(paired == [{"deviceId": my_id, "name": "مرجع", "secret": secret}], "stored: %r" % (paired,))


def refused_after_hello(path, make_id):
    host = Host(path, "--listen", CODE)
    conn = Conn.dial(host.port)
    hello = conn.recv()
    check(hello and hello["type"] == "hello", "no hello from the host")
    conn.send({"type": "hello", "deviceId": make_id(hello), "name": "x"})
    got = conn.expect_closed(5)
    check([m["type"] for m in got] == ["authFail"], "expected one authFail, got %r" % (got,))
    return host


def nothing_stored(host, pending_expected=True):
    paired, pending = host.finish()
    check(paired is None, "something was stored: %r" % (paired,))
    check(pending == pending_expected, "the code on offer is %s" % ("gone" if pending_expected else "kept"))


def own_id(path):
    nothing_stored(refused_after_hello(path, lambda hello: hello["deviceId"]))


def empty_id(path):
    nothing_stored(refused_after_hello(path, lambda hello: ""))


def closed_without_answer(path, data):
    host = Host(path, "--listen", CODE)
    conn = Conn.dial(host.port)
    conn.send_raw(data)
    started = time.monotonic()
    got = conn.expect_closed(MESSAGE_WAIT + 5)
    # The host's hello may be lost to the reset of a connection cut while we still send.
    check([m["type"] for m in got] in (["hello"], []), "the host answered: %r" % (got,))
    # Cut for the frame, not by the handshake's wait, which never ends early.
    elapsed = time.monotonic() - started
    check(elapsed < MESSAGE_WAIT - 0.5, "the host waited for its handshake's end: %.1f s" % elapsed)
    return host


def oversized_length(path):
    nothing_stored(closed_without_answer(path, struct.pack(">I", 0x08000001)))


def handshake_frame_limit(path):
    # 64 KiB exactly is a frame like any other ...
    host = Host(path, "--listen", CODE)
    conn = Conn.dial(host.port)
    hello = {"type": "hello", "deviceId": str(uuid.uuid4()), "name": ""}
    body = json.dumps(hello, separators=(",", ":")).encode()
    hello["name"] = "x" * (65536 - len(body))
    conn.send(hello)
    check(conn.recv()["type"] == "hello" and conn.recv()["type"] == "auth", "a 64 KiB hello was refused")
    conn.close()
    nothing_stored(host)
    # ... and one byte more before authentication ends the connection.
    nothing_stored(closed_without_answer(path, struct.pack(">I", 65537) + b" " * 65537))


def silence(path):
    host = Host(path, "--listen", CODE)
    conn = Conn.dial(host.port)
    started = time.monotonic()
    got = conn.expect_closed(MESSAGE_WAIT + 5)
    elapsed = time.monotonic() - started
    check([m["type"] for m in got] == ["hello"], "unexpected messages: %r" % (got,))
    check(MESSAGE_WAIT - 0.5 <= elapsed <= MESSAGE_WAIT + limit(3), "closed after %.1f s" % elapsed)
    nothing_stored(host)


def refused_proof(path, tamper):
    host = Host(path, "--listen", CODE)
    my_id = str(uuid.uuid4())
    conn = Conn.dial(host.port)
    handshake(conn, host, my_id, derive_secret(CODE, my_id, host.id), tamper)
    got = conn.expect_closed(5)
    check([m["type"] for m in got] == ["authFail"], "expected one authFail, got %r" % (got,))
    return host


def proof_last_char(path):
    def change_last(proof):
        # The last character before the padding, so the text stays valid Base64 of 32 bytes.
        index = len(proof) - 2
        return proof[:index] + ("A" if proof[index] != "A" else "B") + proof[index + 1:]
    nothing_stored(refused_proof(path, change_last))


def empty_proof(path):
    nothing_stored(refused_proof(path, lambda proof: ""))


def three_bad_proofs(path):
    host = Host(path, "--listen", CODE)
    for _ in range(3):
        my_id = str(uuid.uuid4())
        conn = Conn.dial(host.port)
        handshake(conn, host, my_id, derive_secret("000000", my_id, host.id))
        check([m["type"] for m in conn.expect_closed(5)] == ["authFail"], "a wrong code was not refused")
    # The code is withdrawn: even the right one no longer pairs.
    conn = Conn.dial(host.port)
    check(conn.recv()["type"] == "hello", "no hello")
    conn.send({"type": "hello", "deviceId": str(uuid.uuid4()), "name": ""})
    check([m["type"] for m in conn.expect_closed(5)] == ["authFail"], "the right code still paired")
    nothing_stored(host, pending_expected=False)


def new_secret():
    return base64.b64encode(os.urandom(32)).decode("ascii")


def stored_dial(path):
    # Paired before: the host, listening, proves itself once our proof is in, and we link.
    my_id, secret = str(uuid.uuid4()), new_secret()
    host = Host(path, "--paired", my_id + "=" + secret)
    dial_and_exchange(host, my_id, secret)
    paired, _ = host.finish()
    check(paired == [{"deviceId": my_id, "name": "", "secret": secret}], "stored: %r" % (paired,))


def stored_listen(path):
    # Paired before: the host dials us and proves itself first; we answer as the protocol says.
    listener = socket.create_server(("127.0.0.1", 0))
    my_id, secret = str(uuid.uuid4()), new_secret()
    host = Host(path, "--paired", my_id + "=" + secret, "--dial", "127.0.0.1:%d" % listener.getsockname()[1])
    conn = answer_dial(listener, host, my_id, secret)
    conn.close()
    paired, _ = host.finish()
    check(paired == [{"deviceId": my_id, "name": "", "secret": secret}], "stored: %r" % (paired,))


def harvest(path):
    host = Host(path, "--listen", CODE)
    collect_nothing(host, str(uuid.uuid4()))
    nothing_stored(host)


def stored_harvest(path):
    # Posing as a paired device without its secret: no proof to try codes against.
    my_id, secret = str(uuid.uuid4()), new_secret()
    host = Host(path, "--paired", my_id + "=" + secret)
    collect_nothing(host, my_id)
    paired, _ = host.finish()
    check(paired == [{"deviceId": my_id, "name": "", "secret": secret}], "stored: %r" % (paired,))


def collect_nothing(host, my_id):
    """Dials as my_id without its secret: the host sends no proof before ours, and refuses ours."""
    conn = Conn.dial(host.port)
    conn.send({"type": "hello", "deviceId": my_id, "name": ""})
    check(conn.recv()["type"] == "hello", "no hello")
    conn.send({"type": "auth", "nonce": new_nonce()})
    check(conn.recv()["type"] == "auth", "no auth")
    # A proof the host sent before ours would come in the stream before its answer to ours.
    conn.send({"type": "proof", "proof": base64.b64encode(b"\0" * 32).decode()})
    got = conn.expect_closed(5)
    check([m["type"] for m in got] == ["authFail"], "expected one authFail, got %r" % (got,))


def silent_flood(path):
    host = Host(path, "--listen", CODE)
    before = host.rss_kib()
    conns = [Conn.dial(host.port) for _ in range(20)]
    started = time.monotonic()
    peak = before
    closed_at = [None] * len(conns)

    def watch(i):
        try:
            conns[i].expect_closed(MESSAGE_WAIT + 5)
            closed_at[i] = time.monotonic() - started
        except Failure:
            pass

    threads = [threading.Thread(target=watch, args=(i,)) for i in range(len(conns))]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        peak = max(peak, host.rss_kib())
        time.sleep(0.2)
    check(all(c is not None and c <= MESSAGE_WAIT + limit(3) for c in closed_at), "not refused in time: %r" % closed_at)
    check(peak - before < 16 * 1024, "memory grew by %d KiB" % (peak - before))
    # The slots are free again: a proper peer still pairs.
    my_id = str(uuid.uuid4())
    secret = derive_secret(CODE, my_id, host.id)
    conn = Conn.dial(host.port)
    handshake(conn, host, my_id, secret)
    check(conn.recv()["type"] == "proof", "no proof after the flood")
    check(host.wait_for("link ") == my_id, "no link after the flood")
    conn.close()
    paired, _ = host.finish()
    check([d["deviceId"] for d in paired] == [my_id], "stored: %r" % (paired,))


def flood_from_one_host(path):
    # Twenty silent connections from one host hold two slots; a device elsewhere still pairs.
    host = Host(path, "--listen", CODE)
    started = time.monotonic()
    conns = [Conn.dial(host.port, "127.0.0.2") for _ in range(20)]
    my_id = str(uuid.uuid4())
    secret = derive_secret(CODE, my_id, host.id)
    conn = Conn.dial(host.port)
    handshake(conn, host, my_id, secret)
    check(conn.recv()["type"] == "proof", "no proof during the flood")
    check(host.wait_for("link ") == my_id, "no link during the flood")
    conn.close()
    # Each ends, watched all at once: one refused at once, one held until the handshake's wait
    # ends it, which never comes early.
    ends = [None] * len(conns)

    def watch(i):
        try:
            ends[i] = (conns[i].expect_closed(MESSAGE_WAIT + 5), time.monotonic() - started)
        except Failure:
            pass

    threads = [threading.Thread(target=watch, args=(i,)) for i in range(len(conns))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    check(all(end is not None for end in ends), "silent connections of one host were kept open")
    for got, _ in ends:
        check([m["type"] for m in got] in (["hello"], []), "the host answered: %r" % (got,))
    held = sum(1 for _, closed in ends if closed >= MESSAGE_WAIT - 0.5)
    check(held == 2, "%d silent connections of one host were held" % held)
    for flood in conns:
        flood.close()
    paired, _ = host.finish()
    check([d["deviceId"] for d in paired] == [my_id], "stored: %r" % (paired,))


CASES = {f.__name__: f for f in (good_dial, good_listen, own_id, empty_id, oversized_length,
                                   handshake_frame_limit, silence, proof_last_char, empty_proof,
                                   three_bad_proofs, harvest, silent_flood, stored_dial, stored_listen,
                                   stored_harvest, flood_from_one_host)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    try:
        CASES[args.case](args.host)
    except (Failure, TimeoutError, OSError, KeyError, TypeError, json.JSONDecodeError) as e:
        print("FAILED %s: %s: %s" % (args.case, type(e).__name__, e), file=sys.stderr)
        return 1
    print("passed", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
