#!/usr/bin/env python3
"""The WinINet codes of the Linux build's internet client against real faults.

Run inside scripts/netns-run:

    error_codes.py NATIVE_PROBE [WINE_PROBE]

For each fault of the table below it sets the fault up (a simulator switch,
or a small server of its own on 127.0.0.5 with the provider's name pointed
there), runs the native vorn-fault-probe and checks that its verdict is the
table's code. With WINE_PROBE it runs the Windows probe under Wine against
the same fault and checks that Wine gives the same code, so that the table
stays the one that Wine gives. --print shows each probe's whole output.
"""
import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CONTROL = os.environ.get("VORN_SIM_CONTROL", "")
ASIDE = "127.0.0.5"   # where this script's own servers listen
TIMEOUT_MS = 2000     # every time-out of the probe


def control(path):
    with urllib.request.urlopen(urllib.request.Request(CONTROL + path, method="POST"),
                                timeout=10) as reply:
        return json.load(reply)


def web_body(login):
    return "Login=%s&Password=%s\r\n" % (login, "0" * 32)


# ---- Servers of this script's own --------------------------------------------

class Server:
    """Listens on ASIDE:port and treats every connection with `handle`."""

    def __init__(self, port, handle, backlog=8):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((ASIDE, port))
        self.sock.listen(backlog)
        self.handle = handle
        self.held = []
        if handle:
            threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        try:
            self.handle(conn)
        except OSError:
            pass

    def close(self):
        for conn in self.held:
            try:
                conn.close()
            except OSError:
                pass
        try:
            self.sock.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread
        except OSError:
            pass
        self.sock.close()


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return data
        data += chunk
    return data


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def hold(conn):
    time.sleep(30)


def close_unanswered(conn):
    read_request(conn)
    conn.close()


def garbage(conn):
    read_request(conn)
    conn.sendall(b"this is not HTTP at all\r\n\r\n")
    conn.close()


def reset_mid_body(conn):
    read_request(conn)
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<code>0</code>")
    time.sleep(0.2)
    reset(conn)


def plain_on_tls_port(conn):
    conn.recv(4096)
    conn.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
    conn.close()


class BlackHole(Server):
    """A listener whose accept queue is full, so that the kernel drops new
    connection attempts and a connect waits until its time-out."""

    def __init__(self, port):
        super().__init__(port, None, backlog=0)
        self.fillers = []
        for _ in range(4):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect((ASIDE, port))
            except BlockingIOError:
                pass
            self.fillers.append(s)
        time.sleep(0.2)

    def close(self):
        for s in self.fillers:
            s.close()
        super().close()


# ---- The faults ---------------------------------------------------------------

WEB = ("billing.vorn.example", 80, 0)
CARDS = ("cards.vorn.example", 9001, 1)

# name, what sets it up, target, body, the code that the module's text
# gives, and (in a few rows) why the row is not run under Wine
FAULTS = [
    ("name not resolved", ("hosts", "billing.vorn.example", "none"), WEB, web_body("load0001"), 12007),
    ("connection refused", ("sim", "/listen?port=80&on=0"), WEB, web_body("load0001"), 12029),
    # Wine does not time a connect out at all: the kernel gives up after
    # 136 s, and Wine says 12029 (measured). Windows says 12002, as here.
    ("connect times out", ("own", "billing.vorn.example", 80, BlackHole), WEB, web_body("x"), 12002,
     "not under Wine"),
    # Wine does not time a TLS handshake out either: it waits as long as
    # the server holds the connection, then says 12157 (measured).
    ("TLS handshake never answered", ("own", "cards.vorn.example", 9001, hold), CARDS, "x", 12002,
     "not under Wine"),
    ("no answer to the request", None, WEB, web_body("hang_status"), 12030),
    ("reset after the request", None, WEB, web_body("reset"), 12030),
    # Wine lets the send succeed with status 0 (code 0 in the text), or
    # reads the first line as a status of 200 and the rest as the body.
    ("closed without an answer", ("own", "billing.vorn.example", 80, close_unanswered), WEB,
     web_body("x"), 12152, "Wine: status 0"),
    ("an answer that is not HTTP", ("own", "billing.vorn.example", 80, garbage), WEB,
     web_body("x"), 12152, "Wine: status 200"),
    ("body stops halfway", None, WEB, web_body("hang_body"), 10060),
    ("body closed halfway", None, WEB, web_body("close_mid"), 12031),
    ("body reset halfway", ("own", "billing.vorn.example", 80, reset_mid_body), WEB, web_body("x"), 10054),
    ("plain HTTP on the TLS port", ("own", "cards.vorn.example", 9001, plain_on_tls_port), CARDS, "x", 12157),
    ("certificate out of date", ("sim", "/tls?port=9001&cert=expired"), CARDS, "x", 12037),
    ("certificate for another name", ("sim", "/tls?port=9001&cert=wrongname"), CARDS, "x", 12038),
    ("certificate of an untrusted CA", ("sim", "/tls?port=9001&cert=untrusted"), CARDS, "x", 12057),
]


def set_up(setup):
    """Makes the fault; returns what to undo afterwards."""
    if setup is None:
        return None
    if setup[0] == "sim":
        control(setup[1])
        return None
    if setup[0] == "hosts":
        control("/hosts?name=%s&addr=%s" % (setup[1], setup[2]))
        return None
    _, name, port, behaviour = setup
    server = behaviour(port) if isinstance(behaviour, type) else Server(port, behaviour)
    control("/hosts?name=%s&addr=%s" % (name, ASIDE))
    return server


def run_probe(command, target, body):
    host, port, secure = target
    args = command + [host, str(port), str(secure), str(TIMEOUT_MS), body]
    started = time.monotonic()
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    seconds = time.monotonic() - started
    output = done.stdout.replace("\r", "")
    verdict = [l for l in output.splitlines() if l.startswith("verdict: ")]
    return (verdict[-1][len("verdict: "):] if verdict else "none"), output, seconds


def main(argv):
    show = "--print" in argv
    argv = [a for a in argv if a != "--print"]
    if len(argv) < 2 or not CONTROL:
        print(__doc__)
        return 2
    probes = [("native", [argv[1]])]
    if len(argv) > 2:
        probes.append(("wine", [os.path.join(ROOT, "scripts", "wine-run"), argv[2]]))
    failures = 0
    runs = 0
    for name, setup, target, body, code, *wine_differs in FAULTS:
        for label, command in probes:
            if label == "wine" and wine_differs:
                continue
            runs += 1
            control("/reset?switches=1")
            server = set_up(setup)
            try:
                verdict, output, seconds = run_probe(command, target, body)
            finally:
                if server:
                    server.close()
            good = verdict == "failed %d" % code
            failures += not good
            print("%-4s %-6s %-32s %-14s %.1f s" % ("ok" if good else "FAIL", label, name,
                                                   verdict, seconds))
            if show or not good:
                print("       " + output.strip().replace("\n", "\n       "))
    control("/reset?switches=1")
    print("%d of %d checks failed" % (failures, runs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
