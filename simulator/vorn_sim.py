#!/usr/bin/env python3
"""Simulator of the VORN provider's billing services, for the module's tests.

Serves, on 127.0.0.1 by default:
  port 80    the billing web form (plain HTTP)
  port 9001  the card service (SOAP 1.2 over HTTPS)
  port 9002  the phone services (SOAP 1.2 over HTTPS)
  port 8099  a JSON control API (plain HTTP): counts, request log, switches.

Standard library only. simulator/README.md describes the data file, the
control API and the generated load accounts. Meant to run inside
scripts/netns-run, which makes the certificates and the hosts file.
"""

import argparse
import datetime
import email.utils
import gzip
import hashlib
import http.server
import ipaddress
import itertools
import json
import os
import re
import signal
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import uuid
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape as xml_escape

SOAP12_NS = "http://www.w3.org/2003/05/soap-envelope"
CARD_NS = "VORN-CARDS-USER-SERVICE"
PHONE_NS = "http://billing.vorn.example"
WEB_PATH = "/v2/VORNOnLine/v2/get_card_info.asp"
SOAP_PATH = "/service.asmx"
REDIRECT_PATH = "/v2/VORNOnLine/v2/moved.asp"
CERT_NAMES = ("good", "expired", "wrongname", "untrusted")
# /tls?cert=silent: the port accepts and then says nothing, no handshake;
# /tls?cert=plain: it answers whatever comes first in plain HTTP, a 400.
SILENT, PLAIN = "silent", "plain"

CARD_OPERATIONS = ("GetRealmIdByCard", "LoginByRealmID2", "GetCardInfo", "Logoff")
PHONE_OPERATIONS = ("GetPhoneActiveServices",)

HANG_MS = 60000              # how long a hanging reply holds the socket (POST /hang)
HANDSHAKE_SECONDS = 15.0     # TLS handshake time limit
MAX_HEADER_BYTES = 64 * 1024
MAX_BODY_BYTES = 16 * 1024 * 1024

FORM_RE = re.compile(rb"\ALogin=(.*)&Password=([0-9A-F]{32})\r\n\Z", re.S)
OFFSET_RE = re.compile(r"([+-])(\d+)([dhms])")

REASONS = {200: "OK", 301: "Moved Permanently", 400: "Bad Request", 404: "Not Found",
           405: "Method Not Allowed", 415: "Unsupported Media Type",
           500: "Internal Server Error"}


def log(*parts):
    print("vorn_sim:", *parts, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- data

def md5_hex(data):
    return hashlib.md5(data).hexdigest().upper()


def now_local():
    """The local time in whole seconds, as the module's GetLocalTime sees it."""
    return datetime.datetime.now().replace(microsecond=0)


def parse_offset(text):
    """'+10d+1h' -> timedelta. Units d, h, m, s; every term carries its sign."""
    text = text.replace(" ", "")
    pos, delta = 0, datetime.timedelta()
    for m in OFFSET_RE.finditer(text):
        if m.start() != pos:
            break
        n = int(m.group(2)) * (1 if m.group(1) == "+" else -1)
        unit = {"d": "days", "h": "hours", "m": "minutes", "s": "seconds"}[m.group(3)]
        delta += datetime.timedelta(**{unit: n})
        pos = m.end()
    if pos != len(text):
        raise ValueError("bad time offset %r" % text)
    return delta


def expand(value, now=None):
    """A data-file value as bytes (UTF-8 for text).

    A string is itself; a list is its parts joined; {"hex": "d0"} is raw
    bytes; {"repeat": s, "times": n} is s n times; {"now": "+10d+1h",
    "format": "%Y-%m-%dT%H:%M:%S"} is the local time plus the offset."""
    if value is None:
        return b""
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, (int, float)):
        return str(value).encode("ascii")
    if isinstance(value, list):
        return b"".join(expand(v, now) for v in value)
    if isinstance(value, dict):
        if "hex" in value:
            return bytes.fromhex(value["hex"])
        if "xml" in value:
            return value["xml"].encode("utf-8")
        if "repeat" in value:
            return expand(value["repeat"], now) * int(value["times"])
        if "now" in value:
            when = (now or now_local()) + parse_offset(value["now"])
            return when.strftime(value.get("format", "%Y-%m-%dT%H:%M:%S")).encode("ascii")
        if "falling" in value:
            return b"%.2f" % falling_money(int(value["falling"]), time.time())
    raise ValueError("cannot expand %r" % (value,))


# The falling accounts spend at a steady rate and are topped up every 30
# days with 25 days' worth; account n's periods begin n * 3 days after
# 2020-01-01 00:00 UTC and every 30 days from then.
FALLING_EPOCH = 1577836800
FALLING_PERIOD = 30 * 86400
FALLING_TOP_UP_DAYS = 25


def falling_rate(n):
    """Money that falling account n spends a day: 10, 20, ... 100."""
    return (n % 10 + 1) * 10


def falling_money(n, now):
    """The balance of falling account n at Unix time `now`."""
    into = (now - FALLING_EPOCH - n * 3 * 86400) % FALLING_PERIOD
    return falling_rate(n) * (FALLING_TOP_UP_DAYS - into / 86400)


def generated_falling(n):
    """Falling account n; README.md gives the same rules."""
    return {
        "login": "fall%04d" % n,
        "password": "pw%04d" % n,
        "generated": True,
        "reply": {
            "code": "0",
            "money": {"falling": n},
            "overdraft": "%d" % ((n % 3) * 50),
            "active": "1",
            "minutes": "0",
            "tarif": "\u0422\u0430\u0440\u0438\u0444 %04d" % n,
            "tarif_days": "30",
            "tarif_days_left": "30",
        },
    }


def generated_web(n, prefix):
    """Load account n of the web form; README.md gives the same rules."""
    return {
        "login": "%s%04d" % (prefix, n),
        "password": "pw%04d" % n,
        "generated": True,
        "reply": {
            "code": "0",
            "money": "%d.%02d" % (n, n % 100),
            "overdraft": "%d" % ((n % 7) * 100),
            "active": "%d" % (n % 2),
            "minutes": "%d.5" % (n % 60),
            "tarif": "\u0422\u0430\u0440\u0438\u0444 %04d" % n,
            "tarif_days": "30",
            "tarif_days_left": "%d" % (n % 31),
        },
    }


def generated_card(n, first):
    """Load card n; README.md gives the same rules."""
    acc = {
        "card": "%010d" % (first + n),
        "password": "pw%04d" % n,
        "realm": n % 4,
        "user_ip": "10.20.%d.%d" % (n // 256, n % 256),
        "generated": True,
        "info": {
            "MONEY": "%d.25" % n,
            "ACCOUNT_MONEY": "%d.75" % n,
            "ACCOUNT_OVERDRAFT": "%d" % ((n % 10) * 50),
            "TARIF_PLAN_COMMENT": "Plan %04d" % n,
            "TARIF_CHANGE_TIME": {"now": "+%dd+1h" % (n % 20 + 1)},
            "REG_DATE": {"now": "-%dd" % (n % 30 + 1)},
        },
    }
    if acc["realm"] == 3:
        acc["phone"] = {"TARIF_PLAN_NAME": "Phone %04d" % n, "LEVEL": "2"}
    return acc


class Accounts:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.data = json.load(f)
        self.messages = self.data.get("messages", {})
        self.web_list = list(self.data.get("web", []))
        self.card_list = list(self.data.get("cards", []))
        gen = self.data.get("generated", {})
        if "web" in gen:
            g = gen["web"]
            self.web_list += [generated_web(n, g.get("prefix", "load")) for n in range(int(g["count"]))]
        if "falling" in gen:
            self.web_list += [generated_falling(n) for n in range(int(gen["falling"]["count"]))]
        if "cards" in gen:
            g = gen["cards"]
            self.card_list += [generated_card(n, int(g["first"])) for n in range(int(g["count"]))]
        self.web = {}
        for acc in self.web_list:
            key = acc["login"].encode("cp1251")
            if len(key) == 10:
                raise ValueError("web login %r has 10 characters, which makes it a card" % acc["login"])
            if key in self.web:
                raise ValueError("duplicate web login %r" % acc["login"])
            acc["_digest"] = md5_hex(acc.get("password", "").encode("cp1251"))
            self.web[key] = acc
        self.cards = {}
        for acc in self.card_list:
            if acc["card"] in self.cards:
                raise ValueError("duplicate card %r" % acc["card"])
            self.cards[acc["card"]] = acc
        for acc in self.web_list + self.card_list:
            for key in ("reply", "info", "phone"):   # fail early on bad values
                for v in acc.get(key, {}).values():
                    expand(v)
        for acc in self.web_list:
            check_shape(acc.get("shape", {}))
        for acc in self.card_list:
            for op, shape in acc.get("shape", {}).items():
                if op not in CARD_OPERATIONS + PHONE_OPERATIONS:
                    raise ValueError("card %s: no operation %r to shape" % (acc["card"], op))
                check_shape(shape)

    def message(self, name):
        return self.messages.get(name, name)

    def public(self):
        """The loaded data, generated accounts included, for GET /accounts."""
        def clean(acc):
            out = {k: v for k, v in acc.items() if not k.startswith("_")}
            if "_digest" in acc:
                out["digest"] = acc["_digest"]
            return out
        return {"messages": self.messages,
                "web": [clean(a) for a in self.web_list],
                "cards": [clean(a) for a in self.card_list],
                "generated": self.data.get("generated", {})}


# ---------------------------------------------------------------- replies

SHAPE_KEYS = {"cut_after", "cut_by", "byte_ms", "trickle_ms", "burst", "delay_ms", "length",
              "status_line", "bare", "lines", "line_end", "interim", "chunked", "chunk_size",
              "after", "gzip"}
CUT_BY = ("close", "reset", "hang")
CHUNKED = ("whole", "no_last")
# Shapes that make a head or framing of their own: the connection is never
# kept after them, so that nothing they sent can be read as a later reply.
RAW_KEYS = {"status_line", "bare", "lines", "line_end", "interim", "chunked", "chunk_size",
            "after", "gzip"}


class Reply:
    """What to send back. mode: normal, hang_status, hang_body, close_body, reset,
    close_unanswered (FIN, nothing sent), not_http (a line that is no status line).
    shape: how a normal reply travels (README.md, "Reply shapes")."""

    def __init__(self, status=200, body=b"", ctype="text/plain; charset=utf-8",
                 headers=None, mode="normal", note=None, shape=None):
        self.status, self.body, self.ctype = status, body, ctype
        self.headers = headers or []
        self.mode, self.note = mode, note
        self.shape = shape or {}


def check_shape(shape):
    """Fails early on a shape the simulator cannot send."""
    unknown = set(shape) - SHAPE_KEYS
    if unknown:
        raise ValueError("unknown shape keys %s" % sorted(unknown))
    if shape.get("cut_by", "close") not in CUT_BY:
        raise ValueError("cut_by must be one of %s" % ", ".join(CUT_BY))
    if shape.get("chunked", "whole") not in CHUNKED:
        raise ValueError("chunked must be one of %s" % ", ".join(CHUNKED))
    if "chunk_size" in shape and "chunked" not in shape:
        raise ValueError("chunk_size needs chunked")
    if shape.get("bare") and set(shape) & {"lines", "chunked", "gzip"}:
        raise ValueError("bare takes no header lines")


def chunk_framing(body, shape):
    """The body as one chunk (its size line `chunk_size` when given, "{hex}"
    in it the body's length in hexadecimal), then,
    for "whole", the last chunk and a trailer field."""
    size = shape.get("chunk_size", "{hex}").replace("{hex}", "%x" % len(body)).encode("latin-1")
    framed = size + b"\r\n" + body + b"\r\n"
    if shape["chunked"] == "whole":
        framed += b"0\r\nX-Trailer: end\r\n\r\n"
    return framed


def shaped_head(reply, body, keep, echo_keep, version):
    """The head's lines: the status line (or `status_line`), the simulator's
    own headers, the framing's and the shape's `lines` ("{length}" in them
    is the body's length); `bare`: the status line alone."""
    shape = reply.shape
    status = shape.get("status_line",
                       "HTTP/1.1 %d %s" % (reply.status, REASONS.get(reply.status, "Status")))
    if shape.get("bare"):
        return [status]
    head = [status,
            "Date: %s" % email.utils.formatdate(usegmt=True),
            "Server: vorn-sim",
            "Cache-Control: private",
            "Content-Type: %s" % reply.ctype]
    if shape.get("gzip"):
        head.append("Content-Encoding: gzip")
    if "chunked" in shape:
        head.append("Transfer-Encoding: chunked")
    elif shape.get("length", True):
        head.append("Content-Length: %d" % len(body))
    head += [line.replace("{length}", str(len(body))) for line in shape.get("lines", [])]
    head += ["%s: %s" % kv for kv in reply.headers]
    if not keep:
        head.append("Connection: close")
    elif echo_keep or version != "HTTP/1.1":
        head.append("Connection: Keep-Alive")
    return head


def cut_position(body, shape):
    """Where the body is cut: right after the first cut_after; None: not cut."""
    if "cut_after" not in shape:
        return None
    marker = shape["cut_after"].encode("utf-8")
    i = body.find(marker)
    if i < 0:
        raise ValueError("cut_after %r is not in the reply" % shape["cut_after"])
    return i + len(marker)


def byte_interval(body, shape):
    """Seconds between two bytes of a trickled body; 0: sent at once."""
    if "byte_ms" in shape:
        return shape["byte_ms"] / 1000.0
    if "trickle_ms" in shape and body:
        return shape["trickle_ms"] / 1000.0 / len(body)
    return 0


def web_document(elements, now=None):
    out = [b'<?xml version="1.0" encoding="utf-8"?>\r\n<card_info>\r\n']
    for name, value in elements.items():
        out.append(b"<%s>%s</%s>\r\n" % (name.encode(), expand(value, now), name.encode()))
    out.append(b"</card_info>\r\n")
    return b"".join(out)


def web_reply(body, shape=None):
    return Reply(200, body, "text/xml; charset=utf-8", shape=shape)


def soap_envelope(inner):
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<soap:Envelope xmlns:soap="%s" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
            ' xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>%s</soap:Body></soap:Envelope>'
            % (SOAP12_NS, inner)).encode("utf-8")


def soap_ok(operation, ns, inner):
    body = soap_envelope('<%sResponse xmlns="%s">%s</%sResponse>'
                         % (operation, xml_escape(ns, {'"': "&quot;"}), inner, operation))
    return Reply(200, body, "application/soap+xml; charset=utf-8")


def soap_fault(reason, code="soap:Receiver", note=None):
    inner = ('<soap:Fault><soap:Code><soap:Value>%s</soap:Value></soap:Code>'
             '<soap:Reason><soap:Text xml:lang="en">%s</soap:Text></soap:Reason>'
             '<soap:Detail /></soap:Fault>' % (code, xml_escape(reason)))
    return Reply(500, soap_envelope(inner), "application/soap+xml; charset=utf-8",
                 note=note or reason)


def xml_text(value, now):
    """A data-file value as XML element text: escaped, but for the parts
    written {"xml": "&#1071;"}, which stand as they are."""
    if isinstance(value, dict) and "xml" in value:
        return value["xml"]
    if isinstance(value, list):
        return "".join(xml_text(v, now) for v in value)
    return xml_escape(expand(value, now).decode("utf-8", "replace"))


def elements_xml(elements, now):
    return "".join("<%s>%s</%s>" % (name, xml_text(value, now), name)
                   for name, value in elements.items())


# ---------------------------------------------------------------- state

class Stats:
    """Counts, request log and card sessions; one lock guards all of it."""

    def __init__(self, ports, max_log):
        self.lock = threading.Lock()
        self.ports = ports
        self.max_log = max_log
        self.reset()

    def reset(self):
        with self.lock:
            if not hasattr(self, "open"):
                self.open = {p: 0 for p in self.ports}      # live, never reset
                self.conn_seq = 0                           # ids stay unique across resets
            self.port = {p: {"connections": 0, "tls_handshakes": 0, "tls_failures": 0,
                             "requests": 0, "max_open_connections": self.open[p],
                             "operations": {}, "statuses": {}, "tls_versions": {}}
                         for p in self.ports}
            self.log = []
            self.log_dropped = 0
            self.seq = 0
            self.sessions = {}       # sessionID -> record
            self.session_order = []
            self.logoffs = []
            self.tls_errors = []

    def handshake_done(self, port, version):
        with self.lock:
            s = self.port[port]
            s["tls_handshakes"] += 1
            s["tls_versions"][version] = s["tls_versions"].get(version, 0) + 1

    def conn_opened(self, port):
        with self.lock:
            self.conn_seq += 1
            self.open[port] += 1
            s = self.port[port]
            s["connections"] += 1
            s["max_open_connections"] = max(s["max_open_connections"], self.open[port])
            return self.conn_seq

    def conn_closed(self, port):
        with self.lock:
            self.open[port] -= 1

    def tls_failed(self, port, conn_id, err):
        with self.lock:
            self.port[port]["tls_failures"] += 1
            self.tls_errors.append({"port": port, "conn": conn_id, "error": err})
            del self.tls_errors[:-100]

    def record(self, entry, reply):
        """Logs one request with its reply; the entry is not changed after."""
        with self.lock:
            self.seq += 1
            entry["seq"] = self.seq
            entry["response"] = {"status": reply.status, "length": len(reply.body),
                                 "mode": reply.mode, "note": reply.note}
            s = self.port[entry["port"]]
            s["requests"] += 1
            op = (entry.get("soap") or {}).get("operation")
            if op:
                s["operations"][op] = s["operations"].get(op, 0) + 1
            key = str(reply.status) if reply.mode == "normal" else reply.mode
            s["statuses"][key] = s["statuses"].get(key, 0) + 1
            if len(self.log) < self.max_log:
                self.log.append(entry)
            else:
                self.log_dropped += 1

    def snapshot(self, with_log=True, since=0, limit=None):
        with self.lock:
            ports = json.loads(json.dumps(self.port))
            for p, n in self.open.items():
                ports[str(p)]["open_connections"] = n
            out = {"ports": ports,
                   "sessions": [dict(self.sessions[s]) for s in self.session_order],
                   "logoffs": list(self.logoffs),
                   "tls_errors": list(self.tls_errors),
                   "request_count": self.seq,
                   "log_dropped": self.log_dropped}
            if with_log:
                # the log holds seq 1, 2, ... in order (later ones are dropped
                # once it is full), so entry n sits at index n - 1
                tail = self.log[max(0, since):]
                out["requests"] = list(tail[:limit] if limit is not None else tail)
            return out


# ---------------------------------------------------------------- connections

class Request:
    def __init__(self, method, path, version, headers, body):
        self.method, self.path, self.version = method, path, version
        self.headers, self.body = headers, body

    def header(self, name, default=""):
        name = name.lower()
        for k, v in self.headers:
            if k.lower() == name:
                return v
        return default


class ClientGone(Exception):
    pass


class Reader:
    def __init__(self, sock):
        self.sock, self.buf = sock, b""

    def _fill(self):
        data = self.sock.recv(65536)
        if not data:
            raise ClientGone()
        self.buf += data

    def until(self, sep, limit):
        start = 0
        while True:
            i = self.buf.find(sep, start)
            if i >= 0:
                out, self.buf = self.buf[:i], self.buf[i + len(sep):]
                return out
            if len(self.buf) > limit:
                raise ValueError("header too long")
            start = max(0, len(self.buf) - len(sep) + 1)
            self._fill()

    def exact(self, n):
        while len(self.buf) < n:
            self._fill()
        out, self.buf = self.buf[:n], self.buf[n:]
        return out


def hard_close(sock):
    """Shut the socket down under any thread that is using it."""
    try:
        socket.socket.shutdown(sock, socket.SHUT_RDWR)
    except OSError:
        pass


class PortServer:
    """One listening port: accepts, runs each connection on its own thread."""

    def __init__(self, sim, name, host, port, tls):
        self.sim, self.name, self.host, self.port, self.tls = sim, name, host, port, tls
        self.lock = threading.Lock()
        self.listener = None
        self.accept_thread = None
        self.stop_flag = threading.Event()
        self.conns = set()
        self.cert = "good"
        self.blocked = None     # the full queue of /listen?on=full: listener, fillers

    # listening on and off
    def start(self):
        self.unblock()
        with self.lock:
            if self.listener is not None:
                return
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind((self.host, self.port))
            s.listen(256)
            s.settimeout(0.2)
            self.listener = s
            self.stop_flag = threading.Event()
            self.accept_thread = threading.Thread(target=self._accept_loop, args=(s, self.stop_flag),
                                                  name="accept-%d" % self.port, daemon=True)
            self.accept_thread.start()

    def stop(self):
        with self.lock:
            s, t = self.listener, self.accept_thread
            self.listener = self.accept_thread = None
            if s is None:
                return
            self.stop_flag.set()
        t.join(2.0)

    def block(self):
        """Listens without accepting, with the accept queue filled by
        connections of its own: the kernel then drops new connection attempts,
        so that a client's connect waits until its own time-out."""
        self.stop()
        self.unblock()
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((self.host, self.port))
        s.listen(0)
        fillers = []
        for _ in range(4):
            f = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            f.setblocking(False)
            try:
                f.connect((self.host, self.port))
            except BlockingIOError:
                pass
            fillers.append(f)
        time.sleep(0.2)
        self.blocked = (s, fillers)

    def unblock(self):
        if self.blocked is None:
            return
        s, fillers = self.blocked
        self.blocked = None
        for f in fillers:
            f.close()
        s.close()

    @property
    def listening(self):
        if self.blocked is not None:
            return "full"
        return self.listener is not None

    def close_all(self):
        with self.lock:
            conns = list(self.conns)
        for c in conns:
            hard_close(c)
        return len(conns)

    def _accept_loop(self, s, stop):
        try:
            while not stop.is_set():
                try:
                    raw, addr = s.accept()
                except socket.timeout:
                    continue
                except OSError:
                    if stop.is_set():
                        break
                    time.sleep(0.05)
                    continue
                # Replies go out as written: without this, a new TLS
                # connection's first reply waits behind the session tickets
                # until the client acknowledges them (about 45 ms).
                raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                threading.Thread(target=self._serve, args=(raw,), daemon=True,
                                 name="conn-%d" % self.port).start()
        finally:
            s.close()

    # one connection
    def _serve(self, raw):
        stats = self.sim.stats
        conn_id = stats.conn_opened(self.port)
        sock = raw
        with self.lock:
            self.conns.add(sock)
        try:
            if self.tls and self.cert == SILENT:
                self._hold(raw)
                return
            if self.tls and self.cert == PLAIN:
                raw.settimeout(HANDSHAKE_SECONDS)
                raw.recv(4096)
                raw.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n"
                            b"Connection: close\r\n\r\n")
                return
            if self.tls:
                ctx = self.sim.contexts[self.cert]
                raw.settimeout(HANDSHAKE_SECONDS)
                try:
                    sock = ctx.wrap_socket(raw, server_side=True, do_handshake_on_connect=False)
                    with self.lock:
                        self.conns.discard(raw)
                        self.conns.add(sock)
                    sock.do_handshake()
                except (OSError, ssl.SSLError, ValueError) as e:
                    stats.tls_failed(self.port, conn_id, "%s: %s" % (type(e).__name__, e))
                    return
                stats.handshake_done(self.port, sock.version())
            self._requests(sock, conn_id)
        except (ClientGone, OSError, ssl.SSLError, ValueError):
            pass
        except Exception as e:  # a bug here must not kill the server
            log("port %d connection %d: %s: %s" % (self.port, conn_id, type(e).__name__, e))
        finally:
            with self.lock:
                self.conns.discard(sock)
                self.conns.discard(raw)
            try:
                sock.close()
            except OSError:
                pass
            stats.conn_closed(self.port)

    def _requests(self, sock, conn_id):
        reader = Reader(sock)
        number = 0
        while True:
            sock.settimeout(self.sim.idle_timeout)
            try:
                head = reader.until(b"\r\n\r\n", MAX_HEADER_BYTES)
            except socket.timeout:
                return
            sock.settimeout(30.0)
            lines = head.split(b"\r\n")
            while lines and lines[0] == b"":    # stray CR LF between requests
                lines.pop(0)
            if not lines:
                continue
            parts = lines[0].decode("latin-1").split(" ")
            if len(parts) != 3 or not parts[2].startswith("HTTP/"):
                self._send(sock, Reply(400, b"bad request line\r\n"), "HTTP/1.0", False)
                return
            method, target, version = parts
            headers = []
            for line in lines[1:]:
                k, sep, v = line.decode("latin-1").partition(":")
                if sep:
                    headers.append([k.strip(), v.strip()])
            req = Request(method, target, version, headers, b"")
            if req.header("transfer-encoding"):
                self._send(sock, Reply(400, b"chunked bodies are not served\r\n"), version, False)
                return
            try:
                length = int(req.header("content-length", "0") or "0")
            except ValueError:
                length = -1
            if not 0 <= length <= MAX_BODY_BYTES:
                self._send(sock, Reply(400, b"bad Content-Length\r\n"), version, False)
                return
            req.body = reader.exact(length)
            number += 1
            conn_hdr = req.header("connection").lower()
            if version == "HTTP/1.1":
                keep = "close" not in conn_hdr
            else:
                keep = "keep-alive" in conn_hdr
            entry = {"time": time.time(), "port": self.port, "service": self.name,
                     "conn": conn_id, "conn_request": number, "tls": self.tls,
                     "method": method, "path": target, "version": version,
                     "headers": headers, "body": req.body.decode("latin-1"),
                     "body_length": len(req.body)}
            reply = self.sim.dispatch(self, req, entry)
            self.sim.stats.record(entry, reply)
            if self.sim.delay_ms:
                time.sleep(self.sim.delay_ms / 1000.0)
            if reply.shape.get("delay_ms"):
                time.sleep(reply.shape["delay_ms"] / 1000.0)
            if reply.mode == "hang_status":
                self._hold(sock)
                return
            if reply.mode == "trickle_head":
                self._trickle_head(sock)
                return
            if reply.mode == "reset":       # close with RST, nothing sent
                # after a moment, so that the client waits for the answer
                # when the reset comes (Wine's WinINet, reset while it was
                # still sending, let the send succeed with status 0)
                time.sleep(0.3)
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                return
            if reply.mode == "close_unanswered":
                return
            if reply.mode == "not_http":
                sock.sendall(reply.body)
                return
            if not self._send(sock, reply, version, keep, "keep-alive" in conn_hdr):
                return
            if not keep:
                try:
                    socket.socket.shutdown(sock, socket.SHUT_WR)
                except OSError:
                    pass
                return

    def _send(self, sock, reply, version, keep, echo_keep=False):
        """Writes the reply; False when the connection must end now."""
        shape = reply.shape
        # an unannounced body ends with the connection, and so does one
        # whose head or framing the shape makes
        keep = keep and shape.get("length", True) and not RAW_KEYS & set(shape)
        body = gzip.compress(reply.body, mtime=0) if shape.get("gzip") else reply.body
        end = shape.get("line_end", "\r\n")
        data = (end.join(shaped_head(reply, body, keep, echo_keep, version)) + end + end)
        data = data.encode("latin-1")
        if shape.get("interim"):
            data = b"HTTP/1.1 100 Continue\r\n\r\n" + data
        if "chunked" in shape:
            body = chunk_framing(body, shape)
        body += expand(shape.get("after"))
        if reply.mode in ("hang_body", "close_body"):
            sock.sendall(data + body[:len(body) // 2])
            if reply.mode == "hang_body":
                self._hold(sock)
            return False
        cut = cut_position(body, shape)
        if cut is not None:
            sock.sendall(data + body[:cut])
            self._end_cut(sock, shape.get("cut_by", "close"))
            return False
        interval = byte_interval(body, shape)
        if interval:
            burst = int(shape.get("burst", 0))
            sock.sendall(data + body[:burst])
            for i in range(burst, len(body)):
                time.sleep(interval)
                sock.sendall(body[i:i + 1])
        else:
            sock.sendall(data + body)
        return keep

    def _end_cut(self, sock, how):
        """Ends a connection whose reply was cut: FIN, TCP reset, or held.
        The reset waits a moment, so that the client has read what came."""
        if how == "reset":
            time.sleep(0.3)
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif how == "hang":
            self._hold(sock)

    def _trickle_head(self, sock):
        """A status line, then one header line every 0.5 s and never the
        empty line that ends the head, until the client closes or the hang
        time passes (60 s unless POST /hang changed it)."""
        deadline = time.monotonic() + self.sim.hang_ms / 1000.0
        try:
            sock.sendall(b"HTTP/1.1 200 OK\r\n")
            for n in itertools.count(1):
                if time.monotonic() >= deadline:
                    return
                time.sleep(0.5)
                sock.sendall(b"X-Trickle-%d: still coming\r\n" % n)
        except (OSError, ssl.SSLError, ValueError):
            return

    def _hold(self, sock):
        """Keeps the socket open without a word until the client closes it,
        the port's connections are closed by the control API, or the hang
        time passes (60 s unless POST /hang changed it)."""
        deadline = time.monotonic() + self.sim.hang_ms / 1000.0
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            sock.settimeout(min(left, 1.0))
            try:
                if not sock.recv(65536):
                    return
            except socket.timeout:
                continue
            except (OSError, ssl.SSLError, ValueError):
                return


# ---------------------------------------------------------------- services

class SilentNameServer:
    """The name server of the namespace's resolver (127.0.0.1:53). By default
    none runs there, so a lookup of a name that the hosts file lacks fails at
    once (ICMP port unreachable). answer=never binds a UDP socket there that
    reads every query and answers none, and sets the resolver's options to
    the longest waits glibc allows (30 s, 5 attempts: a lookup then lasts
    150 s), as on a machine whose name servers cannot be reached: the
    resolv.conf file is rewritten in place, since it is bind-mounted."""

    NEVER_OPTIONS = "options timeout:30 attempts:5\n"

    def __init__(self, host, resolv_conf):
        self.host, self.resolv_conf = host, resolv_conf
        self.answer = "refuse"
        self.sock = None
        self.resolv_default = None
        if resolv_conf and os.path.exists(resolv_conf):
            with open(resolv_conf, encoding="utf-8") as f:
                self.resolv_default = f.read()
        self.lock = threading.Lock()
        self.stopped = threading.Event()

    def set(self, answer):
        if answer not in ("refuse", "never"):
            raise ValueError("answer must be refuse or never")
        with self.lock:
            if answer == "never" and self.sock is None:
                if self.resolv_default is None:
                    raise ValueError("no resolv.conf given (--resolv-conf)")
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sock.bind((self.host, 53))
                self.sock = sock
                self.stopped.clear()
                threading.Thread(target=self._swallow, args=(sock,), daemon=True,
                                 name="dns-never").start()
                kept = [l for l in self.resolv_default.splitlines()
                        if not l.startswith("options")]
                self._write("\n".join(kept) + "\n" + self.NEVER_OPTIONS)
            elif answer == "refuse" and self.sock is not None:
                self.sock = None    # the reading thread closes it
                self.stopped.wait(2)
                self._write(self.resolv_default)
            self.answer = answer

    def _write(self, text):
        with open(self.resolv_conf, "w", encoding="utf-8") as f:
            f.write(text)

    def _swallow(self, sock):
        """Reads queries until the switch goes back, then frees the port."""
        sock.settimeout(0.2)
        while self.sock is sock:
            try:
                sock.recvfrom(4096)
            except socket.timeout:
                continue
            except OSError:
                break
        sock.close()
        self.stopped.set()


class Simulator:
    def __init__(self, args):
        self.args = args
        self.accounts = Accounts(args.data)
        self.delay_ms = 0
        self.hang_ms = HANG_MS
        self.idle_timeout = args.idle_timeout
        self.hosts_file = args.hosts_file
        self.hosts_default = None
        if self.hosts_file and os.path.exists(self.hosts_file):
            with open(self.hosts_file, encoding="utf-8") as f:
                self.hosts_default = f.read()
        self.contexts = self._contexts(args.cert_dir)
        self.servers = {
            args.web_port: PortServer(self, "web", args.host, args.web_port, False),
            args.cards_port: PortServer(self, "cards", args.host, args.cards_port, True),
            args.phones_port: PortServer(self, "phones", args.host, args.phones_port, True),
        }
        self.stats = Stats(list(self.servers), args.max_log)
        self.hosts_lock = threading.Lock()
        self.dns = SilentNameServer(args.host, args.resolv_conf)

    @staticmethod
    def _contexts(cert_dir):
        if not os.path.exists(os.path.join(cert_dir, "good.crt")):
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_certs.sh")
            subprocess.run(["sh", script, cert_dir], check=True)
        out = {}
        for name in CERT_NAMES:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(os.path.join(cert_dir, name + ".crt"),
                                os.path.join(cert_dir, "server.key"))
            out[name] = ctx
        return out

    def start(self):
        for s in self.servers.values():
            s.start()

    # --- dispatch
    def dispatch(self, server, req, entry):
        try:
            if server.name == "web":
                reply = self.web(req, entry)
            else:
                reply = self.soap(server, req, entry)
        except Exception as e:
            log("dispatch: %s: %s" % (type(e).__name__, e))
            reply = Reply(500, b"simulator error\r\n", note="simulator error: %s" % e)
        return reply

    # --- billing web form
    def web(self, req, entry):
        msgs = self.accounts
        if req.path != WEB_PATH:
            return Reply(404, b"<html><body>404 Not Found</body></html>", "text/html")
        if req.method != "POST":
            return Reply(405, b"<html><body>405 Method Not Allowed</body></html>", "text/html",
                         headers=[("Allow", "POST")])
        m = FORM_RE.match(req.body)
        if not m:
            entry["form"] = {"error": "body is not Login=...&Password=<32 upper-case hex digits> CR LF"}
            return web_reply(web_document(msgs.message("bad_form")))
        login, digest = m.group(1), m.group(2).decode("ascii")
        acc = self.accounts.web.get(login)
        entry["form"] = {"login": login.decode("latin-1"),
                         "login_text": login.decode("cp1251", "replace"),
                         "digest": digest, "known": acc is not None}
        if acc is None:
            return web_reply(web_document(msgs.message("unknown_login")))
        entry["account"] = acc["login"]
        fault = acc.get("fault")
        if fault:
            return self.web_fault(acc, fault)
        shape = acc.get("shape")
        if "body" in acc:
            return web_reply(expand(acc["body"]), shape)
        if digest != acc["_digest"]:
            entry["form"]["password_ok"] = False
            return web_reply(web_document(msgs.message("wrong_password")))
        entry["form"]["password_ok"] = True
        return web_reply(web_document(acc.get("reply", {})) + expand(acc.get("suffix")), shape)

    def web_fault(self, acc, fault):
        reply = acc.get("reply") or {"code": "0", "money": "1", "overdraft": "0", "active": "0",
                                     "minutes": "0", "tarif": "fault", "tarif_days": "1",
                                     "tarif_days_left": "1"}
        if fault == "status":
            status = int(acc["status"])
            headers = [("Location", "http://billing.vorn.example" + REDIRECT_PATH)] \
                if 300 <= status < 400 else []
            return Reply(status, b"<html><body>%d</body></html>" % status, "text/html",
                         headers=headers, note="fault status %d" % status)
        if fault in ("hang_status", "hang_body", "close_body", "reset", "close_unanswered",
                     "trickle_head"):
            return Reply(200, web_document(reply), "text/xml; charset=utf-8", mode=fault, note=fault)
        if fault == "not_http":
            return Reply(200, b"this is not HTTP at all\r\n\r\n", mode=fault, note=fault)
        if fault == "empty_200":
            return Reply(200, b"", "text/xml; charset=utf-8", note=fault)
        if fault == "big_body":
            # padding first, then the elements; those named in "lead" before it
            size = int(acc.get("size", 1 << 20))
            lead = acc.get("lead", [])
            rest = {k: v for k, v in reply.items() if k not in lead}
            tail = b"-->\r\n" + web_document(rest).split(b"\r\n", 1)[1]
            head = (b'<?xml version="1.0" encoding="utf-8"?>\r\n' +
                    b"".join(b"<%s>%s</%s>\r\n" % (k.encode(), expand(reply[k]), k.encode())
                             for k in lead) + b"<!--")
            pad = size - len(head) - len(tail)
            filler = (b"0123456789abcdef" * (pad // 16 + 1))[:pad]
            return Reply(200, head + filler + tail, "text/xml; charset=utf-8", note=fault,
                         shape=acc.get("shape"))
        raise ValueError("unknown web fault %r" % fault)

    # --- SOAP services
    def soap(self, server, req, entry):
        msgs = self.accounts
        if req.path.lower() != SOAP_PATH:
            return Reply(404, b"<html><body>404 Not Found</body></html>", "text/html")
        if req.method != "POST":
            return Reply(405, b"<html><body>405 Method Not Allowed</body></html>", "text/html",
                         headers=[("Allow", "POST")])
        ctype = req.header("content-type").lower()
        if not ctype.startswith("application/soap+xml"):
            entry["soap"] = {"error": "content type %r" % ctype}
            return Reply(415, b"Unsupported Media Type", "text/plain", note="content type")
        try:
            root = ET.fromstring(req.body)
        except ET.ParseError as e:
            line, col = getattr(e, "position", (0, 0))
            entry["soap"] = {"error": "ill-formed XML: %s" % e}
            return soap_fault("Server was unable to read request. ---> There is an error in XML "
                              "document (%d, %d). ---> %s" % (line, col, e), "soap:Sender",
                              note="ill-formed XML")
        if root.tag != "{%s}Envelope" % SOAP12_NS:
            entry["soap"] = {"error": "root element %s" % root.tag}
            return soap_fault("Possible SOAP version mismatch: Envelope namespace %s was "
                              "unexpected." % root.tag, "soap:VersionMismatch", note="not SOAP 1.2")
        body = root.find("{%s}Body" % SOAP12_NS)
        ops = list(body) if body is not None else []
        if len(ops) != 1:
            entry["soap"] = {"error": "Body must hold exactly one element"}
            return soap_fault("Body must hold exactly one operation element.", "soap:Sender")
        op_el = ops[0]
        ns, _, name = op_el.tag[1:].partition("}") if op_el.tag.startswith("{") else ("", "", op_el.tag)
        args, names = {}, []
        for child in op_el:
            cns, _, cname = child.tag[1:].partition("}") if child.tag.startswith("{") else ("", "", child.tag)
            names.append(cname)
            if cns == ns:
                args[cname] = child.text or ""
        entry["soap"] = {"operation": name, "namespace": ns, "args": args, "arg_names": names}
        want_ns, allowed = (CARD_NS, CARD_OPERATIONS) if server.name == "cards" \
            else (PHONE_NS, PHONE_OPERATIONS)
        if ns != want_ns or name not in allowed:
            return soap_fault("Unable to handle request. The operation '{%s}%s' was not "
                              "recognized on this service." % (ns, name), "soap:Sender",
                              note="unknown operation")
        now = now_local()
        handler = getattr(self, "op_" + name)
        reply = handler(args, entry, now, msgs)
        acc = self.accounts.cards.get(entry.get("account", ""))
        if acc and reply.mode == "normal":
            reply.shape = acc.get("shape", {}).get(name, {})
        return reply

    def _session(self, args, entry, msgs, counter):
        """The card account of the open session named by sessionID and userIP,
        counting the call in the session's `counter`; or a fault reply."""
        sid, ip = args.get("sessionID", ""), args.get("userIP", "")
        entry["session"] = sid
        with self.stats.lock:
            s = self.stats.sessions.get(sid)
            if s is None or s["logged_off"] or not s["issued"]:
                return None, soap_fault(msgs.message("no_session"), note="no session")
            if s["userIP"] != ip:
                return None, soap_fault(msgs.message("userip_mismatch"), note="userIP mismatch")
            s[counter] += 1
        entry["account"] = s["card"]
        return self.accounts.cards[s["card"]], None

    def op_GetRealmIdByCard(self, args, entry, now, msgs):
        card = args.get("CardName", "")
        acc = self.accounts.cards.get(card)
        entry["account"] = card
        if acc is None:
            return soap_fault(msgs.message("card_not_found"), note="unknown card")
        if acc.get("fault") == "no_realm":
            return soap_ok("GetRealmIdByCard", CARD_NS, "")
        return soap_ok("GetRealmIdByCard", CARD_NS,
                       "<GetRealmIdByCardResult>%d</GetRealmIdByCardResult>" % acc["realm"])

    def op_LoginByRealmID2(self, args, entry, now, msgs):
        card = args.get("login", "")
        acc = self.accounts.cards.get(card)
        entry["account"] = card
        try:
            realm = int(args.get("realmID", "").strip())
        except ValueError:
            return soap_fault("Server was unable to read request. ---> Input string was not in "
                              "a correct format.", "soap:Sender", note="realmID not a number")
        if acc is None:
            return soap_fault(msgs.message("card_not_found"), note="unknown card")
        if acc.get("fault") == "signin_fail":
            return soap_fault(msgs.message("signin_unavailable"), note="fault signin_fail")
        if realm != acc["realm"]:
            return soap_fault(msgs.message("bad_realm"), note="wrong realmID")
        if args.get("password", "") != acc.get("password", ""):
            return soap_fault(msgs.message("bad_credentials"), note="wrong password")
        issued = acc.get("fault") != "no_session"
        sid = uuid.uuid4().hex.upper()
        ip = acc.get("user_ip", "10.20.30.40")
        record = {"sessionID": sid, "issued": issued, "card": card, "realm": acc["realm"],
                  "userIP": ip, "signin_userIP": args.get("userIP", ""),
                  "port": entry["port"], "conn": entry["conn"], "created": entry["time"],
                  "card_info": 0, "phone_services": 0,
                  "logoff": False, "logoff_count": 0, "logoff_sessionID": None,
                  "logoff_userIP": None, "logged_off": False}
        with self.stats.lock:
            self.stats.sessions[sid] = record
            self.stats.session_order.append(sid)
        entry["session"] = sid
        inner = "<LoginByRealmID2Result>true</LoginByRealmID2Result>"
        if issued:
            inner += "<sessionID>%s</sessionID>" % sid
        inner += "<userIP>%s</userIP>" % xml_escape(ip)
        return soap_ok("LoginByRealmID2", CARD_NS, inner)

    def op_GetCardInfo(self, args, entry, now, msgs):
        acc, fault = self._session(args, entry, msgs, "card_info")
        if fault:
            return fault
        if acc.get("fault") == "maintenance":
            return Reply(200, b"<html>maintenance</html>", "text/html", note="fault maintenance")
        if acc.get("fault") == "empty_info":
            return Reply(200, b"", "application/soap+xml; charset=utf-8", note="fault empty_info")
        if acc.get("fault") == "no_info":
            return soap_ok("GetCardInfo", CARD_NS, "")
        return soap_ok("GetCardInfo", CARD_NS, "<GetCardInfoResult>%s</GetCardInfoResult>"
                       % elements_xml(acc.get("info", {}), now))

    def op_GetPhoneActiveServices(self, args, entry, now, msgs):
        acc, fault = self._session(args, entry, msgs, "phone_services")
        if fault:
            return fault
        try:
            int(args.get("startLevel", "").strip())
        except ValueError:
            return soap_fault("Server was unable to read request. ---> Input string was not in "
                              "a correct format.", "soap:Sender", note="startLevel not a number")
        if acc.get("fault") == "phone_fail":
            return soap_fault(msgs.message("services_unavailable"), note="fault phone_fail")
        if "phone" not in acc:
            return soap_fault(msgs.message("no_services"), note="no phone services")
        return soap_ok("GetPhoneActiveServices", PHONE_NS,
                       "<GetPhoneActiveServicesResult><PhoneService>%s</PhoneService>"
                       "</GetPhoneActiveServicesResult>" % elements_xml(acc["phone"], now))

    def op_Logoff(self, args, entry, now, msgs):
        sid, ip = args.get("sessionID", ""), args.get("userIP", "")
        entry["session"] = sid
        with self.stats.lock:
            s = self.stats.sessions.get(sid)
            matched = s is not None and s["issued"] and not s["logged_off"] and s["userIP"] == ip
            self.stats.logoffs.append({"sessionID": sid, "userIP": ip, "matched": matched,
                                       "conn": entry["conn"], "time": entry["time"]})
            if s is not None:
                s["logoff"] = True
                s["logoff_count"] += 1
                s["logoff_sessionID"], s["logoff_userIP"] = sid, ip
                if matched:
                    s["logged_off"] = True
                entry["account"] = s["card"]
        acc = self.accounts.cards.get(s["card"]) if s else None
        if acc and acc.get("fault") == "logoff_hang":
            return Reply(200, b"", mode="hang_status", note="fault logoff_hang")
        if acc and acc.get("fault") == "logoff_reset":
            return Reply(200, b"", mode="reset", note="fault logoff_reset")
        if not matched:
            return soap_fault(msgs.message("no_session") if s is None or s["userIP"] == ip
                              else msgs.message("userip_mismatch"), note="logoff not matched")
        return soap_ok("Logoff", CARD_NS, "<LogoffResult>true</LogoffResult>")

    # --- control switches
    def set_hosts(self, name, addr):
        if not self.hosts_file:
            raise ValueError("no hosts file given (--hosts-file)")
        if not re.fullmatch(r"[A-Za-z0-9.-]{1,253}", name):
            raise ValueError("bad host name")
        if addr != "none":
            ip = ipaddress.ip_address(addr)
            if not ip.is_loopback:
                raise ValueError("only loopback addresses may be mapped")
        with self.hosts_lock:
            with open(self.hosts_file, encoding="utf-8") as f:
                lines = f.read().splitlines()
            out = []
            for line in lines:
                fields = line.split("#", 1)[0].split()
                if len(fields) >= 2 and name.lower() in (n.lower() for n in fields[1:]):
                    rest = [n for n in fields[1:] if n.lower() != name.lower()]
                    if rest:
                        out.append(" ".join([fields[0]] + rest))
                    continue
                out.append(line)
            if addr != "none":
                out.append("%s %s" % (addr, name))
            # rewrite in place: the file is bind-mounted, a rename would break that
            with open(self.hosts_file, "w", encoding="utf-8") as f:
                f.write("\n".join(out) + "\n")
            return "\n".join(out) + "\n"

    def restore_switches(self):
        self.delay_ms = 0
        self.hang_ms = HANG_MS
        for s in self.servers.values():
            s.start()
            if s.tls and s.cert != "good":
                s.cert = "good"
                s.close_all()
        if self.hosts_default is not None:
            with self.hosts_lock, open(self.hosts_file, "w", encoding="utf-8") as f:
                f.write(self.hosts_default)
        self.dns.set("refuse")

    def switches(self):
        return {"delay_ms": self.delay_ms, "hang_ms": self.hang_ms, "dns": self.dns.answer,
                "listening": {str(p): s.listening for p, s in self.servers.items()},
                "cert": {str(p): s.cert for p, s in self.servers.items() if s.tls}}


# ---------------------------------------------------------------- control API

class Control(http.server.BaseHTTPRequestHandler):
    sim = None
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _json(self, obj, status=200):
        data = json.dumps(obj, ensure_ascii=True).encode("ascii")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _route(self, method):
        url = urllib.parse.urlsplit(self.path)
        q = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        sim = self.sim
        routes = {
            ("GET", "/ready"): lambda: {"ready": True, **sim.switches()},
            ("GET", "/stats"): lambda: self._stats(q),
            ("GET", "/accounts"): lambda: sim.accounts.public(),
            ("GET", "/hosts"): lambda: {"hosts": open(sim.hosts_file, encoding="utf-8").read()
                                        if sim.hosts_file else None},
            ("POST", "/reset"): lambda: self._reset(q),
            ("POST", "/delay"): lambda: self._delay(q),
            ("POST", "/hang"): lambda: self._hang(q),
            ("POST", "/listen"): lambda: self._listen(q),
            ("POST", "/tls"): lambda: self._tls(q),
            ("POST", "/hosts"): lambda: {"hosts": sim.set_hosts(q["name"], q["addr"])},
            ("POST", "/dns"): lambda: (sim.dns.set(q["answer"]), sim.switches())[1],
        }
        fn = routes.get((method, url.path))
        if fn is None:
            known = any(p == url.path for _, p in routes)
            return self._json({"error": "no such call"}, 405 if known else 404)
        try:
            self._json(fn())
        except (KeyError, ValueError) as e:
            self._json({"error": "%s: %s" % (type(e).__name__, e)}, 400)

    def do_GET(self):
        self._route("GET")

    def do_POST(self):
        self._route("POST")

    def _server(self, q):
        port = int(q["port"])
        if port not in self.sim.servers:
            raise ValueError("no such port %d" % port)
        return self.sim.servers[port]

    def _stats(self, q):
        limit = int(q["limit"]) if "limit" in q else None
        out = self.sim.stats.snapshot(q.get("log", "1") != "0", int(q.get("since", "0")), limit)
        out.update(self.sim.switches())
        return out

    def _reset(self, q):
        if q.get("switches", "0") == "1":
            self.sim.restore_switches()
        self.sim.stats.reset()
        return {"reset": True, **self.sim.switches()}

    def _delay(self, q):
        ms = int(q["ms"])
        if not 0 <= ms <= 600000:
            raise ValueError("ms out of range")
        self.sim.delay_ms = ms
        return self.sim.switches()

    def _hang(self, q):
        ms = int(q["ms"])
        if not 0 <= ms <= 600000:
            raise ValueError("ms out of range")
        self.sim.hang_ms = ms
        return self.sim.switches()

    def _listen(self, q):
        s = self._server(q)
        on = q["on"]
        if on not in ("0", "1", "full"):
            raise ValueError("on must be 0, 1 or full")
        closed = 0
        if on == "1":
            s.start()
        elif on == "full":
            s.block()
            if q.get("close", "1") == "1":
                closed = s.close_all()
        else:
            s.stop()
            if q.get("close", "1") == "1":
                closed = s.close_all()
        return {"closed": closed, **self.sim.switches()}

    def _tls(self, q):
        s = self._server(q)
        if not s.tls:
            raise ValueError("port %d does not serve TLS" % s.port)
        if q["cert"] not in CERT_NAMES + (SILENT, PLAIN):
            raise ValueError("cert must be one of %s" % ", ".join(CERT_NAMES + (SILENT, PLAIN)))
        s.cert = q["cert"]
        return {"closed": s.close_all(), **self.sim.switches()}


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="VORN provider simulator")
    p.add_argument("--data", default=os.path.join(here, "accounts.json"))
    p.add_argument("--cert-dir", default=os.environ.get("VORN_SIM_DIR") or ".",
                   help="where make_certs.sh put (or is to put) the certificates")
    p.add_argument("--hosts-file", default=(os.path.join(os.environ["VORN_SIM_DIR"], "hosts")
                                            if os.environ.get("VORN_SIM_DIR") else None))
    p.add_argument("--resolv-conf", default=(os.path.join(os.environ["VORN_SIM_DIR"],
                                                          "resolv.conf")
                                             if os.environ.get("VORN_SIM_DIR") else None),
                   help="the resolver's file that POST /dns rewrites")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--web-port", type=int, default=80)
    p.add_argument("--cards-port", type=int, default=9001)
    p.add_argument("--phones-port", type=int, default=9002)
    p.add_argument("--control-port", type=int, default=8099)
    p.add_argument("--idle-timeout", type=float, default=120.0,
                   help="seconds a kept-alive connection may wait for its next request")
    p.add_argument("--max-log", type=int, default=200000, help="request log entries kept")
    args = p.parse_args(argv)

    threading.stack_size(512 * 1024)
    sim = Simulator(args)
    sim.start()
    Control.sim = sim
    control = http.server.ThreadingHTTPServer((args.host, args.control_port), Control)
    control.daemon_threads = True
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())
    threading.Thread(target=control.serve_forever, daemon=True, name="control").start()
    log("serving web %d, cards %d, phones %d, control %d on %s; %d web and %d card accounts"
        % (args.web_port, args.cards_port, args.phones_port, args.control_port, args.host,
           len(sim.accounts.web), len(sim.accounts.cards)))
    while not stop.wait(1.0):
        pass
    control.shutdown()
    for s in sim.servers.values():
        s.stop()
        s.close_all()
    log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
