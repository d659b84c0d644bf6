"""Tests of the provider simulator (simulator/vorn_sim.py).

Run inside the namespace harness, which starts the simulator:
    scripts/netns-run python3 -m unittest discover -s tests/sim -v

The requests are made the way the module makes them:
HTTP/1.0 POSTs with Host, Content-Type, Content-Length and
"Connection: Keep-Alive", over TLS for the card services.
"""

import datetime
import gzip
import hashlib
import json
import os
import socket
import ssl
import threading
import time
import unittest
import http.client
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

CONTROL = os.environ.get("VORN_SIM_CONTROL", "")
SIM_DIR = os.environ.get("VORN_SIM_DIR", "")

WEB_HOST, WEB_PORT = "billing.vorn.example", 80
CARDS_HOST, CARDS_PORT = "cards.vorn.example", 9001
PHONES_HOST, PHONES_PORT = "phones.vorn.example", 9002
WEB_PATH = "/v2/VORNOnLine/v2/get_card_info.asp"
SOAP_CTYPE = "application/soap+xml; charset=utf-8"
FORM_CTYPE = "application/x-www-form-urlencoded"
CARD_NS = "VORN-CARDS-USER-SERVICE"
PHONE_NS = "http://billing.vorn.example"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"


def setUpModule():
    if not CONTROL or not SIM_DIR:
        raise RuntimeError("run these tests under scripts/netns-run, which starts the simulator")


# ---------------------------------------------------------------- helpers

def control(method, path):
    host, port = CONTROL.split("//", 1)[1].split(":")
    c = http.client.HTTPConnection(host, int(port), timeout=10)
    try:
        c.request(method, path)
        r = c.getresponse()
        data = json.loads(r.read().decode("ascii"))
        if r.status != 200:
            raise AssertionError("%s %s: %d %s" % (method, path, r.status, data))
        return data
    finally:
        c.close()


def tls_context():
    ctx = ssl.create_default_context(cafile=os.path.join(SIM_DIR, "ca.crt"))
    ctx.check_hostname = True
    return ctx


def md5_hex(data):
    return hashlib.md5(data).hexdigest().upper()


def web_body(login, password):
    """The module's form body; login and password as str, sent in cp1251."""
    return (b"Login=" + login.encode("cp1251") + b"&Password=" +
            md5_hex(password.encode("cp1251")).encode("ascii") + b"\r\n")


def soap_body(operation, ns, args):
    """The module's SOAP envelope, values XML-escaped as the module does."""
    lines = "\r\n      ".join("<%s>%s</%s>" % (k, escape(v), k) for k, v in args)
    text = ('<?xml version="1.0" encoding="UTF-8"?>\r\n'
            '<soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
            ' xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
            ' xmlns:soap12="http://www.w3.org/2003/05/soap-envelope">\r\n'
            '  <soap12:Body>\r\n    <%s xmlns="%s">\r\n      %s\r\n    </%s>\r\n'
            '  </soap12:Body>\r\n</soap12:Envelope>' % (operation, ns, lines, operation))
    return text.encode("utf-8")


class Response:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def header(self, name):
        for k, v in self.headers:
            if k.lower() == name.lower():
                return v
        return None

    def tag(self, name):
        """The module's reading: text between <name> and the next </name>."""
        text = self.body.decode("utf-8")
        a = text.find("<%s>" % name)
        if a < 0:
            return None
        a += len(name) + 2
        b = text.find("</%s>" % name, a)
        return text[a:b] if b >= 0 else ""


class Conn:
    """One client connection that sends requests as WinINet does."""

    def __init__(self, host, port, tls=False, ctx=None, timeout=10):
        raw = socket.create_connection((host, port), timeout=timeout)
        self.sock = (ctx or tls_context()).wrap_socket(raw, server_hostname=host) if tls else raw
        self.host, self.buf = host, b""

    def close(self):
        self.sock.close()

    def _fill(self):
        data = self.sock.recv(65536)
        if not data:
            raise EOFError("server closed the connection")
        self.buf += data

    def send(self, path, body, ctype, version="HTTP/1.0", keep_alive=True, extra=()):
        head = ["POST %s %s" % (path, version), "Host: %s" % self.host,
                "Content-Type: %s" % ctype, "Content-Length: %d" % len(body)]
        if keep_alive:
            head.append("Connection: Keep-Alive")
        head += list(extra)
        self.sock.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body)

    def read(self):
        while b"\r\n\r\n" not in self.buf:
            self._fill()
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        status = int(lines[0].split(" ")[1])
        headers = [tuple(x.strip() for x in l.split(":", 1)) for l in lines[1:]]
        resp = Response(status, headers, b"")
        n = int(resp.header("Content-Length"))
        while len(self.buf) < n:
            self._fill()
        resp.body, self.buf = self.buf[:n], self.buf[n:]
        return resp

    def post(self, path, body, ctype, **kw):
        self.send(path, body, ctype, **kw)
        return self.read()

    def soap(self, operation, ns, args, **kw):
        return self.post("/service.asmx", soap_body(operation, ns, args), SOAP_CTYPE, **kw)

    def sign_in(self, realm, card, password="x"):
        """The module's sign-in; the reply."""
        return self.soap("LoginByRealmID2", CARD_NS, [("realmID", str(realm)), ("login", card),
                                                      ("password", password),
                                                      ("userIP", "127.0.0.1")])

    def send_soap(self, operation, ns, args):
        """Sends a call without reading its reply."""
        self.send("/service.asmx", soap_body(operation, ns, args), SOAP_CTYPE)

    def closed_by_server(self, wait=5):
        """Reads (into buf) until the server closes: True, or wait s pass: False."""
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return False
            except (ConnectionError, ssl.SSLError):
                return True
            if not data:
                return True
            self.buf += data
        return False


def web_post(login, password, **kw):
    c = Conn(WEB_HOST, WEB_PORT)
    try:
        return c.post(WEB_PATH, web_body(login, password), FORM_CTYPE, **kw)
    finally:
        c.close()


def parse_date(text):
    return datetime.datetime.strptime(text[:19], "%Y-%m-%dT%H:%M:%S")


def days(delta):
    """Whole days, truncated toward zero, as the module's CountTariffDays."""
    return int(delta.total_seconds() / 86400)


def card_check(card, password, realm_expected=None):
    """The module's card dialogue; returns what the module would report."""
    out = {}
    c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
    try:
        r = c.soap("GetRealmIdByCard", CARD_NS, [("CardName", card)])
        assert r.status == 200, r.body
        realm = int(r.tag("GetRealmIdByCardResult") or 0)
        if realm_expected is not None:
            assert realm == realm_expected, (card, realm)
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", str(realm)), ("login", card),
                                                ("password", password), ("userIP", "127.0.0.1")])
        assert r.status == 200, r.body
        sid, ip = r.tag("sessionID"), r.tag("userIP")
        r = c.soap("GetCardInfo", CARD_NS, [("sessionID", sid), ("userIP", ip)])
        assert r.status == 200, r.body
        now = datetime.datetime.now()
        out["money"] = float(r.tag("MONEY") if realm == 1 else r.tag("ACCOUNT_MONEY"))
        out["overdraft"] = float(r.tag("ACCOUNT_OVERDRAFT"))
        out["tariff"] = r.tag("TARIF_PLAN_COMMENT")
        out["days"] = out["days_left"] = -1
        if realm == 2:
            change, reg = parse_date(r.tag("TARIF_CHANGE_TIME")), parse_date(r.tag("REG_DATE"))
            out["days"], out["days_left"] = days(change - reg), days(change - now)
    finally:
        c.close()
    if realm == 3:
        p = Conn(PHONES_HOST, PHONES_PORT, tls=True)
        try:
            r = p.soap("GetPhoneActiveServices", PHONE_NS,
                       [("sessionID", sid), ("userIP", ip), ("startLevel", "2")])
            assert r.status == 200, r.body
            out["tariff"] = r.tag("TARIF_PLAN_NAME")
        finally:
            p.close()
    c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
    try:
        r = c.soap("Logoff", CARD_NS, [("sessionID", sid), ("userIP", ip)])
        assert r.status == 200, r.body
    finally:
        c.close()
    out.update(realm=realm, session=sid, user_ip=ip)
    return out


def expected_load_card(n):
    """The derivation of simulator/README.md for card 7000000000 + n."""
    realm = n % 4
    return {"realm": realm,
            "money": n + (0.25 if realm == 1 else 0.75),
            "overdraft": float((n % 10) * 50),
            "tariff": ("Phone %04d" if realm == 3 else "Plan %04d") % n,
            "days": (n % 30) + (n % 20) + 2 if realm == 2 else -1,
            "days_left": (n % 20) + 1 if realm == 2 else -1,
            "user_ip": "10.20.%d.%d" % (n // 256, n % 256)}


class SimulatorTest(unittest.TestCase):
    def setUp(self):
        control("POST", "/reset?switches=1")

    def requests(self):
        return control("GET", "/stats")["requests"]

    # ------------------------------------------------------------ web form

    def test_web_form_replies_and_log(self):
        accounts = control("GET", "/accounts")
        c = Conn(WEB_HOST, WEB_PORT)
        body = web_body("1234567", "secret")
        self.assertEqual(57, len(body))          # the web form's 57-byte example body
        r = c.post(WEB_PATH, body, FORM_CTYPE)
        c.close()
        self.assertEqual(200, r.status)
        expect = {"code": "0", "money": "152.40", "overdraft": "300", "active": "1",
                  "minutes": "0", "tarif_days": "30", "tarif_days_left": "12"}
        for name, value in expect.items():
            self.assertEqual(value, r.tag(name), name)
        self.assertEqual("\u0414\u043e\u043c\u0430\u0448\u043d\u0438\u0439 300", r.tag("tarif"))
        self.assertEqual(r.header("Content-Length"), str(len(r.body)))

        [entry] = self.requests()
        self.assertEqual(("POST", WEB_PATH, "HTTP/1.0", 80),
                         (entry["method"], entry["path"], entry["version"], entry["port"]))
        self.assertEqual(body, entry["body"].encode("latin-1"))
        self.assertEqual([["Host", WEB_HOST], ["Content-Type", FORM_CTYPE],
                          ["Content-Length", "57"], ["Connection", "Keep-Alive"]], entry["headers"])
        self.assertEqual("1234567", entry["form"]["login"])
        self.assertTrue(entry["form"]["password_ok"])

        # Cyrillic login and password, cp1251 on the wire; the login byte
        # for byte in the log; a login holding "&Password=" itself; and a
        # generated load account, whose values follow README.md.
        cyr = "\u0430\u0431\u043e\u043d\u0435\u043d\u0442"
        self.assertEqual("-15.5", web_post(cyr, "\u043f\u0430\u0440\u043e\u043b\u044c").tag("money"))
        self.assertEqual(cyr.encode("cp1251"), self.requests()[-1]["form"]["login"].encode("latin-1"))
        self.assertEqual("7.07", web_post("p&Password=q", "y").tag("money"))
        self.assertEqual("1.01", web_post("a&b=c d+e", "x").tag("money"))
        self.assertEqual("0.5", web_post("", "empty").tag("money"))
        self.assertEqual("99.99", web_post("emptypw", "").tag("money"))
        n = 142
        r = web_post("load%04d" % n, "pw%04d" % n)
        self.assertEqual(("0", "142.42", "200", "0", "22.5", "\u0422\u0430\u0440\u0438\u0444 0142",
                          "30", "18"),
                         tuple(r.tag(t) for t in ("code", "money", "overdraft", "active", "minutes",
                                                  "tarif", "tarif_days", "tarif_days_left")))
        listed = [a for a in accounts["web"] if a["login"] == "load0142"]
        self.assertEqual(md5_hex(b"pw0142"), listed[0]["digest"])

        # A falling account: 80 a day for account 7, whose period began
        # 21 days after 2020-01-01 (README.md), read against the clock.
        before = time.time()
        r = web_post("fall0007", "pw0007")
        after = time.time()
        into = [((t - 1577836800 - 21 * 86400) % (30 * 86400)) / 86400 for t in (before, after)]
        money = float(r.tag("money"))
        if into[0] <= into[1]:  # no top-up in between
            self.assertLessEqual(round(80 * (25 - into[1]), 2) - 0.01, money)
            self.assertLessEqual(money, round(80 * (25 - into[0]), 2) + 0.01)
        self.assertEqual(("0", "50", "\u0422\u0430\u0440\u0438\u0444 0007"),
                         (r.tag("code"), r.tag("overdraft"), r.tag("tarif")))

    def test_web_form_refusals(self):
        msgs = control("GET", "/accounts")["messages"]
        r = web_post("1234567", "wrong")
        self.assertEqual(200, r.status)
        self.assertEqual(msgs["wrong_password"]["code"], r.tag("code"))
        self.assertNotEqual("0", r.tag("code"))
        self.assertEqual(msgs["wrong_password"]["msg"], r.tag("msg"))
        self.assertIsNone(r.tag("money"))
        self.assertFalse(self.requests()[-1]["form"]["password_ok"])

        self.assertEqual(msgs["unknown_login"]["code"], web_post("nobody", "x").tag("code"))
        # a lower-case digest is not what the module sends
        c = Conn(WEB_HOST, WEB_PORT)
        bad = b"Login=1234567&Password=" + md5_hex(b"secret").lower().encode() + b"\r\n"
        self.assertEqual(msgs["bad_form"]["code"], c.post(WEB_PATH, bad, FORM_CTYPE).tag("code"))
        # non-zero code with and without msg
        self.assertEqual("5", web_post("code_msg", "x").tag("code"))
        self.assertIsNone(web_post("nomsg", "x").tag("msg"))
        self.assertEqual(65536, len(web_post("msg64k", "x").tag("msg")))
        c.close()

    def test_web_form_transport_faults(self):
        control("POST", "/hang?ms=700")
        r = web_post("status301", "any")
        self.assertEqual(301, r.status)
        self.assertTrue(r.header("Location").endswith("/moved.asp"))
        self.assertEqual(404, web_post("status404", "any").status)
        self.assertEqual(500, web_post("status500", "any").status)
        r = web_post("empty200", "any")
        self.assertEqual((200, b"", "0"), (r.status, r.body, r.header("Content-Length")))

        r = web_post("big1m", "any")
        self.assertEqual(1 << 20, len(r.body))
        self.assertEqual("1048.576", r.tag("money"))
        self.assertGreater(r.body.find(b"<code>"), (1 << 20) - 400)

        r = web_post("utf8_4", "x")
        self.assertIn("\U0001F600".encode("utf-8"), r.body)
        r = web_post("utf8_cut2", "x")
        self.assertTrue(r.body.endswith(b"\xd0"))
        self.assertIn(b"bad\xd0Autf8", web_post("bad_utf8", "x").body)
        r = web_post("code_open", "any")
        self.assertIn(b"<code>", r.body)
        self.assertNotIn(b"</code>", r.body)
        self.assertNotIn(b"<code>", web_post("no_code", "any").body)

        # hangs: the request is logged while the client still waits
        for login, got_head in (("hang_status", False), ("hang_body", True)):
            c = Conn(WEB_HOST, WEB_PORT)
            c.send(WEB_PATH, web_body(login, "any"), FORM_CTYPE)
            t0 = time.monotonic()
            time.sleep(0.2)
            self.assertEqual(login, self.requests()[-1]["form"]["login"])
            self.assertTrue(c.closed_by_server())
            self.assertGreater(time.monotonic() - t0, 0.6)
            if got_head:
                head, body = c.buf.split(b"\r\n\r\n", 1)
                self.assertLess(len(body), int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0]))
            else:
                self.assertEqual(b"", c.buf)
            c.close()
        # a head that never ends: a status line, then a header line every 0.5 s
        control("POST", "/hang?ms=1200")
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("trickle_head", "any"), FORM_CTYPE)
        self.assertTrue(c.closed_by_server(3))
        self.assertTrue(c.buf.startswith(b"HTTP/1.1 200 OK\r\nX-Trickle-1: "), c.buf)
        self.assertGreaterEqual(c.buf.count(b"\r\nX-Trickle-"), 2)
        self.assertNotIn(b"\r\n\r\n", c.buf)
        c.close()
        control("POST", "/hang?ms=700")
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("reset", "any"), FORM_CTYPE)
        with self.assertRaises(ConnectionResetError):
            c.sock.recv(1)
        c.close()
        # closed without a byte; a first line that is no status line
        for login, sent in (("close_unanswered", b""), ("not_http", b"this is not HTTP at all\r\n\r\n")):
            c = Conn(WEB_HOST, WEB_PORT)
            c.send(WEB_PATH, web_body(login, "any"), FORM_CTYPE)
            self.assertTrue(c.closed_by_server(2), login)
            self.assertEqual(sent, c.buf, login)
            c.close()
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("close_mid", "any"), FORM_CTYPE)
        self.assertTrue(c.closed_by_server(2))
        head, body = c.buf.split(b"\r\n\r\n", 1)
        length = int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0])
        self.assertEqual(length // 2, len(body))
        c.close()

    def test_reply_shapes(self):
        # cut right after the code: FIN, then a TCP reset; inside a value
        for login, by in (("cut_code_close", "close"), ("cut_code_reset", "reset")):
            c = Conn(WEB_HOST, WEB_PORT)
            c.send(WEB_PATH, web_body(login, "x"), FORM_CTYPE)
            if by == "reset":
                time.sleep(0.3)
            self.assertTrue(c.closed_by_server(2), login)
            head, body = c.buf.split(b"\r\n\r\n", 1)
            self.assertTrue(body.endswith(b"<code>0</code>\r\n"), (login, body))
            self.assertGreater(int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0]), len(body))
            c.close()
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("cut_in_value", "x"), FORM_CTYPE)
        self.assertTrue(c.closed_by_server(2))
        self.assertTrue(c.buf.endswith(b"<money>15"))
        c.close()

        # a trickle: the head at once, then one byte every 0.4 s
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("trickle", "x"), FORM_CTYPE)
        while b"\r\n\r\n" not in c.buf:
            c._fill()
        t0 = time.monotonic()
        got = len(c.buf.split(b"\r\n\r\n", 1)[1])
        while got < 3:
            c._fill()
            got = len(c.buf.split(b"\r\n\r\n", 1)[1])
        self.assertGreater(time.monotonic() - t0, 0.7)
        c.close()

        # a burst, then the trickle
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("burst_trickle", "x"), FORM_CTYPE)
        while len(c.buf.split(b"\r\n\r\n", 1)[-1]) < 100 or b"\r\n\r\n" not in c.buf:
            c._fill()
        self.assertEqual(100, len(c.buf.split(b"\r\n\r\n", 1)[1]))
        c.close()

        # no Content-Length: the body ends where the connection ends
        c = Conn(WEB_HOST, WEB_PORT)
        c.send(WEB_PATH, web_body("big64m_open", "x"), FORM_CTYPE)
        data = bytearray()
        while True:
            piece = c.sock.recv(1 << 20)
            if not piece:
                break
            data += piece
        head, body = bytes(data).split(b"\r\n\r\n", 1)
        self.assertNotIn(b"Content-Length", head)
        self.assertIn(b"Connection: close", head)
        self.assertEqual(64 << 20, len(body))
        self.assertIn(b"<money>65536</money>", body[-400:])
        c.close()

        # elements named in "lead" come before the padding
        r = web_post("big1m_code_first", "x")
        self.assertEqual(1 << 20, len(r.body))
        self.assertLess(r.body.find(b"<code>0</code>"), 100)
        self.assertGreater(r.body.find(b"<money>"), (1 << 20) - 400)

        # a card reply cut inside the envelope, over TLS
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        r = c.sign_in(2, "5556000001")
        c.send_soap("GetCardInfo", CARD_NS, [("sessionID", r.tag("sessionID")),
                                             ("userIP", r.tag("userIP"))])
        self.assertTrue(c.closed_by_server(2))
        self.assertTrue(c.buf.endswith(b"<ACCOUNT_MONEY>61.5</ACCOUNT_MONEY>"), c.buf[-80:])
        c.close()

    def test_heads_and_framing_of_their_own(self):
        def raw(login):
            """All a web-form reply sends until the server closes."""
            c = Conn(WEB_HOST, WEB_PORT)
            c.send(WEB_PATH, web_body(login, "x"), FORM_CTYPE)
            self.assertTrue(c.closed_by_server(2), login)
            c.close()
            return c.buf

        def split(data, end=b"\r\n"):
            head, body = data.split(end + end, 1)
            return head.decode("latin-1").split(end.decode()), body

        doc = raw("wire_interim_100").split(b"\r\n\r\n", 2)[2]
        self.assertTrue(doc.startswith(b"<?xml") and doc.endswith(b"</card_info>\r\n"), doc)
        head, body = split(raw("wire_two_lengths"))
        self.assertEqual(["Content-Length: %d" % len(doc), "Content-Length: 12"],
                         [l for l in head if l.startswith("Content-Length")])
        self.assertIn("Connection: close", head)
        self.assertEqual(doc, body)
        head, _ = split(raw("wire_length_12abc"))
        self.assertEqual(["Content-Length: 12abc"], [l for l in head if "Length" in l])
        head, body = split(raw("wire_past_length"))
        self.assertTrue(body.endswith(b"</card_info>\r\n<tarif>EVIL</tarif>"), body)
        self.assertIn("Content-Length: %d" % (len(body) - 19), head)
        head, body = split(raw("wire_length_65bits"))
        self.assertIn("Content-Length: 36893488147419103332", head)
        self.assertTrue(body.endswith(b"</code>\r\n"))
        self.assertEqual("XYZZY 2OO Garbage", split(raw("wire_not_a_status_line"))[0][0])
        self.assertEqual("HTTP/1.1 200 ", split(raw("wire_empty_reason"))[0][0])
        head, body = split(raw("wire_bare_lf"), b"\n")
        self.assertEqual("HTTP/1.1 200 OK", head[0])
        self.assertEqual(doc, body)
        self.assertTrue(raw("wire_interim_100").startswith(
            b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"))
        # chunked: one chunk, with or without the last chunk; a size of 72 bits
        for login, size, tail in (("wire_chunked_trailer", b"%x" % len(doc),
                                   b"0\r\nX-Trailer: end\r\n\r\n"),
                                  ("wire_chunked_no_last", b"%x" % len(doc), b""),
                                  ("wire_chunk_72bits", b"1000000000000000%x" % len(doc),
                                   b"0\r\nX-Trailer: end\r\n\r\n")):
            head, body = split(raw(login))
            self.assertIn("Transfer-Encoding: chunked", head, login)
            self.assertEqual(size + b"\r\n" + doc + b"\r\n" + tail, body, login)
        head, _ = split(raw("wire_chunked_and_length"))
        self.assertIn("Content-Length: 3", head)
        # a status line alone, the body to the close
        self.assertEqual(b"HTTP/1.0 200 OK\r\n\r\n" + doc, raw("wire_no_header_lines"))
        self.assertEqual(b"HTTP/1.1 200 OK\r\n\r\n" + doc, raw("wire_no_header_lines_11"))
        # a blank or a tab before the colon of the one Content-Length line
        for login, line in (("wire_length_blank_before_colon", "Content-Length : %d"),
                            ("wire_length_tab_before_colon", "Content-Length\t: %d")):
            head, body = split(raw(login))
            self.assertEqual([line % len(doc)], [l for l in head if "Length" in l], login)
            self.assertIn("Connection: close", head)
            self.assertEqual(doc, body, login)

        # card information gzipped, a maintenance page, an empty body, or an
        # empty response element, over TLS
        def card_info(card, realm=1):
            c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
            r = c.sign_in(realm, card)
            r = c.soap("GetCardInfo", CARD_NS, [("sessionID", r.tag("sessionID")),
                                                ("userIP", r.tag("userIP"))])
            c.close()
            self.assertEqual(200, r.status)
            return r
        r = card_info("5557000003")
        self.assertEqual("gzip", r.header("Content-Encoding"))
        self.assertIn(b"<MONEY>61.5</MONEY>", gzip.decompress(r.body))
        self.assertEqual(b"<html>maintenance</html>", card_info("5557000002").body)
        r = card_info("5557000006")
        self.assertEqual((b"", "0"), (r.body, r.header("Content-Length")))
        answer = ET.fromstring(card_info("5557000007", 2).body)
        response = answer.find(".//{%s}GetCardInfoResponse" % CARD_NS)
        self.assertEqual((0, None), (len(response), response.text))

    def test_xml_text_in_card_values(self):
        # escaped text and character references as an XML peer writes them;
        # a userIP holding "&amp;" is matched only when sent back unchanged
        def text(body, name):
            return ET.fromstring(body).find(".//{%s}%s" % (CARD_NS, name)).text

        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        r = c.sign_in(1, "5554000001")
        self.assertIn(b"<userIP>10.20.34.1&amp;amp;&lt;1&gt;</userIP>", r.body)
        sid, ip = text(r.body, "sessionID"), text(r.body, "userIP")
        self.assertEqual("10.20.34.1&amp;<1>", ip)
        r = c.soap("GetCardInfo", CARD_NS, [("sessionID", sid), ("userIP", r.tag("userIP"))])
        self.assertEqual(500, r.status)              # the text as read, escaped again
        r = c.soap("GetCardInfo", CARD_NS, [("sessionID", sid), ("userIP", ip)])
        self.assertEqual(200, r.status)
        self.assertIn(b"<MONEY>&#49;2.5</MONEY>", r.body)
        self.assertEqual(("12.5", "30"), (text(r.body, "MONEY"), text(r.body, "ACCOUNT_OVERDRAFT")))
        self.assertEqual("\u0421\u0435\u043c\u044c\u044f & \u0434\u0440\u0443\u0437\u044c\u044f <VIP> "
                         "\u042f\u042f \"'", text(r.body, "TARIF_PLAN_COMMENT"))
        c.close()
        # the web form sends its values verbatim
        self.assertEqual("A &amp; B &lt; &#1071;", web_post("amp_web", "x").tag("tarif"))

    # ------------------------------------------------------------ card service

    def test_card_dialogue_sessions_and_logoff(self):
        out = card_check("5550000002", "demo", 2)
        self.assertEqual({"realm": 2, "money": 310.75, "overdraft": 500.0,
                          "tariff": "\u0421\u0442\u0430\u043d\u0434\u0430\u0440\u0442 30",
                          "days": 30, "days_left": 10, "user_ip": "10.20.30.40"},
                         {k: out[k] for k in ("realm", "money", "overdraft", "tariff", "days",
                                              "days_left", "user_ip")})
        out3 = card_check("5550000003", "realm3", 3)
        self.assertEqual("\u0422\u0435\u043b\u0435\u0444\u043e\u043d \u041f\u043b\u044e\u0441",
                         out3["tariff"])
        self.assertEqual(201.25, card_check("5550000001", "realm1", 1)["money"])
        self.assertEqual(100.5, card_check("5550000000", "realm0", 0)["money"])
        self.assertEqual(8.5, card_check("a&b<c>d ef", "p&ss<w>rd", 1)["money"])

        stats = control("GET", "/stats")
        reqs = stats["requests"]
        first = [r for r in reqs if r["soap"]["args"].get("CardName") == "5550000002"
                 or r.get("session") == out["session"]]
        self.assertEqual(["GetRealmIdByCard", "LoginByRealmID2", "GetCardInfo", "Logoff"],
                         [r["soap"]["operation"] for r in first])
        # the first three on one connection, one after another
        self.assertEqual(1, len({r["conn"] for r in first[:3]}))
        self.assertEqual([1, 2, 3], [r["conn_request"] for r in first[:3]])
        self.assertEqual({"realmID": "2", "login": "5550000002", "password": "demo",
                          "userIP": "127.0.0.1"}, first[1]["soap"]["args"])
        self.assertEqual(CARD_NS, first[1]["soap"]["namespace"])
        phone = [r for r in reqs if r["port"] == 9002]
        self.assertEqual([{"sessionID": out3["session"], "userIP": "10.20.30.43",
                           "startLevel": "2"}], [r["soap"]["args"] for r in phone])
        self.assertEqual(PHONE_NS, phone[0]["soap"]["namespace"])
        sessions = {s["sessionID"]: s for s in stats["sessions"]}
        s = sessions[out["session"]]
        self.assertEqual((True, 1, out["session"], "10.20.30.40", "127.0.0.1"),
                         (s["logoff"], s["logoff_count"], s["logoff_sessionID"],
                          s["logoff_userIP"], s["signin_userIP"]))
        self.assertTrue(all(x["logoff"] for x in stats["sessions"]))
        self.assertEqual(5, len(stats["logoffs"]))
        self.assertEqual({"9001": 5 * 4, "9002": 1},
                         {p: stats["ports"][p]["requests"] for p in ("9001", "9002")})
        self.assertEqual(5 * 2 + 0, stats["ports"]["9001"]["connections"])
        self.assertEqual(stats["ports"]["9001"]["connections"],
                         stats["ports"]["9001"]["tls_handshakes"])

        # a closed session is closed; wrong userIP; wrong password; faults
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        r = c.soap("GetCardInfo", CARD_NS, [("sessionID", out["session"]), ("userIP", "10.20.30.40")])
        self.assertEqual(500, r.status)
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", "2"), ("login", "5550000002"),
                                                ("password", "wrong"), ("userIP", "127.0.0.1")])
        self.assertEqual(500, r.status)
        self.assertIn("soap:Fault", r.body.decode())
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", "2"), ("login", "5550000002"),
                                                ("password", "demo"), ("userIP", "127.0.0.1")])
        sid = r.tag("sessionID")
        self.assertEqual(500, c.soap("GetCardInfo", CARD_NS, [("sessionID", sid),
                                                              ("userIP", "127.0.0.1")]).status)
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", "1"), ("login", "5559000001"),
                                                ("password", "x"), ("userIP", "127.0.0.1")])
        self.assertEqual(500, r.status)
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", "1"), ("login", "5559000004"),
                                                ("password", "x"), ("userIP", "127.0.0.1")])
        self.assertEqual((200, None), (r.status, r.tag("sessionID")))
        self.assertIsNone(c.soap("GetRealmIdByCard", CARD_NS, [("CardName", "5559000005")])
                          .tag("GetRealmIdByCardResult"))
        c.close()

        # Logoff of 5559000002 is read and never answered
        control("POST", "/hang?ms=500")
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        r = c.sign_in(1, "5559000002")
        sid, ip = r.tag("sessionID"), r.tag("userIP")
        c.send_soap("Logoff", CARD_NS, [("sessionID", sid), ("userIP", ip)])
        self.assertTrue(c.closed_by_server())
        self.assertEqual(b"", c.buf)
        c.close()
        s = [x for x in control("GET", "/stats")["sessions"] if x["sessionID"] == sid][0]
        self.assertTrue(s["logoff"])

        # realm 3 whose phone service fails
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        r = c.soap("LoginByRealmID2", CARD_NS, [("realmID", "3"), ("login", "5559000003"),
                                                ("password", "x"), ("userIP", "127.0.0.1")])
        c.close()
        p = Conn(PHONES_HOST, PHONES_PORT, tls=True)
        r = p.soap("GetPhoneActiveServices", PHONE_NS, [("sessionID", r.tag("sessionID")),
                                                        ("userIP", r.tag("userIP")),
                                                        ("startLevel", "2")])
        self.assertEqual(500, r.status)
        p.close()

    def test_soap_fault_for_ill_formed_xml(self):
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        body = soap_body("GetRealmIdByCard", CARD_NS, [("CardName", "X")]).replace(b"X", b"a&b<c")
        r = c.post("/service.asmx", body, SOAP_CTYPE)
        self.assertEqual(500, r.status)
        self.assertTrue(r.header("Content-Type").startswith("application/soap+xml"))
        root = ET.fromstring(r.body)
        code = root.find("{%s}Body/{%s}Fault/{%s}Code/{%s}Value" % ((SOAP12,) * 4))
        self.assertEqual("soap:Sender", code.text)
        # the connection stays usable, and the escaped value is read right
        r = c.soap("GetRealmIdByCard", CARD_NS, [("CardName", "a&b<c>d ef")])
        self.assertEqual((200, "1"), (r.status, r.tag("GetRealmIdByCardResult")))
        # an operation of the other service is not served here
        self.assertEqual(500, c.soap("GetPhoneActiveServices", PHONE_NS, [("sessionID", "")]).status)
        c.close()
        log = self.requests()
        self.assertIn("ill-formed", log[0]["soap"]["error"])
        self.assertEqual("a&b<c>d ef", log[1]["soap"]["args"]["CardName"])

    # ------------------------------------------------------------ connections

    def test_keep_alive_and_counters(self):
        # HTTP/1.0 with Keep-Alive: two requests on one connection, echoed
        c = Conn(WEB_HOST, WEB_PORT)
        r1 = c.post(WEB_PATH, web_body("1234567", "secret"), FORM_CTYPE)
        r2 = c.post(WEB_PATH, web_body("1234567", "secret"), FORM_CTYPE, version="HTTP/1.1")
        self.assertEqual("Keep-Alive", r1.header("Connection"))
        self.assertEqual((200, 200), (r1.status, r2.status))
        c.close()
        # HTTP/1.0 without it: the server closes after the reply
        c = Conn(WEB_HOST, WEB_PORT)
        r = c.post(WEB_PATH, web_body("1234567", "secret"), FORM_CTYPE, keep_alive=False)
        self.assertEqual("close", r.header("Connection"))
        self.assertTrue(c.closed_by_server())
        c.close()
        # TLS: the card dialogue on a kept-alive connection, HTTP/1.0 then 1.1
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        for version in ("HTTP/1.0", "HTTP/1.1", "HTTP/1.1"):
            r = c.soap("GetRealmIdByCard", CARD_NS, [("CardName", "5550000002")], version=version)
            self.assertEqual("2", r.tag("GetRealmIdByCardResult"))
            self.assertEqual(str(len(r.body)), r.header("Content-Length"))
        c.close()
        # a client that does not trust the certificate: handshake fails
        bad = ssl.create_default_context(cafile=os.path.join(SIM_DIR, "untrusted-ca.crt"))
        with self.assertRaises(ssl.SSLError):
            Conn(CARDS_HOST, CARDS_PORT, tls=True, ctx=bad)
        time.sleep(0.2)
        stats = control("GET", "/stats?log=0")
        self.assertNotIn("requests", stats)
        web, cards = stats["ports"]["80"], stats["ports"]["9001"]
        self.assertEqual((2, 0, 3), (web["connections"], web["tls_handshakes"], web["requests"]))
        self.assertEqual((2, 1, 1, 3), (cards["connections"], cards["tls_handshakes"],
                                        cards["tls_failures"], cards["requests"]))
        self.assertEqual(0, web["open_connections"])
        self.assertEqual({"GetRealmIdByCard": 3}, cards["operations"])

    def test_concurrent_load_accounts(self):
        control("POST", "/delay?ms=150")     # so that the clients overlap
        results, errors = {}, []

        def work(n):
            try:
                results[n] = card_check("%010d" % (7000000000 + n), "pw%04d" % n)
                r = web_post("load%04d" % n, "pw%04d" % n)
                results[("web", n)] = r.tag("money")
            except Exception as e:  # reported below
                errors.append((n, repr(e)))

        ns = list(range(100, 124))           # 24 clients, all four realms
        threads = [threading.Thread(target=work, args=(n,)) for n in ns]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        self.assertEqual([], errors)
        for n in ns:
            exp = expected_load_card(n)
            got = {k: results[n][k] for k in exp}
            self.assertEqual(exp, got, n)
            self.assertEqual("%d.%02d" % (n, n % 100), results[("web", n)])
        stats = control("GET", "/stats?log=0")
        self.assertGreaterEqual(stats["ports"]["9001"]["max_open_connections"], 16)
        self.assertEqual(24 * 2, stats["ports"]["9001"]["connections"])
        self.assertEqual(24, len(stats["sessions"]))
        self.assertTrue(all(s["logged_off"] for s in stats["sessions"]))

    # ------------------------------------------------------------ control API

    def test_control_switches(self):
        # listening off: connection refused; on again: served
        control("POST", "/listen?port=80&on=0")
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", 80), timeout=2)
        control("POST", "/listen?port=80&on=1")
        self.assertEqual("0", web_post("1234567", "secret").tag("code"))

        # a full accept queue: a connect neither succeeds nor is refused
        self.assertEqual("full", control("POST", "/listen?port=80&on=full")["listening"]["80"])
        with self.assertRaises(socket.timeout):
            socket.create_connection(("127.0.0.1", 80), timeout=1.5)
        control("POST", "/listen?port=80&on=1")
        self.assertEqual("0", web_post("1234567", "secret").tag("code"))

        # a TLS port that accepts and never answers the handshake
        control("POST", "/tls?port=9001&cert=silent")
        with self.assertRaises(socket.timeout):
            Conn(CARDS_HOST, CARDS_PORT, tls=True, timeout=1.5)
        # ... and one that answers the TLS hello in plain HTTP
        control("POST", "/tls?port=9001&cert=plain")
        with self.assertRaises(ssl.SSLError):
            Conn(CARDS_HOST, CARDS_PORT, tls=True, timeout=5)
        raw = socket.create_connection(("127.0.0.1", CARDS_PORT), timeout=5)
        raw.sendall(b"hello")
        self.assertTrue(raw.recv(100).startswith(b"HTTP/1.1 400 "))
        raw.close()
        control("POST", "/tls?port=9001&cert=good")

        # certificates: each bad one fails verification; the switch closes
        # an open kept-alive connection
        c = Conn(CARDS_HOST, CARDS_PORT, tls=True)
        self.assertEqual(200, c.soap("GetRealmIdByCard", CARD_NS, [("CardName", "5550000001")]).status)
        for cert in ("expired", "wrongname", "untrusted"):
            self.assertEqual(cert, control("POST", "/tls?port=9001&cert=" + cert)["cert"]["9001"])
            with self.assertRaises(ssl.SSLCertVerificationError, msg=cert):
                Conn(CARDS_HOST, CARDS_PORT, tls=True)
        self.assertTrue(c.closed_by_server())
        c.close()
        control("POST", "/tls?port=9001&cert=good")
        Conn(CARDS_HOST, CARDS_PORT, tls=True).close()
        self.assertEqual(1, control("GET", "/stats")["ports"]["9001"]["requests"])

        # names: gone, elsewhere on loopback, back
        control("POST", "/hosts?name=cards.vorn.example&addr=none")
        with self.assertRaises(socket.gaierror):
            socket.getaddrinfo("cards.vorn.example", 9001)
        # a name server that never answers, and the resolver's long waits
        def ask_name_server():
            q = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            q.settimeout(1)
            q.connect(("127.0.0.1", 53))
            q.send(b"\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x01")
            try:
                return q.recv(512)
            finally:
                q.close()
        resolv = os.path.join(SIM_DIR, "resolv.conf")
        with open(resolv) as f:
            resolv_default = f.read()
        with self.assertRaises(ConnectionRefusedError):
            ask_name_server()
        self.assertEqual("never", control("POST", "/dns?answer=never")["dns"])
        with self.assertRaises(socket.timeout):
            ask_name_server()
        with open(resolv) as f:
            self.assertIn("options timeout:30 attempts:5", f.read())
        control("POST", "/dns?answer=refuse")
        with self.assertRaises(ConnectionRefusedError):
            ask_name_server()
        with open(resolv) as f:
            self.assertEqual(resolv_default, f.read())
        control("POST", "/hosts?name=cards.vorn.example&addr=127.0.0.2")
        self.assertEqual("127.0.0.2", socket.getaddrinfo("cards.vorn.example", 9001,
                                                         socket.AF_INET)[0][4][0])
        control("POST", "/hosts?name=cards.vorn.example&addr=127.0.0.1")
        self.assertEqual("127.0.0.1", socket.gethostbyname("cards.vorn.example"))
        with self.assertRaises(AssertionError):               # only loopback
            control("POST", "/hosts?name=cards.vorn.example&addr=192.0.2.1")

        # the log can be read in pieces
        web_post("1234567", "secret")
        part = control("GET", "/stats?since=1&limit=1")["requests"]
        self.assertEqual([2], [e["seq"] for e in part])

        # delay before every reply
        control("POST", "/delay?ms=400")
        t0 = time.monotonic()
        web_post("1234567", "secret")
        self.assertGreaterEqual(time.monotonic() - t0, 0.4)
        control("POST", "/delay?ms=0")

        # reset zeroes counts and log; ?switches=1 also restores the switches
        control("POST", "/listen?port=9002&on=0")
        control("POST", "/reset")
        stats = control("GET", "/stats")
        self.assertEqual(([], 0, False), (stats["requests"], stats["ports"]["80"]["connections"],
                                          stats["listening"]["9002"]))
        control("POST", "/reset?switches=1")
        self.assertTrue(control("GET", "/ready")["listening"]["9002"])
        Conn(PHONES_HOST, PHONES_PORT, tls=True).close()


if __name__ == "__main__":
    unittest.main()
